// The emulated PC.
#include "pc/machine.h"

#include <algorithm>

#include "platform/run_time_errors.h"

namespace pc {

namespace {
Machine* g_current = nullptr;
}  // namespace

Machine* Machine::Current() { return g_current; }

MachineScope::MachineScope(Machine& machine) : previous_(g_current) { g_current = &machine; }
MachineScope::~MachineScope() { g_current = previous_; }

Machine::Machine(MachineConfig config, MachineHost* host)
    : config_(std::move(config)),
      host_(host),
      vga_(std::make_unique<Vga>([this] { return RetraceActive(); })),
      gf1_(config_.sound_card ? std::make_unique<Gf1>(0x220) : nullptr),
      mouse_(config_.mouse),
      dos_(std::make_unique<Dos>(config_.data_dir, config_.files, config_.free_memory,
                                 [this](std::string_view line) { process_.ReportToHost(line); })),
      process_(config_.arguments, config_.environment, config_.console_keys, host),
      trace_(config_.record_ports),
      clock_(pit_, gf1_.get(), *this),
      main_thread_(std::this_thread::get_id()) {
  bus_.Map(0x3C0, 0x3DF, vga_.get());
  bus_.Map(0x20, 0x21, &pic_);
  bus_.Map(0x40, 0x43, &pit_);
  bus_.Map(0x60, 0x60, &keyboard_);
  bus_.Map(0x64, 0x64, &keyboard_);
  if (gf1_) {
    bus_.Map(0x220, 0x22F, gf1_.get());
    bus_.Map(0x320, 0x32F, gf1_.get());
  }
  vectors_[platform::kTimerVector] = &BiosTimerHandler;
  vectors_[platform::kKeyboardVector] = &BiosKeyboardHandler;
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

// ---- Accesses of the program ----

// Interrupt handlers and the host's sound thread make accesses too; only the main program's
// own are watched for wait loops.
bool Machine::MainProgramAccess() const { return !CpuLock::InHandler() && std::this_thread::get_id() == main_thread_; }

void Machine::OtherAccess() {
  if (MainProgramAccess()) spotter_.Other();
}

void Machine::BeforePoll(PollSource source) {
  SyncClock();
  if (!config_.spot_waits) {
    if (!RealTime()) clock_.AdvanceTo(clock_.now() + kPitClockUnits);
    return;
  }
  if (config_.instant_waits && !RealTime() && source == PollSource::kRetraceBit && spotter_.Repeats(source)) {
    SleepUntil(clock_.NextRetraceEdge(), false);
    spotter_.Slept();
    return;
  }
  if (const auto wait = spotter_.Waiting(source)) {
    if (wait->retrace_edge)
      SleepUntil(clock_.NextRetraceEdge(), wait->input);
    else
      SleepUntil(clock_.NextRetraceStart(), true);
    spotter_.Slept();
  }
}

uint8_t Machine::ProgramIn8(uint16_t port) {
  const bool poll = MainProgramAccess() && (port == 0x3DA || port == 0x60);
  const PollSource source = port == 0x3DA ? PollSource::kRetraceBit : PollSource::kKeyboardPort;
  if (poll)
    BeforePoll(source);
  else
    OtherAccess();
  const uint8_t value = bus_.In8(port);
  if (poll) spotter_.Read({source, value});
  trace_.Record({false, 8, port, value});
  return value;
}

void Machine::ProgramOut8(uint16_t port, uint8_t value) {
  OtherAccess();
  trace_.Record({true, 8, port, value});
  bus_.Out8(port, value);
}

void Machine::ProgramOut16(uint16_t port, uint16_t value) {
  OtherAccess();
  trace_.Record({true, 16, port, value});
  bus_.Out16(port, value);
}

void Machine::ProgramSetVideoMode(uint8_t mode) {
  OtherAccess();
  vga_->SetMode(mode);
  if (host_) host_->OnVideoMode(mode);
}

void Machine::ProgramVideoStore8(uint16_t offset, uint8_t value) {
  OtherAccess();
  vga_->Store8(offset, value);
}

uint8_t Machine::ProgramVideoLoad8(uint16_t offset) {
  OtherAccess();
  return vga_->Load8(offset);
}

void Machine::ProgramMouse(platform::MouseRegisters& regs) {
  const bool poll = regs.ax == 0x0003 && MainProgramAccess();
  if (poll)
    BeforePoll(PollSource::kMouse);
  else
    OtherAccess();
  mouse_.Call(regs);
  if (poll) spotter_.Read({PollSource::kMouse, uint64_t{regs.bx} | uint64_t{regs.cx} << 16 | uint64_t{regs.dx} << 32});
}

// ---- Interrupts ----

platform::InterruptHandler Machine::Vector(uint8_t vector) const { return vectors_[vector].load(); }

void Machine::SetVector(uint8_t vector, platform::InterruptHandler handler) { vectors_[vector].store(handler); }

void Machine::OnTimerOutput() {
  if (pic_.Raise(0)) CallHandler(platform::kTimerVector);
}

void Machine::DeliverKeyboard() {
  while (keyboard_.HasPending() && pic_.Raise(1)) {
    keyboard_.LatchNext();
    CallHandler(platform::kKeyboardVector);
  }
}

void Machine::CallHandler(uint8_t vector) {
  cpu_.RunHandler([&] { vectors_[vector].load()(); });
}

void Machine::BiosTimerHandler() {
  Machine* m = Current();
  ++m->bios_ticks_;
  m->pic_.Out8(0x20, 0x20);
}

void Machine::BiosKeyboardHandler() {
  Machine* m = Current();
  m->keyboard_.In8(0x60);  // the BIOS's key buffer is not the console here: the key is dropped
  m->pic_.Out8(0x20, 0x20);
}

// ---- Time ----

void Machine::SyncClock() {
  if (RealTime()) clock_.AdvanceTo(host_->WallTime());
}

void Machine::SleepUntil(Time until, bool wake_on_input) {
  if (!RealTime()) {
    clock_.AdvanceTo(until);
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
    clock_.AdvanceTo(std::min(host_->WallTime(), until));
    if (clock_.now() >= until || (wake_on_input && input_arrived_)) return;
    host_->WaitEvents(std::min(until, clock_.NextRetraceStart()));
  }
}

void Machine::OnRetrace(uint64_t frame, bool latest) {
  if (!host_) return;
  // A real-time host shows the screen only at retraces that pass while the program waits: one
  // that the clock catches up with while the program is drawing would show a half-done page
  // (the pointer taken off, say).
  host_->OnRetrace(frame, latest && (waiting_ || !host_->RealTime()));
}

// ---- The run-time's services ----

void Machine::RunTimeError(int error_number) {
  GiveBackKeyboardAndTimer();
  DosProcess::ErrorStop(error_number);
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
  if (!block) RunTimeError(platform::kErrorHeapOverflow);
  return block;
}

void Machine::Release(void* block, uint32_t bytes) { dos_->Release(block, bytes); }

}  // namespace pc
