// The structural check of a song file of the reader's own format that pack makes before it
// copies one into an issue: every chunk and every packed row within bounds.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// Throws PackFault(file, 0, "byte N: ...") at the first structural fault.
void CheckSongFile(const std::string& file, const std::vector<uint8_t>& bytes);

}  // namespace tools
