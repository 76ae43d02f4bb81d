// Pictures on the web page: a PNG "file" is handed to the page, which keeps it under its
// name as a data: URL (window.vornelux.snapshots) and shows it. The browser encodes it.
#include <vector>

#include "host/png_file.h"
#include "host/web/page_bridge.h"

namespace host {

std::string WritePngRgb(const std::string& path, int width, int height, const uint8_t* rgb) {
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i) {
    rgba[4 * i] = rgb[3 * i];
    rgba[4 * i + 1] = rgb[3 * i + 1];
    rgba[4 * i + 2] = rgb[3 * i + 2];
    rgba[4 * i + 3] = 0xFF;
  }
  vx_page_snapshot(path.c_str(), rgba.data(), width, height);
  return {};
}

}  // namespace host
