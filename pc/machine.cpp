// The emulated PC.
#include "pc/machine.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace pc {

namespace {

Machine* g_current = nullptr;
thread_local int t_interrupt_depth = 0;
// Accesses made by an interrupt handler are not the program's polling: they neither break a
// run of polls nor are they ever made to wait.
thread_local int t_handler_depth = 0;

// The BIOS's own handlers, in force until the program replaces them.
void BiosTimerHandler();
void BiosKeyboardHandler();

}  // namespace

std::string FormatPortAccess(const PortAccess& a) {
  char line[32];
  if (a.width == 8)
    std::snprintf(line, sizeof line, "%s8 %04x %02x", a.out ? "out" : "in", a.port, a.value & 0xFF);
  else
    std::snprintf(line, sizeof line, "%s16 %04x %04x", a.out ? "out" : "in", a.port, a.value);
  return line;
}

Machine* Machine::Current() { return g_current; }

MachineScope::MachineScope(Machine& machine) : previous_(g_current) { g_current = &machine; }
MachineScope::~MachineScope() { g_current = previous_; }

Machine::Machine(MachineConfig config, MachineHost* host)
    : config_(std::move(config)),
      host_(host),
      vga_(std::make_unique<Vga>([this] { return RetraceActive(); })),
      mouse_(config_.mouse),
      dos_(std::make_unique<Dos>(config_.data_dir, config_.files, config_.free_memory)),
      main_thread_(std::this_thread::get_id()) {
  bus_.Map(0x3C0, 0x3DF, vga_.get());
  bus_.Map(0x20, 0x21, &pic_);
  bus_.Map(0x40, 0x43, &pit_);
  bus_.Map(0x60, 0x60, &keyboard_);
  bus_.Map(0x64, 0x64, &keyboard_);
  if (config_.sound_card) {
    gf1_ = std::make_unique<Gf1>(0x220);
    bus_.Map(0x220, 0x22F, gf1_.get());
    bus_.Map(0x320, 0x32F, gf1_.get());
  }
  vectors_[platform::kTimerVector] = &BiosTimerHandler;
  vectors_[platform::kKeyboardVector] = &BiosKeyboardHandler;
  next_timer_tick_ = pit_.period();
}

Machine::~Machine() {
  if (g_current == this) g_current = nullptr;
}

int Machine::Run(const std::function<void()>& entry) {
  MachineScope scope(*this);
  main_thread_ = std::this_thread::get_id();
  try {
    entry();
    last_stop_ = MachineStop{};
  } catch (const MachineStop& stop) {
    last_stop_ = stop;
  }
  return last_stop_.exit_code;
}

// ---- Ports ----

bool Machine::OnMainThread() const { return std::this_thread::get_id() == main_thread_; }

bool Machine::MainProgramAccess() const { return t_handler_depth == 0 && OnMainThread(); }

void Machine::CountProgramAccess() {
  if (MainProgramAccess()) ++access_serial_;
}

void Machine::Trace(bool out, int width, uint16_t port, uint16_t value) {
  if (!trace_file_ && !config_.record_ports) return;
  std::lock_guard lock(trace_mutex_);
  const PortAccess access{out, width, port, value};
  if (config_.record_ports) trace_.push_back(access);
  if (trace_file_) {
    const std::string line = FormatPortAccess(access);
    std::fputs(line.c_str(), trace_file_);
    std::fputc('\n', trace_file_);
  }
}

void Machine::ClearPortTrace() {
  std::lock_guard lock(trace_mutex_);
  trace_.clear();
}

uint8_t Machine::ProgramIn8(uint16_t port) {
  if (MainProgramAccess()) {
    SyncClock();
    const bool repeat = last_poll_serial_ == access_serial_ && last_poll_port_ == port;
    ++access_serial_;
    if (port == 0x3DA) {
      const uint16_t value = RetraceActive() ? 0x09 : 0x00;
      // The second read in a row that finds the retrace bit unchanged waits for its edge.
      if (repeat && value == last_poll_value_) SleepUntil(NextRetraceEdge(), false);
    } else if (port == 0x60) {
      // A third read in a row of the same byte: the program is waiting for a key event.
      const bool same = repeat && keyboard_.data() == last_poll_value_;
      poll_repeats_ = same ? poll_repeats_ + 1 : 0;
      if (poll_repeats_ >= 2) SleepUntil(NextRetraceStart(), true);
    }
    const uint8_t value = bus_.In8(port);
    last_poll_serial_ = access_serial_;
    last_poll_port_ = port;
    last_poll_value_ = value;
    Trace(false, 8, port, value);
    return value;
  }
  const uint8_t value = bus_.In8(port);
  Trace(false, 8, port, value);
  return value;
}

void Machine::ProgramOut8(uint16_t port, uint8_t value) {
  CountProgramAccess();
  Trace(true, 8, port, value);
  bus_.Out8(port, value);
}

uint16_t Machine::ProgramIn16(uint16_t port) {
  CountProgramAccess();
  const uint16_t value = bus_.In16(port);
  Trace(false, 16, port, value);
  return value;
}

void Machine::ProgramOut16(uint16_t port, uint16_t value) {
  CountProgramAccess();
  Trace(true, 16, port, value);
  bus_.Out16(port, value);
}

// ---- Video ----

void Machine::ProgramSetVideoMode(uint8_t mode) {
  CountProgramAccess();
  vga_->SetMode(mode);
  if (host_) host_->OnVideoMode(mode);
}

void Machine::ProgramVideoStore8(uint16_t offset, uint8_t value) {
  CountProgramAccess();
  vga_->Store8(offset, value);
}

uint8_t Machine::ProgramVideoLoad8(uint16_t offset) {
  CountProgramAccess();
  return vga_->Load8(offset);
}

// ---- Mouse ----

void Machine::ProgramMouse(platform::MouseRegisters& regs) {
  SyncClock();
  const bool consecutive = have_mouse_answer_ && last_mouse_serial_ == access_serial_;
  ++access_serial_;
  if (regs.ax == 0x0003 && have_mouse_answer_) {
    platform::MouseRegisters probe = regs;
    mouse_.Call(probe);
    const bool unchanged =
        probe.bx == last_mouse_answer_.bx && probe.cx == last_mouse_answer_.cx && probe.dx == last_mouse_answer_.dx;
    // Nothing changed: a poll in a tight loop, or a wait for movement with no button and no
    // key held, sleeps until the host has news or the next retrace.
    const bool idle = (probe.bx & 0xFF) == 0 && keyboard_.data() >= 0x80;
    if (unchanged && (consecutive || idle)) SleepUntil(NextRetraceStart(), true);
  }
  const uint16_t function = regs.ax;
  mouse_.Call(regs);
  if (function == 0x0003) {
    last_mouse_answer_ = regs;
    have_mouse_answer_ = true;
  }
  last_mouse_serial_ = access_serial_;
}

// ---- Interrupts ----

platform::InterruptHandler Machine::Vector(uint8_t vector) const { return vectors_[vector].load(); }

void Machine::SetVector(uint8_t vector, platform::InterruptHandler handler) { vectors_[vector].store(handler); }

platform::InterruptState Machine::DisableInterrupts() {
  cpu_lock_.lock();
  return t_interrupt_depth++ == 0 ? 1u : 0u;
}

void Machine::RestoreInterrupts(platform::InterruptState) {
  --t_interrupt_depth;
  cpu_lock_.unlock();
}

bool Machine::InterruptsEnabledHere() const { return t_interrupt_depth == 0; }

void Machine::RunTimerInterrupt(Time at) {
  if (pic_.Raise(0)) {
    CallHandler(platform::kTimerVector);
  }
  pit_.TakeReprogrammed();  // a new count set by the handler restarts from this tick
  next_timer_tick_ = at + pit_.period();
}

void Machine::DeliverKeyboard() {
  while (keyboard_.HasPending() && pic_.Raise(1)) {
    keyboard_.LatchNext();
    CallHandler(platform::kKeyboardVector);
  }
}

void Machine::CallHandler(uint8_t vector) {
  // A handler runs with interrupts disabled, as the processor enters it.
  std::lock_guard lock(cpu_lock_);
  ++t_interrupt_depth;
  ++t_handler_depth;
  vectors_[vector].load()();
  --t_handler_depth;
  --t_interrupt_depth;
}

// ---- Time ----

bool Machine::RetraceActive() const { return now_ >= kRetraceUnits && (now_ % kRetraceUnits) < kRetraceActiveUnits; }

Time Machine::NextRetraceStart() const { return next_retrace_; }

Time Machine::NextRetraceEdge() const {
  if (RetraceActive()) return (now_ / kRetraceUnits) * kRetraceUnits + kRetraceActiveUnits;
  return next_retrace_;
}

void Machine::SyncClock() {
  if (host_ && host_->RealTime()) AdvanceTo(host_->WallTime());
}

void Machine::SleepUntil(Time until, bool wake_on_input) {
  if (!host_ || !host_->RealTime()) {
    AdvanceTo(until);
    if (host_) host_->WaitEvents(until);
    return;
  }
  input_arrived_ = false;
  waiting_ = true;
  wake_on_input_ = wake_on_input;
  struct EndOfWait {
    bool& waiting;
    ~EndOfWait() { waiting = false; }
  } end_of_wait{waiting_};
  for (;;) {
    // The host wakes late (a timer's granularity, a slow frame); the program must still see
    // the moment it waited for, such as the two lines of a retrace, so the clock stops there.
    AdvanceTo(std::min(host_->WallTime(), until));
    if (now_ >= until || (wake_on_input && input_arrived_)) return;
    host_->WaitEvents(std::min(until, next_retrace_));
  }
}

void Machine::AdvanceTo(Time t) {
  while (next_retrace_ <= t) {
    if (!audio_by_host_) RenderAudioTo(next_retrace_);
    now_ = next_retrace_;
    ++frame_;
    next_retrace_ += kRetraceUnits;
    // A real-time host shows the screen only at retraces that pass while the program waits:
    // one that the clock catches up with while the program is drawing would show a half-done
    // page (the pointer taken off, say).
    const bool show = next_retrace_ > t && (waiting_ || !host_ || !host_->RealTime());
    if (host_) host_->OnRetrace(frame_, show);
  }
  if (!audio_by_host_) RenderAudioTo(t);
  if (t > now_) now_ = t;
}

void Machine::RenderAudioTo(Time t) {
  const uint64_t target = static_cast<uint64_t>((t + kAudioFrameUnits - 1) / kAudioFrameUnits);
  if (target > audio_frames_) {
    const size_t n = static_cast<size_t>(target - audio_frames_);
    audio_scratch_.resize(2 * n);
    RenderAudio(audio_scratch_.data(), n);
  }
  if (pit_.TakeReprogrammed()) next_timer_tick_ = static_cast<Time>(audio_frames_) * kAudioFrameUnits + pit_.period();
  while (next_timer_tick_ <= t) RunTimerInterrupt(next_timer_tick_);
}

void Machine::RenderAudio(int16_t* out, size_t frames) {
  size_t done = 0;
  for (;;) {
    const Time frame_start = static_cast<Time>(audio_frames_) * kAudioFrameUnits;
    // A count written outside the handler restarts the timer from where the sound is now.
    if (pit_.TakeReprogrammed()) next_timer_tick_ = frame_start + pit_.period();
    if (next_timer_tick_ <= frame_start) {
      RunTimerInterrupt(next_timer_tick_);
      continue;
    }
    if (done == frames) break;
    const uint64_t before_tick =
        static_cast<uint64_t>((next_timer_tick_ - frame_start + kAudioFrameUnits - 1) / kAudioFrameUnits);
    const size_t n = static_cast<size_t>(std::min<uint64_t>(frames - done, before_tick));
    int16_t* chunk = out + 2 * done;
    if (gf1_)
      gf1_->Render(chunk, n);
    else
      std::memset(chunk, 0, n * 2 * sizeof(int16_t));
    if (audio_sink_) audio_sink_(chunk, n);
    audio_frames_ += n;
    done += n;
  }
}

// ---- Operating system ----

std::string Machine::Environment(const std::string& name) const {
  auto it = config_.environment.find(name);
  return it == config_.environment.end() ? std::string() : it->second;
}

void Machine::ConsoleWrite(std::string_view text) {
  console_.append(text);
  if (host_) host_->OnConsoleText(text);
}

void Machine::ReportToHost(std::string_view line) {
  host_reports_.append(line);
  host_reports_.push_back('\n');
  if (host_) host_->OnDiagnostic(line);
}

bool Machine::ConsoleKeyAvailable() {
  if (host_)
    if (auto available = host_->ConsoleKeyAvailable()) return *available;
  return console_key_pos_ < config_.console_keys.size();
}

uint8_t Machine::ConsoleReadKey() {
  if (host_)
    if (auto key = host_->ConsoleReadKey()) return *key;
  if (console_key_pos_ < config_.console_keys.size())
    return static_cast<uint8_t>(config_.console_keys[console_key_pos_++]);
  throw MachineStop{1, "", "vornelux: standard input ended while the program waited for a key"};
}

void Machine::Exit(int code) { throw MachineStop{code, "", ""}; }

void Machine::RunTimeError(int error_number) {
  GiveBackKeyboardAndTimer();
  throw MachineStop{error_number,
                    "Runtime error " + std::to_string(error_number) + ": " + RunTimeErrorText(error_number) + ".", ""};
}

void Machine::GiveBackKeyboardAndTimer() {
  // The program's error stop skips its own shutdown: the BIOS gets its keyboard and timer
  // back here, before anything else sees the machine again.
  vectors_[platform::kKeyboardVector] = &BiosKeyboardHandler;
  vectors_[platform::kTimerVector] = &BiosTimerHandler;
  pit_.Out8(0x43, 0x36);  // counter 0, low then high byte, mode 3
  pit_.Out8(0x40, 0x00);
  pit_.Out8(0x40, 0x00);  // count 0: 65536, the standard 18.2 Hz
}

void* Machine::Allocate(uint32_t bytes) {
  void* block = dos_->Allocate(bytes);
  if (!block) RunTimeError(203);
  return block;
}

void Machine::Release(void* block, uint32_t bytes) { dos_->Release(block, bytes); }

namespace {

void BiosTimerHandler() {
  Machine* m = Machine::Current();
  m->CountBiosTick();
  m->pic().Out8(0x20, 0x20);
}

void BiosKeyboardHandler() {
  Machine* m = Machine::Current();
  m->keyboard().In8(0x60);  // the BIOS's key buffer is not the console here: the key is dropped
  m->pic().Out8(0x20, 0x20);
}

}  // namespace

}  // namespace pc
