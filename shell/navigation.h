// The navigation loop: pages, columns, links, pointer and music keys.
#pragma once
#include <cstdint>

#include "shell/shell_state.h"

namespace vx {

inline uint8_t& CurrentArticle = Shell.CurrentArticle;  // 1 = the contents page
inline int16_t& LeftColumn = Shell.LeftColumn;          // the article column in the left half, 1 .. LinkTable[0]
inline int16_t& ContentsColumn = Shell.ContentsColumn;  // the LeftColumn the contents page comes back to

// What the loop found on its latest pass: the key, and the text line under the pointer.
inline uint8_t& LastScanCode = Shell.LastScanCode;        // 255 after the exit path
inline int16_t& HotColumn = Shell.HotColumn;              // 0 left, 1 right half; 0 outside the page
inline int16_t& HotLine = Shell.HotLine;                  // 1..15; 0 outside the page
inline int16_t& HotSpot = Shell.HotSpot;                  // HotColumn * 15 + HotLine; 0 outside the page
inline int16_t& PreviousHotSpot = Shell.PreviousHotSpot;  // 0 at page entry, 255 after a column change
inline bool& HighlightShown = Shell.HighlightShown;
inline int16_t& HighlightColumn = Shell.HighlightColumn;
inline int16_t& HighlightLine = Shell.HighlightLine;

// Runs from the end of start-up until the reader leaves; begins with ReturnToContents.
void RunNavigationLoop();
void NextColumn();
void PreviousColumn();
void ClearHighlight();
void EnterPage();
void ReturnToContents();

}  // namespace vx
