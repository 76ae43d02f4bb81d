// The viewer's checked file access: every open, seek, read and close is tested, a short read
// counts as an error, and any error ends the program through the run-time's error stop.
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/dos.h"

namespace vx {

platform::FileHandle OpenDataFile(std::string_view name);
void SeekDataFile(platform::FileHandle handle, uint32_t position);
void ReadDataFile(platform::FileHandle handle, void* buffer, uint32_t count);
void CloseDataFile(platform::FileHandle handle);

}  // namespace vx
