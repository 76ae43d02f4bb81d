// The web page's front end.
#include "host/web/web_front_end.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "host/dom_key_codes.h"
#include "host/key_codes.h"
#include "host/web/page_bridge.h"
#include "pc/screen.h"

namespace host {

namespace {

constexpr double kUnitsPerMs = static_cast<double>(pc::kUnitsPerSecond) / 1000.0;
// Headless, the machine runs flat out; the browser gets a turn this often to stay responsive.
constexpr double kHeadlessTurnMs = 40;
// A program that waits for input has nothing to do before it comes: the page sleeps this long
// (unless input or the sound wakes it), not just until the next retrace, so that an idle
// reader costs next to nothing.
constexpr double kIdleSleepMs = 250;
// A key let go at once stays down until the program has had its look: until it waits for
// input again in a later frame, or for this many frames at most. No finger is faster.
constexpr uint64_t kKeyHoldFrames = 8;

}  // namespace

WebFrontEnd::WebFrontEnd(HostConsole& console, std::vector<ScriptCommand> script, std::optional<uint64_t> max_frames,
                         bool headless)
    : FrontEnd(console, stderr, script, max_frames),
      headless_(headless),
      last_script_frame_(script.empty() ? 0 : script.back().frame),
      pixels_(static_cast<size_t>(pc::Vga::kWidth) * pc::Vga::kHeight),
      rgba_(4 * pixels_.size()) {}

void WebFrontEnd::Start(pc::Machine& machine) {
  FrontEnd::Start(machine);
  start_ms_ = last_turn_ms_ = vx_page_now_ms();
  if (headless_) return;
  resampler_.emplace(pc::kAudioRateHz, static_cast<uint32_t>(vx_page_audio_rate()));
  machine.SetAudioDrivenByHost(true);
}

void WebFrontEnd::Finish() {
  if (headless_ && screen_stale_) Present(frame_);
}

pc::Time WebFrontEnd::WallTime() {
  return static_cast<pc::Time>(std::llround((vx_page_now_ms() - start_ms_) * kUnitsPerMs));
}

void WebFrontEnd::WaitEvents(pc::Time until) {
  StopIfAsked();
  if (headless_) {
    const double now = vx_page_now_ms();
    if (now - last_turn_ms_ < kHeadlessTurnMs) return;
    if (screen_stale_) Present(frame_);
    vx_page_wait(0);
    last_turn_ms_ = vx_page_now_ms();
    StopIfAsked();
    return;
  }
  TakeEvents();
  PumpAudio();
  double ms = static_cast<double>(until - WallTime()) / kUnitsPerMs;
  // A script's commands come at their frames, so its waits keep to the retraces.
  if (machine()->WaitEndsOnInput() && frame_ >= last_script_frame_) ms = std::max(ms, kIdleSleepMs);
  vx_page_wait(std::clamp(ms, 0.0, vx_page_audio_slack_ms()));
  StopIfAsked();
  TakeEvents();
  PumpAudio();
}

void WebFrontEnd::OnRetrace(uint64_t frame, bool latest) {
  FrontEnd::OnRetrace(frame, latest);
  frame_ = frame;
  if (headless_) {
    screen_stale_ = true;
    return;
  }
  // A program busy between its waits still keeps the sound going.
  PumpAudio();
  if (latest) Present(frame);
}

void WebFrontEnd::OnVideoMode(uint8_t mode) {
  FrontEnd::OnVideoMode(mode);
  vx_page_video_mode(mode);
}

void WebFrontEnd::OnDiagnostic(std::string_view line) { vx_page_message(line.data(), static_cast<int>(line.size())); }

std::optional<bool> WebFrontEnd::ConsoleKeyAvailable() {
  if (headless_) return false;
  TakeEvents();
  return !console_keys_.empty();
}

std::optional<uint8_t> WebFrontEnd::ConsoleReadKey() {
  // Headless, the page has no keyboard: the run ends as with standard input at its end.
  if (headless_) return std::nullopt;
  TakeEvents();
  while (console_keys_.empty()) {
    machine()->SleepUntil(machine()->NextRetraceStart(), true);
    TakeEvents();
  }
  const uint8_t key = console_keys_.front();
  console_keys_.pop_front();
  return key;
}

void WebFrontEnd::TakeEvents() {
  pc::Machine& m = *machine();
  int32_t fields[4];
  char text[32];
  while (const int type = vx_page_next_event(fields, text, sizeof text))
    pending_.push_back(PageInput{type, fields[0], fields[1], text});
  bool input = false;
  while (!pending_.empty()) {
    const PageInput& e = pending_.front();
    // A key let go too soon is held down a while longer; what came after it waits behind it.
    if (e.type == kPageKey && e.a == 0 && !ReleaseDue(e.code)) break;
    switch (e.type) {
      case kPageKey:
        if (const auto usage = HidUsageForDomCode(e.code))
          if (const auto key = KeyForHidUsage(*usage))
            for (uint8_t byte : KeyBytes(*key, e.a != 0)) m.keyboard().Enqueue(byte);
        if (e.a != 0)
          key_pressed_frame_[e.code] = m.frame();
        else
          key_pressed_frame_.erase(e.code);
        break;
      case kPageMouseMove: m.mouse().MoveTo(e.a, e.b); break;
      case kPageButton:
        if (e.a >= 0 && e.a <= 2) m.mouse().SetButton(e.a, e.b != 0);
        break;
      case kPageConsoleKey: console_keys_.push_back(static_cast<uint8_t>(e.a)); break;
      default: break;
    }
    pending_.pop_front();
    input = true;
  }
  if (input) m.NotifyInput();
  // Keys held back while the program had interrupts disabled go at the next chance.
  if (m.InterruptsEnabledHere()) m.DeliverKeyboard();
}

bool WebFrontEnd::ReleaseDue(const std::string& code) {
  const auto pressed = key_pressed_frame_.find(code);
  if (pressed == key_pressed_frame_.end()) return true;
  const uint64_t frame = machine()->frame();
  return (machine()->WaitEndsOnInput() && frame > pressed->second) || frame >= pressed->second + kKeyHoldFrames;
}

void WebFrontEnd::PumpAudio() {
  pc::Machine& m = *machine();
  if (!resampler_ || !m.InterruptsEnabledHere()) return;
  const int wanted = vx_page_audio_wanted();
  if (wanted <= 0) return;
  const size_t out = static_cast<size_t>(wanted);
  const size_t in = resampler_->InputFor(out);
  card_frames_.resize(2 * in);
  left_.resize(out);
  right_.resize(out);
  m.RenderAudio(card_frames_.data(), in);
  const size_t made = resampler_->Process(card_frames_.data(), in, left_.data(), right_.data(), out);
  vx_page_audio_push(left_.data(), right_.data(), static_cast<int>(made));
}

void WebFrontEnd::Present(uint64_t frame) {
  screen_stale_ = false;
  const pc::Vga& vga = machine()->vga();
  if (!shown_.Changed(vga)) return;
  pc::ConvertScreen(vga, pixels_.data());
  for (size_t i = 0; i < pixels_.size(); ++i) {
    const uint32_t p = pixels_[i];
    rgba_[4 * i] = static_cast<uint8_t>(p >> 16);
    rgba_[4 * i + 1] = static_cast<uint8_t>(p >> 8);
    rgba_[4 * i + 2] = static_cast<uint8_t>(p);
    rgba_[4 * i + 3] = 0xFF;
  }
  vx_page_present(rgba_.data(), static_cast<int>(frame));
}

void WebFrontEnd::StopIfAsked() {
  if (vx_page_stop_requested()) throw pc::MachineStop{0, "", ""};
}

}  // namespace host
