// Pictures written as 8-bit RGB PNG files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// `rgb` holds width x height pixels, three bytes each, top row first. Returns false with
// `error` set when the file cannot be written.
bool WritePngRgb(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb, std::string& error);

}  // namespace tools
