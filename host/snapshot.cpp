// Snapshots: the screen converted to RGB, then written as a PNG.
#include "host/snapshot.h"

#include <vector>

#include "host/png_file.h"
#include "pc/screen.h"

namespace host {

std::string WriteSnapshot(const pc::Vga& vga, const std::string& path) {
  std::vector<uint8_t> rgb(static_cast<size_t>(pc::Vga::kWidth) * pc::Vga::kHeight * 3);
  pc::ConvertScreenRgb(vga, rgb.data());
  return WritePngRgb(path, pc::Vga::kWidth, pc::Vga::kHeight, rgb.data());
}

}  // namespace host
