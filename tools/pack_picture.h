// The pictures: PNG files in and out, colours mapped to the title sequence's palette,
// and the plane layouts of the title picture (DATA.003) and the logo band (DATA.004).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

constexpr int kScreenWidth = 640;
constexpr int kPictureHeight = 249;  // screen rows 96..344
constexpr int kLogoHeight = 96;      // screen rows 0..95
constexpr int kPictureColours = 8;
constexpr int kLogoColours = 16;
constexpr size_t kPictureBytes = 60000;
constexpr size_t kLogoBytes = 30720;

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

struct Image {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;  // row by row, top first
};

// Colour i of the title sequence as the screen shows it, in 8-bit components.
std::array<Rgb, 16> TitlePalette();

// Throws PackFault naming the file when it cannot be read as a PNG.
Image ReadPng(const std::string& path);
// Returns an empty string when written, else what went wrong.
std::string WritePng(const std::string& path, const Image& image);

// Colour numbers 0..colours-1 of each pixel: the nearest colour of the title palette.
std::vector<uint8_t> NearestColours(const Image& image, int colours);

// The plane blocks of the title picture (640x249 colour numbers): three blocks of 250 rows,
// each holding the picture's two halves from the centre line outward.
std::vector<uint8_t> TitlePictureBytes(const std::vector<uint8_t>& colours);
// The four plane blocks of the logo band (640x96 colour numbers).
std::vector<uint8_t> LogoBandBytes(const std::vector<uint8_t>& colours);

// Back from the file layouts to colour numbers (for export and for checks).
std::vector<uint8_t> TitlePictureColours(const std::vector<uint8_t>& bytes);
std::vector<uint8_t> LogoBandColours(const std::vector<uint8_t>& bytes);

// The picture file row (0..248) that block row j (0..249) of DATA.003 holds.
int PictureRowOfBlockRow(int j);

}  // namespace tools
