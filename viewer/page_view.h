// The page view: two columns over the title picture, slides, position bar, line inversion.
#pragma once
#include <cstdint>

namespace vx {

constexpr uint8_t ShowInstant = 255;
constexpr uint8_t SlideForward = 1;
constexpr uint8_t SlideBack = 2;

void ShowColumns(uint8_t left, uint8_t mode);
void DrawPositionBar();
void InvertLine(int16_t column, int16_t line);

}  // namespace vx
