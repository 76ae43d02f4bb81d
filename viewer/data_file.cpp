// Checked access to the magazine's data files.
#include "viewer/data_file.h"
// Last: it poisons the host services for the code below.
#include "platform/seam_guard.h"

namespace vx {

namespace {
void Check(uint16_t error_number) {
  if (error_number != 0) platform::RunTimeError(error_number);
}
}  // namespace

platform::FileHandle OpenDataFile(std::string_view name) {
  platform::FileHandle handle = 0;
  Check(platform::FileOpenReadOnly(name, handle));
  return handle;
}

void SeekDataFile(platform::FileHandle handle, uint32_t position) { Check(platform::FileSeek(handle, position)); }

void ReadDataFile(platform::FileHandle handle, void* buffer, uint32_t count) {
  uint32_t actual = 0;
  Check(platform::FileRead(handle, buffer, count, actual));
  if (actual != count) platform::RunTimeError(platform::kErrorDiskRead);
}

void CloseDataFile(platform::FileHandle handle) { Check(platform::FileClose(handle)); }

}  // namespace vx
