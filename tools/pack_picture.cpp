// PNG files read through libpng and written through the shared writer; planar layouts as the
// title sequence reads them.
#include "tools/pack_picture.h"

#include <png.h>

#include "host/png_file.h"
#include "tools/pack_fault.h"

namespace tools {

namespace {

// 640 pixels at one bit per pixel in each plane.
constexpr int kRowBytes = 80;
constexpr int kCentreRow = 220;  // screen row where the picture opens
constexpr int kPictureTop = 96;
constexpr int kHalfRows = 125;

// Stretches a 6-bit component to 8 bits by repeating its top two bits at the bottom: 63 becomes
// 255 and 32 becomes 130.
uint8_t Widen(int six_bit) { return static_cast<uint8_t>((six_bit << 2) | (six_bit >> 4)); }

// ORs bit p of each colour number into plane p, with the leftmost pixel in the high bit. The rows
// must start zeroed, and planes from `planes` up are never touched, so a null pointer there is
// fine.
void PutPlanes(const std::vector<uint8_t>& colours, int source_row, int planes, uint8_t* block_row[4]) {
  for (int x = 0; x < kScreenWidth; ++x) {
    const uint8_t c = colours[source_row * kScreenWidth + x];
    for (int p = 0; p < planes; ++p)
      if (c & (1 << p)) block_row[p][x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  }
}

void GetPlanes(const std::vector<uint8_t>& bytes, size_t block_size, int block_row, int planes,
               std::vector<uint8_t>& colours, int target_row) {
  for (int x = 0; x < kScreenWidth; ++x) {
    uint8_t c = 0;
    for (int p = 0; p < planes; ++p)
      if (bytes[p * block_size + block_row * kRowBytes + x / 8] & (0x80 >> (x % 8))) c |= 1 << p;
    colours[target_row * kScreenWidth + x] = c;
  }
}

}  // namespace

std::array<Rgb, 16> TitlePalette() {
  std::array<Rgb, 16> palette;
  // The 6-bit components of colour i are 4i, 3i + 15 and 2i + 33, so colour 0 is 0, 15, 33 and
  // colour 15 is 60, 60, 63.
  for (int i = 0; i < 16; ++i) palette[i] = {Widen(4 * i), Widen(3 * i + 15), Widen(2 * i + 33)};
  return palette;
}

Image ReadPng(const std::string& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str()))
    throw PackFault(path, 0, std::string("not a readable PNG file (") + png.message + ")");
  // Asking for RGB makes libpng convert any PNG colour type to packed triples; transparency is
  // composed onto the black background passed below.
  png.format = PNG_FORMAT_RGB;
  Image image;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.pixels.resize(static_cast<size_t>(png.width) * png.height);
  png_color black{0, 0, 0};
  // A row stride of 0 means rows of exactly width pixels, which matches the layout of Image's
  // pixels.
  if (!png_image_finish_read(&png, &black, image.pixels.data(), 0, nullptr)) {
    const std::string why = png.message;
    png_image_free(&png);
    throw PackFault(path, 0, "the PNG data is damaged (" + why + ")");
  }
  return image;
}

std::string WritePng(const std::string& path, const Image& image) {
  static_assert(sizeof(Rgb) == 3, "pixels are written as packed RGB triples");
  return host::WritePngRgb(path, image.width, image.height, reinterpret_cast<const uint8_t*>(image.pixels.data()));
}

std::vector<uint8_t> NearestColours(const Image& image, int colours) {
  const auto palette = TitlePalette();
  std::vector<uint8_t> out(image.pixels.size());
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    const Rgb& px = image.pixels[i];
    int best = 0;
    long best_distance = -1;
    // Uses squared distance in RGB. Only the first `colours` palette entries compete, and on a tie
    // the lower colour number keeps its place.
    for (int c = 0; c < colours; ++c) {
      const long dr = px.r - palette[c].r, dg = px.g - palette[c].g, db = px.b - palette[c].b;
      const long d = dr * dr + dg * dg + db * db;
      if (best_distance < 0 || d < best_distance) {
        best_distance = d;
        best = c;
      }
    }
    out[i] = static_cast<uint8_t>(best);
  }
  return out;
}

int PictureRowOfBlockRow(int j) {
  // Block rows 0..124 climb from the centre line (screen row 220) upward, and rows 125..249
  // descend from it. Thus j = 0 and j = 125 both give picture row 124, j = 124 gives 0, and j =
  // 249 gives 248.
  const int screen_row = j < kHalfRows ? kCentreRow - j : kCentreRow + (j - kHalfRows);
  return screen_row - kPictureTop;
}

std::vector<uint8_t> TitlePictureBytes(const std::vector<uint8_t>& colours) {
  // Each of the three plane blocks holds 250 rows of 80 bytes (20000 bytes).
  const size_t block = kPictureBytes / 3;
  std::vector<uint8_t> bytes(kPictureBytes, 0);
  for (int j = 0; j < 2 * kHalfRows; ++j) {
    uint8_t* rows[4] = {&bytes[j * kRowBytes], &bytes[block + j * kRowBytes], &bytes[2 * block + j * kRowBytes],
                        nullptr};
    PutPlanes(colours, PictureRowOfBlockRow(j), 3, rows);
  }
  return bytes;
}

std::vector<uint8_t> LogoBandBytes(const std::vector<uint8_t>& colours) {
  // Four plane blocks of 96 rows of 80 bytes, 7680 bytes each.
  const size_t block = kLogoBytes / 4;
  std::vector<uint8_t> bytes(kLogoBytes, 0);
  for (int r = 0; r < kLogoHeight; ++r) {
    uint8_t* rows[4];
    for (int p = 0; p < 4; ++p) rows[p] = &bytes[p * block + r * kRowBytes];
    PutPlanes(colours, r, 4, rows);
  }
  return bytes;
}

std::vector<uint8_t> TitlePictureColours(const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> colours(kScreenWidth * kPictureHeight, 0);
  // Block row 0 never reaches the screen; row 125 lands on the centre line after it.
  for (int j = 1; j < 2 * kHalfRows; ++j) GetPlanes(bytes, kPictureBytes / 3, j, 3, colours, PictureRowOfBlockRow(j));
  return colours;
}

std::vector<uint8_t> LogoBandColours(const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> colours(kScreenWidth * kLogoHeight, 0);
  for (int r = 0; r < kLogoHeight; ++r) GetPlanes(bytes, kLogoBytes / 4, r, 4, colours, r);
  return colours;
}

}  // namespace tools
