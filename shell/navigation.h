// The navigation loop: pages, columns, links, pointer and music keys.
#pragma once
#include <cstdint>

namespace vx {

extern uint8_t CurrentArticle;
extern int16_t LeftColumn;
extern int16_t ContentsColumn;

// Runs from the end of start-up until the reader leaves; begins with ReturnToContents.
void RunNavigationLoop();
void NextColumn();
void PreviousColumn();
void ClearHighlight();
void EnterPage();
void ReturnToContents();

}  // namespace vx
