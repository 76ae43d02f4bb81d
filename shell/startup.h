// Start-up and shutdown: the program's entry, its checks and messages, and its end.
#pragma once
#include <cstdint>
#include <string_view>

namespace vx {

extern bool UseMouse;
extern bool MusicOff;
extern uint8_t ArticleCount;

// The DOS program's main.
void ProgramMain();
bool FileExists(std::string_view name);
char AskYesNo(std::string_view prompt);
void Shutdown();

}  // namespace vx
