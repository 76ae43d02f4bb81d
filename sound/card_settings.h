// The card's base port from the ULTRASND environment variable.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace vx {

// The card's base port, or nothing when the settings cannot be read.
std::optional<uint16_t> ReadCardSettings();
std::string ExtractField(const std::string& text, int n);

}  // namespace vx
