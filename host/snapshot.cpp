// Snapshots through libpng's simplified writer.
#include "host/snapshot.h"

#include <png.h>

#include <cstring>
#include <vector>

#include "pc/screen.h"

namespace host {

std::string WriteSnapshot(const pc::Vga& vga, const std::string& path) {
  std::vector<uint8_t> rgb(static_cast<size_t>(pc::Vga::kWidth) * pc::Vga::kHeight * 3);
  pc::ConvertScreenRgb(vga, rgb.data());
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = pc::Vga::kWidth;
  image.height = pc::Vga::kHeight;
  image.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr)) {
    std::string what = image.message[0] ? image.message : "cannot write the file";
    png_image_free(&image);
    return what;
  }
  return {};
}

}  // namespace host
