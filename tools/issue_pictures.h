// The pictures of an issue as the title sequence shows them: the title picture (DATA.003) and
// the logo band (DATA.004) in the title sequence's 16 colours.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tools {

constexpr int kPictureWidth = 640;
constexpr int kTitleTop = 96;  // the title picture covers screen rows 96..344
constexpr int kTitleRows = 249;
constexpr int kLogoRows = 96;  // the logo band covers screen rows 0..95
constexpr uint32_t kTitleFileBytes = 60000;
constexpr uint32_t kLogoFileBytes = 30720;

// The 8-bit RGB of colour 0..15 after the title sequence, as a snapshot shows it.
void TitleColour(int colour, uint8_t rgb[3]);

// Colour numbers, one byte a pixel, top row first. `file` holds at least the file's bytes.
std::vector<uint8_t> TitleScreenColours(const std::vector<uint8_t>& file);
std::vector<uint8_t> LogoScreenColours(const std::vector<uint8_t>& file);

std::vector<uint8_t> ColoursToRgb(const std::vector<uint8_t>& colours);

}  // namespace tools
