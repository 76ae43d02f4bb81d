// The mouse pointer, drawn on the planar screen by the program itself.
#pragma once
#include <cstdint>

namespace vx {

extern uint8_t PointerShape[16];
extern uint16_t PointerBackground[4][16];
extern uint16_t PointerImage[4][16];

void InitPointer();
void SavePointerBackground();
void BuildPointerImage();
void DrawPointer();
void RestorePointerBackground();

}  // namespace vx
