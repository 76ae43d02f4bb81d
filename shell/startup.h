// Start-up and shutdown: the program's entry, its checks and messages, and its end.
#pragma once
#include <cstdint>
#include <string_view>

#include "shell/shell_state.h"

namespace vx {

inline bool& UseMouse = Shell.UseMouse;
inline bool& MusicOff = Shell.MusicOff;
inline uint8_t& ArticleCount = Shell.ArticleCount;

// The DOS program's main.
void ProgramMain();
bool FileExists(std::string_view name);
char AskYesNo(std::string_view prompt);
void Shutdown();

}  // namespace vx
