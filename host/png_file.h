// Pictures written as 8-bit RGB PNG files: the snapshots and the tools' exported pictures.
#pragma once
#include <cstdint>
#include <string>

namespace host {

// `rgb` holds width x height pixels, three bytes each (red, green, blue), top row first.
// Returns an empty text on success, else what went wrong.
std::string WritePngRgb(const std::string& path, int width, int height, const uint8_t* rgb);

}  // namespace host
