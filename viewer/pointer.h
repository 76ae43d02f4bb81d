// The mouse pointer, drawn on the planar screen by the program itself.
#pragma once
#include <cstdint>

#include "viewer/viewer_state.h"

namespace vx {

inline uint8_t (&PointerShape)[16] = Viewer.PointerShape;
inline uint16_t (&PointerBackground)[4][16] = Viewer.PointerBackground;
inline uint16_t (&PointerImage)[4][16] = Viewer.PointerImage;

void InitPointer();
void SavePointerBackground();
void BuildPointerImage();
void DrawPointer();
void RestorePointerBackground();

}  // namespace vx
