// The emulated PC that the program runs on: its devices on the port bus, the interrupt
// vectors and flag, the mouse driver, the operating system, and the one clock that paces the
// retraces, the timer interrupt and the sound card's frames.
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
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "pc/dos.h"
#include "pc/gf1.h"
#include "pc/keyboard_controller.h"
#include "pc/machine_stop.h"
#include "pc/mouse_driver.h"
#include "pc/pic.h"
#include "pc/pit.h"
#include "pc/port_bus.h"
#include "pc/time.h"
#include "pc/vga.h"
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
};

// One port access of the program, as the trace shows it.
struct PortAccess {
  bool out = false;
  int width = 8;
  uint16_t port = 0;
  uint16_t value = 0;
  bool operator==(const PortAccess&) const = default;
};
std::string FormatPortAccess(const PortAccess& a);  // "out8 0323 4c"

// What a front end provides. Every call comes from the thread that runs the program.
class MachineHost {
 public:
  virtual ~MachineHost() = default;
  // False for a headless run: the machine keeps its own virtual time.
  virtual bool RealTime() const { return false; }
  // Time since the machine started, for real-time hosts.
  virtual Time WallTime() { return 0; }
  // Real-time hosts: sleep until wall time `until` or the next host event, delivering the
  // events to the machine (keys, mouse, closing the window). Headless hosts: called once the
  // virtual clock has reached `until`; the host may give its own event loop a turn (a web
  // page's browser) but leaves the machine's time alone.
  virtual void WaitEvents(Time /*until*/) {}
  // A vertical retrace began: frame `frame` (the first is 1). `latest` is false when the
  // program fell behind and a later retrace has already passed, or (real time) when the program
  // is not waiting but busy drawing: the screen is shown at the next retrace of a wait. May stop
  // the run by throwing
  // MachineStop (the window was closed, --max-frames).
  virtual void OnRetrace(uint64_t /*frame*/, bool /*latest*/) {}
  virtual void OnVideoMode(uint8_t /*mode*/) {}
  virtual void OnConsoleText(std::string_view /*text*/) {}
  // A line for standard error.
  virtual void OnDiagnostic(std::string_view /*line*/) {}
  // The console's keyboard: standard input. nullopt: the host has no console input.
  virtual std::optional<bool> ConsoleKeyAvailable() { return std::nullopt; }
  virtual std::optional<uint8_t> ConsoleReadKey() { return std::nullopt; }
};

class Machine {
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
  uint16_t ProgramIn16(uint16_t port);
  void ProgramOut16(uint16_t port, uint16_t value);
  void ProgramSetVideoMode(uint8_t mode);
  void ProgramVideoStore8(uint16_t offset, uint8_t value);
  uint8_t ProgramVideoLoad8(uint16_t offset);
  void ProgramMouse(platform::MouseRegisters& regs);
  platform::InterruptHandler Vector(uint8_t vector) const;
  void SetVector(uint8_t vector, platform::InterruptHandler handler);
  platform::InterruptState DisableInterrupts();
  void RestoreInterrupts(platform::InterruptState saved);
  bool InterruptsEnabledHere() const;  // false while this thread has them disabled
  std::string Environment(const std::string& name) const;
  const std::vector<std::string>& arguments() const { return config_.arguments; }
  void ConsoleWrite(std::string_view text);
  void ReportToHost(std::string_view line);
  const std::string& host_reports() const { return host_reports_; }
  bool ConsoleKeyAvailable();
  uint8_t ConsoleReadKey();
  [[noreturn]] void Exit(int code);
  [[noreturn]] void RunTimeError(int error_number);
  void* Allocate(uint32_t bytes);
  void Release(void* block, uint32_t bytes);

  // ---- Time ----
  Time now() const { return now_; }
  uint64_t frame() const { return frame_; }
  bool RetraceActive() const;
  // Waits until `until` (or, with wake_on_input, until host input arrives).
  void SleepUntil(Time until, bool wake_on_input);
  Time NextRetraceStart() const;
  // The next change of the retrace bit.
  Time NextRetraceEdge() const;
  // The host reports input (key, mouse): a waiting poll wakes up.
  void NotifyInput() { input_arrived_ = true; }
  // Real-time hosts, inside WaitEvents: whether the program waits for input (a poll of the
  // mouse or the keyboard that found nothing new), not for a moment of time.
  bool WaitEndsOnInput() const { return waiting_ && wake_on_input_; }

  // ---- Sound and the timer interrupt ----
  // Renders `frames` stereo frames of the card's output and runs every timer interrupt that
  // falls inside them, each after the frames before it. The host's sound callback calls
  // this when the host runs in real time; otherwise the machine does while it waits.
  void RenderAudio(int16_t* interleaved, size_t frames);
  void SetAudioDrivenByHost(bool by_host) { audio_by_host_ = by_host; }
  // Receives every frame the card outputs (the --wav file).
  void SetAudioSink(std::function<void(const int16_t*, size_t)> sink) { audio_sink_ = std::move(sink); }
  uint64_t audio_frames() const { return audio_frames_; }
  uint32_t bios_timer_ticks() const { return bios_ticks_; }
  void CountBiosTick() { ++bios_ticks_; }

  // ---- Keyboard input from the host ----
  // Hands queued keyboard bytes to the program, one IRQ 1 each.
  void DeliverKeyboard();

  // ---- Port trace ----
  void SetPortTraceFile(std::FILE* file) { trace_file_ = file; }
  const std::vector<PortAccess>& port_trace() const { return trace_; }
  void ClearPortTrace();

  // ---- Devices ----
  PortBus& bus() { return bus_; }
  Vga& vga() { return *vga_; }
  Pic& pic() { return pic_; }
  Pit& pit() { return pit_; }
  KeyboardController& keyboard() { return keyboard_; }
  Gf1* gf1() { return gf1_.get(); }
  MouseDriver& mouse() { return mouse_; }
  Dos& dos() { return *dos_; }
  const std::string& console_output() const { return console_; }
  MachineHost* host() { return host_; }

  // The machine that the platform seam talks to now.
  static Machine* Current();

 private:
  friend class MachineScope;
  void Trace(bool out, int width, uint16_t port, uint16_t value);
  void AdvanceTo(Time t);
  void RenderAudioTo(Time t);
  void RunTimerInterrupt(Time at);
  bool OnMainThread() const;
  // The program's own code on its main thread, not an interrupt handler.
  // Counts an access of the main program for the poll detection.
  void CountProgramAccess();
  // Runs the handler of an interrupt the controller has just taken.
  void CallHandler(uint8_t vector);
  bool MainProgramAccess() const;
  // The run-time error stop gives the BIOS its vectors 8 and 9 and the timer's rate back.
  void GiveBackKeyboardAndTimer();
  // Real-time hosts: bring the machine's clock up to the wall clock.
  void SyncClock();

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
  std::thread::id main_thread_;
  MachineStop last_stop_;

  std::atomic<platform::InterruptHandler> vectors_[256] = {};
  std::recursive_mutex cpu_lock_;

  Time now_ = 0;
  uint64_t frame_ = 0;
  Time next_retrace_ = kRetraceUnits;
  bool input_arrived_ = false;
  bool waiting_ = false;  // inside SleepUntil, on a real-time host
  bool wake_on_input_ = false;

  // Poll detection: a read that repeats the previous access and its answer waits for time
  // to pass instead of spinning.
  uint64_t access_serial_ = 0;
  uint64_t last_poll_serial_ = 0;
  uint16_t last_poll_port_ = 0;
  uint16_t last_poll_value_ = 0;
  int poll_repeats_ = 0;
  bool have_mouse_answer_ = false;
  platform::MouseRegisters last_mouse_answer_{};
  uint64_t last_mouse_serial_ = 0;

  bool audio_by_host_ = false;
  uint64_t audio_frames_ = 0;
  Time next_timer_tick_;
  std::vector<int16_t> audio_scratch_;
  std::function<void(const int16_t*, size_t)> audio_sink_;
  std::atomic<uint32_t> bios_ticks_{0};

  std::mutex trace_mutex_;
  std::FILE* trace_file_ = nullptr;
  std::vector<PortAccess> trace_;
  std::string console_;
  std::string host_reports_;
  size_t console_key_pos_ = 0;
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
