// The run-time's error numbers, and the text that its error report gives each of them: the one
// table of them, for the program that raises them and the machine that reports them.
#pragma once
#include <cstdint>
#include <string_view>

namespace platform {

constexpr uint16_t kErrorFileNotFound = 2;
constexpr uint16_t kErrorPathNotFound = 3;
constexpr uint16_t kErrorTooManyOpenFiles = 4;
constexpr uint16_t kErrorFileAccessDenied = 5;
constexpr uint16_t kErrorInvalidHandle = 6;
constexpr uint16_t kErrorDiskRead = 100;
constexpr uint16_t kErrorFileNotOpen = 103;
constexpr uint16_t kErrorDivisionByZero = 200;
constexpr uint16_t kErrorHeapOverflow = 203;

struct RunTimeErrorName {
  uint16_t number;
  std::string_view text;
};

inline constexpr RunTimeErrorName kRunTimeErrors[] = {
    {kErrorFileNotFound, "file not found"},
    {kErrorPathNotFound, "path not found"},
    {kErrorTooManyOpenFiles, "too many open files"},
    {kErrorFileAccessDenied, "file access denied"},
    {kErrorInvalidHandle, "invalid file handle"},
    {kErrorDiskRead, "disk read error"},
    {kErrorFileNotOpen, "file not open"},
    {kErrorDivisionByZero, "division by zero"},
    {kErrorHeapOverflow, "heap overflow error"},
};

// "disk read error" for 100; a number outside the table is a plain "error".
constexpr std::string_view RunTimeErrorText(uint16_t number) {
  for (const RunTimeErrorName& e : kRunTimeErrors)
    if (e.number == number) return e.text;
  return "error";
}

}  // namespace platform
