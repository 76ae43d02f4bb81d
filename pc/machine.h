// The emulated PC that the program runs on: its devices on the port bus, the interrupt
// vectors and flag, the mouse driver, the operating system, and the one clock that paces the
// retraces, the timer interrupt and the sound card's frames. The machine wires these together
// and is the one place where the program waits.
//
// Headless, time is virtual: it moves only while the program waits (for a retrace, the
// mouse or a key), straight to the next event, so equal inputs give equal runs. With a host
// that runs in real time, waits sleep on the host's events and the timer interrupt runs in
// the host's sound callback, at the frame where it falls.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "pc/cpu_lock.h"
#include "pc/dos.h"
#include "pc/dos_process.h"
#include "pc/gf1.h"
#include "pc/keyboard_controller.h"
#include "pc/machine_clock.h"
#include "pc/machine_host.h"
#include "pc/machine_stop.h"
#include "pc/mouse_driver.h"
#include "pc/pic.h"
#include "pc/pit.h"
#include "pc/port_bus.h"
#include "pc/port_trace.h"
#include "pc/time.h"
#include "pc/vga.h"
#include "pc/wait_spotter.h"
#include "platform/interrupts.h"

namespace pc {

struct MachineConfig {
  // The current directory: a folder of the host, or (when unset) the files below.
  std::optional<std::filesystem::path> data_dir;
  MemoryFiles files;
  std::vector<std::string> arguments;              // the DOS command line, in order
  std::map<std::string, std::string> environment;  // names in upper case
  bool sound_card = true;                          // a GF1 at 220h
  bool mouse = true;                               // a mouse driver at interrupt 33h
  uint32_t free_memory = 16 * 1024 * 1024;
  std::string console_keys;   // typed keys, when no host answers
  bool record_ports = false;  // keep the port trace in memory (tests)
  // Headless only. False: no wait loop is spotted, and instead every read of the retrace bit,
  // the keyboard port or the mouse takes one timer clock of virtual time, as a real bus read
  // takes about a microsecond: the program spins through its waits as on a real PC. The
  // reference that spotting is measured against; slow, for tests.
  bool spot_waits = true;
  // Headless only; for the fuzz targets, never the reader. A read of the retrace bit right
  // after another one is taken as the loop it almost always is and sleeps at once until the
  // bit's next edge, instead of after three rounds: fewer reads per wait, the same moments.
  bool instant_waits = false;
};

class Machine : private ClockEvents {
 public:
  explicit Machine(MachineConfig config, MachineHost* host = nullptr);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // Runs the program's entry point on this machine and returns its exit code.
  // A report line of a run-time error stop is left in last_stop().
  int Run(const std::function<void()>& entry);
  const MachineStop& last_stop() const { return last_stop_; }

  // ---- What the platform seam calls (the program's side) ----
  uint8_t ProgramIn8(uint16_t port);
  void ProgramOut8(uint16_t port, uint8_t value);
  void ProgramOut16(uint16_t port, uint16_t value);
  void ProgramSetVideoMode(uint8_t mode);
  void ProgramVideoStore8(uint16_t offset, uint8_t value);
  uint8_t ProgramVideoLoad8(uint16_t offset);
  void ProgramMouse(platform::MouseRegisters& regs);
  platform::InterruptHandler Vector(uint8_t vector) const;
  void SetVector(uint8_t vector, platform::InterruptHandler handler);
  platform::InterruptState DisableInterrupts() { return cpu_.Disable(); }
  void RestoreInterrupts(platform::InterruptState saved) { cpu_.Restore(saved); }
  bool InterruptsEnabledHere() const { return CpuLock::EnabledHere(); }
  [[noreturn]] void RunTimeError(int error_number);
  void* Allocate(uint32_t bytes);
  void Release(void* block, uint32_t bytes);

  // ---- Time ----
  Time now() const { return clock_.now(); }
  uint64_t frame() const { return clock_.frame(); }
  bool RetraceActive() const { return clock_.RetraceActive(); }
  Time NextRetraceStart() const { return clock_.NextRetraceStart(); }
  // The one place where the program waits: until `until` or, with wake_on_input, until host
  // input arrives. Headless, virtual time jumps there; in real time the host sleeps.
  void SleepUntil(Time until, bool wake_on_input);
  // The host reports input (key, mouse): a waiting poll wakes up.
  void NotifyInput() { input_arrived_ = true; }
  // Real-time hosts, inside WaitEvents: whether the program waits for input (a poll of the
  // mouse or the keyboard that found nothing new), not for a moment of time.
  bool WaitEndsOnInput() const { return waiting_ && wake_on_input_; }

  // ---- Sound and the timer interrupt ----
  // Renders `frames` stereo frames of the card's output and runs every timer interrupt that
  // falls inside them, each after the frames before it. The host's sound callback calls
  // this when the host runs in real time; otherwise the machine does while it waits.
  void RenderAudio(int16_t* interleaved, size_t frames) { clock_.RenderAudio(interleaved, frames); }
  void SetAudioDrivenByHost(bool by_host) { clock_.SetAudioDrivenByHost(by_host); }
  // Receives every frame the card outputs (the --wav file).
  void SetAudioSink(std::function<void(const int16_t*, size_t)> sink) { clock_.SetAudioSink(std::move(sink)); }
  uint64_t audio_frames() const { return clock_.audio_frames(); }
  // How often the BIOS's own timer handler ran: the system clock's ticks.
  uint32_t bios_timer_ticks() const { return bios_ticks_; }

  // ---- Keyboard input from the host ----
  // Hands queued keyboard bytes to the program, one IRQ 1 each.
  void DeliverKeyboard();

  // ---- Port trace ----
  void SetPortTraceFile(std::FILE* file) { trace_.SetFile(file); }
  // The errno of the first failed write to that file, or 0.
  int port_trace_file_error() const { return trace_.file_error(); }
  const std::vector<PortAccess>& port_trace() const { return trace_.accesses(); }
  void ClearPortTrace() { trace_.Clear(); }

  // ---- Devices and services ----
  PortBus& bus() { return bus_; }
  Vga& vga() { return *vga_; }
  Pic& pic() { return pic_; }
  Pit& pit() { return pit_; }
  KeyboardController& keyboard() { return keyboard_; }
  Gf1* gf1() { return gf1_.get(); }
  MouseDriver& mouse() { return mouse_; }
  Dos& dos() { return *dos_; }
  DosProcess& process() { return process_; }
  const std::string& console_output() const { return process_.console_output(); }
  const std::string& host_reports() const { return process_.host_reports(); }

  // The machine that the platform seam talks to now.
  static Machine* Current();

 private:
  friend class MachineScope;
  // A read of the retrace bit, the keyboard port or the mouse by the main program: it may be
  // one more round of a wait loop.
  void BeforePoll(PollSource source);
  // Any other access of the main program.
  void OtherAccess();
  bool MainProgramAccess() const;
  void OnRetrace(uint64_t frame, bool latest) override;
  void OnTimerOutput() override;
  // Runs the handler of an interrupt the controller has just taken.
  void CallHandler(uint8_t vector);
  // The run-time error stop gives the BIOS its vectors 8 and 9 and the timer's rate back.
  void GiveBackKeyboardAndTimer();
  // Real-time hosts: bring the machine's clock up to the wall clock.
  void SyncClock();
  bool RealTime() const { return host_ && host_->RealTime(); }
  static void BiosTimerHandler();
  static void BiosKeyboardHandler();

  MachineConfig config_;
  MachineHost* host_;
  PortBus bus_;
  std::unique_ptr<Vga> vga_;
  Pic pic_;
  Pit pit_;
  KeyboardController keyboard_;
  std::unique_ptr<Gf1> gf1_;
  MouseDriver mouse_;
  std::unique_ptr<Dos> dos_;
  DosProcess process_;
  PortTrace trace_;
  CpuLock cpu_;
  MachineClock clock_;
  WaitSpotter spotter_;
  std::thread::id main_thread_;
  MachineStop last_stop_;

  std::atomic<platform::InterruptHandler> vectors_[256] = {};
  bool input_arrived_ = false;
  bool waiting_ = false;  // inside SleepUntil, on a real-time host
  bool wake_on_input_ = false;
  std::atomic<uint32_t> bios_ticks_{0};
};

// Makes a machine current for the platform seam while it lives (tests use it to call
// program operations directly).
class MachineScope {
 public:
  explicit MachineScope(Machine& machine);
  ~MachineScope();
  MachineScope(const MachineScope&) = delete;
  MachineScope& operator=(const MachineScope&) = delete;

 private:
  Machine* previous_;
};

}  // namespace pc
