// PNG output through libpng's simplified writer.
#include "host/png_file.h"

#include <png.h>

#include <cstring>

#include "host/replacing_file.h"

namespace host {

std::string WritePngRgb(const std::string& path, int width, int height, const uint8_t* rgb) {
  // Not png_image_write_to_file: on an error it removes the path it was given, whatever that
  // was (a device node, the user's earlier picture). The ReplacingFile never touches it.
  ReplacingFile out;
  if (std::string what = out.Open(path); !what.empty()) return what;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_stdio(&image, out.file(), 0, rgb, 0, nullptr)) {
    std::string what = image.message[0] ? image.message : "cannot write the file";
    png_image_free(&image);
    return what;
  }
  return out.Commit();
}

}  // namespace host
