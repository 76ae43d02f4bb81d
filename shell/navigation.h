// The navigation loop: pages, columns, links, pointer and music keys.
#pragma once
#include <cstdint>

namespace vx {

extern uint8_t CurrentArticle;  // 1 = the contents page
extern int16_t LeftColumn;      // the article column in the left half, 1 .. LinkTable[0]
extern int16_t ContentsColumn;  // the LeftColumn the contents page comes back to

// What the loop found on its latest pass: the key, and the text line under the pointer.
extern uint8_t LastScanCode;     // 255 after the exit path
extern int16_t HotColumn;        // 0 left, 1 right half; 0 outside the page
extern int16_t HotLine;          // 1..15; 0 outside the page
extern int16_t HotSpot;          // HotColumn * 15 + HotLine; 0 outside the page
extern int16_t PreviousHotSpot;  // 0 at page entry, 255 after a column change
extern bool HighlightShown;
extern int16_t HighlightColumn;
extern int16_t HighlightLine;

// Runs from the end of start-up until the reader leaves; begins with ReturnToContents.
void RunNavigationLoop();
void NextColumn();
void PreviousColumn();
void ClearHighlight();
void EnterPage();
void ReturnToContents();

}  // namespace vx
