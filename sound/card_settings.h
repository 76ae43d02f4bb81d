// The card's base port from the ULTRASND environment variable.
#pragma once
#include <cstdint>
#include <string>

namespace vx {

// True when the settings cannot be read ("failed").
bool ReadCardSettings(uint16_t& port);
std::string ExtractField(const std::string& text, int n);

}  // namespace vx
