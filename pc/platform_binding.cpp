// The platform seam bound to the current machine.
#include "pc/machine.h"
#include "platform/dos.h"
#include "platform/interrupts.h"
#include "platform/mouse.h"
#include "platform/ports.h"
#include "platform/video.h"

namespace platform {

namespace {
// Each binding looks up the current machine on every call instead of keeping it, so every platform
// call reaches whichever machine Current() names at that moment; one must be current before the
// program makes any platform call.
pc::Machine& M() { return *pc::Machine::Current(); }
}  // namespace

void OutPort8(uint16_t port, uint8_t value) { M().ProgramOut8(port, value); }
void OutPort16(uint16_t port, uint16_t value) { M().ProgramOut16(port, value); }
uint8_t InPort8(uint16_t port) { return M().ProgramIn8(port); }

InterruptHandler GetInterruptVector(uint8_t vector) { return M().Vector(vector); }
void SetInterruptVector(uint8_t vector, InterruptHandler handler) { M().SetVector(vector, handler); }
// A null handler is skipped, so chaining to a vector that held no handler does nothing.
void CallInterruptHandler(InterruptHandler handler) {
  if (handler) handler();
}
// The value returned is the machine's saved state, and it must come back unchanged through
// RestoreInterrupts; nested pairs restore in reverse order.
InterruptState SaveAndDisableInterrupts() { return M().DisableInterrupts(); }
void RestoreInterrupts(InterruptState saved) { M().RestoreInterrupts(saved); }

void SetVideoMode(uint8_t mode) { M().ProgramSetVideoMode(mode); }
void VideoStore8(uint16_t offset, uint8_t value) { M().ProgramVideoStore8(offset, value); }
// Splits the word into two byte stores, low byte first; offset + 1 wraps within 16 bits, so 1234h
// stored at FFFFh puts 34h at FFFFh and 12h at 0000h.
void VideoStore16(uint16_t offset, uint16_t value) {
  pc::Machine& m = M();
  m.ProgramVideoStore8(offset, static_cast<uint8_t>(value));
  m.ProgramVideoStore8(static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
}
void VideoStore32(uint16_t offset, uint32_t value) {
  pc::Machine& m = M();
  // Byte i of the value goes to offset + i, so 11223344h stored at 0 writes 44h, 33h, 22h, 11h at
  // offsets 0 to 3.
  for (int i = 0; i < 4; ++i)
    m.ProgramVideoStore8(static_cast<uint16_t>(offset + i), static_cast<uint8_t>(value >> (8 * i)));
}
uint8_t VideoLoad8(uint16_t offset) { return M().ProgramVideoLoad8(offset); }
// Rebuilds the word as low | high << 8 from two byte loads, each taken from the plane the read map
// select names at that moment.
uint16_t VideoLoad16(uint16_t offset) {
  pc::Machine& m = M();
  const uint8_t low = m.ProgramVideoLoad8(offset);
  const uint8_t high = m.ProgramVideoLoad8(static_cast<uint16_t>(offset + 1));
  return static_cast<uint16_t>(low | (high << 8));
}

void MouseInterrupt(MouseRegisters& regs) { M().ProgramMouse(regs); }

uint16_t FileOpenReadOnly(std::string_view name, FileHandle& handle) { return M().dos().Open(name, handle); }
uint16_t FileSeek(FileHandle handle, uint32_t position) { return M().dos().Seek(handle, position); }
uint16_t FileRead(FileHandle handle, void* buffer, uint32_t count, uint32_t& actual) {
  return M().dos().Read(handle, buffer, count, actual);
}
uint16_t FileSize(FileHandle handle, uint32_t& size) { return M().dos().Size(handle, size); }
uint16_t FileClose(FileHandle handle) { return M().dos().Close(handle); }

void* MemoryAllocate(uint32_t bytes) { return M().Allocate(bytes); }
void MemoryRelease(void* block, uint32_t bytes) { M().Release(block, bytes); }
uint32_t MemoryFree() { return M().dos().free_memory(); }

// Environment takes a std::string, so the view is copied into one.
std::string GetEnvironment(std::string_view name) { return M().process().Environment(std::string(name)); }

int ArgumentCount() { return static_cast<int>(M().process().arguments().size()); }
// Indices count from 1, so index 1 returns the first stored argument; 0, negative numbers and
// anything past ArgumentCount() return an empty string.
std::string Argument(int index) {
  const auto& args = M().process().arguments();
  if (index < 1 || index > static_cast<int>(args.size())) return {};
  return args[static_cast<size_t>(index - 1)];
}

void ConsoleWrite(std::string_view text) { M().process().ConsoleWrite(text); }
// The newline goes out as a second write of its own.
void ConsoleWriteLine(std::string_view text) {
  pc::DosProcess& process = M().process();
  process.ConsoleWrite(text);
  process.ConsoleWrite("\n");
}
bool ConsoleKeyAvailable() { return M().process().ConsoleKeyAvailable(); }
uint8_t ConsoleReadKey() { return M().process().ConsoleReadKey(); }

void ReportToHost(std::string_view line) { M().process().ReportToHost(line); }

// Calls the static DosProcess::Exit directly, without looking up the current machine.
void Exit(uint8_t code) { pc::DosProcess::Exit(code); }
void RunTimeError(uint16_t error_number) { M().RunTimeError(error_number); }

}  // namespace platform
