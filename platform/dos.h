// The operating system's services: files of the current directory (read only), memory,
// environment, command line, console, and the ways a program ends.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/run_time_errors.h"

namespace platform {

using FileHandle = int32_t;

// Each returns 0 on success or an error number of the run-time's table. A name is looked up in the current
// directory only; a name with a path in it is not found.
uint16_t FileOpenReadOnly(std::string_view name, FileHandle& handle);
uint16_t FileSeek(FileHandle handle, uint32_t position);
// Reads up to `count` bytes; `actual` tells how many arrived (fewer at the end of the file).
uint16_t FileRead(FileHandle handle, void* buffer, uint32_t count, uint32_t& actual);
uint16_t FileSize(FileHandle handle, uint32_t& size);
uint16_t FileClose(FileHandle handle);

// Heap memory, counted against the free amount the machine reports. A request beyond the
// free amount ends the program with the run-time's out-of-memory error report.
void* MemoryAllocate(uint32_t bytes);
void MemoryRelease(void* block, uint32_t bytes);
uint32_t MemoryFree();  // total of all free blocks, in bytes

// An unset variable gives the empty text.
std::string GetEnvironment(std::string_view name);

// ParamCount and ParamStr(1..count).
int ArgumentCount();
std::string Argument(int index);

void ConsoleWrite(std::string_view text);
void ConsoleWriteLine(std::string_view text = {});
// Text-mode keyboard buffer, start-up only: whether a key waits, and the next key (blocks).
bool ConsoleKeyAvailable();
uint8_t ConsoleReadKey();

// One line for the user on the host's standard error, outside the DOS screen: the host's
// word on a problem the program works around (a song file it refuses, say).
void ReportToHost(std::string_view line);

// The normal end with an exit code, and the run-time's error stop: the machine is switched
// off (screen, keyboard and timer given back), one line names the error number, and the
// exit code is that number. Neither returns.
[[noreturn]] void Exit(uint8_t code);
[[noreturn]] void RunTimeError(uint16_t error_number);

}  // namespace platform
