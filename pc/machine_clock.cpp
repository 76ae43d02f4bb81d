// The machine's one clock.
#include "pc/machine_clock.h"

#include <algorithm>
#include <cstring>

namespace pc {

// The first timer interrupt falls one full period after time 0, so with the default divisor of
// 65536 it falls at 65536 timer clocks.
MachineClock::MachineClock(Pit& pit, Gf1* gf1, ClockEvents& events)
    : pit_(pit), gf1_(gf1), events_(events), next_timer_tick_(pit.period()) {}

bool MachineClock::RetraceActive() const {
  // The bit stays off before the first retrace at kRetraceUnits. After that it is on for the first
  // kRetraceActiveUnits of each retrace period.
  return now_ >= kRetraceUnits && (now_ % kRetraceUnits) < kRetraceActiveUnits;
}

Time MachineClock::NextRetraceEdge() const {
  // While the bit is on, its next edge is the end of the current retrace: the start of this period
  // plus the active length.
  if (RetraceActive()) return (now_ / kRetraceUnits) * kRetraceUnits + kRetraceActiveUnits;
  return next_retrace_;
}

void MachineClock::AdvanceTo(Time t) {
  // Audio and timer interrupts are brought up to each retrace before OnRetrace runs. Only the last
  // retrace at or before t is reported as latest.
  while (next_retrace_ <= t) {
    if (!audio_by_host_) RenderAudioTo(next_retrace_);
    now_ = next_retrace_;
    ++frame_;
    next_retrace_ += kRetraceUnits;
    events_.OnRetrace(frame_, next_retrace_ > t);
  }
  if (!audio_by_host_) RenderAudioTo(t);
  // An earlier t leaves now_ where it is, so time never goes back.
  if (t > now_) now_ = t;
}

void MachineClock::RenderAudioTo(Time t) {
  // Rounds up to the frames that cover t: with t at 2.5 frames of time, the target is 3.
  const uint64_t target = static_cast<uint64_t>((t + kAudioFrameUnits - 1) / kAudioFrameUnits);
  if (target > audio_frames_) {
    const size_t n = static_cast<size_t>(target - audio_frames_);
    audio_scratch_.resize(2 * n);
    RenderAudio(audio_scratch_.data(), n);
  }
  // A count written since the last render restarts from the sound's position, not from now_.
  if (pit_.TakeReprogrammed()) next_timer_tick_ = static_cast<Time>(audio_frames_) * kAudioFrameUnits + pit_.period();
  while (next_timer_tick_ <= t) RunTimerInterrupt(next_timer_tick_);
}

void MachineClock::RenderAudio(int16_t* out, size_t frames) {
  size_t done = 0;
  for (;;) {
    const Time frame_start = static_cast<Time>(audio_frames_) * kAudioFrameUnits;
    // A count written outside the handler restarts the timer from where the sound is now.
    if (pit_.TakeReprogrammed()) next_timer_tick_ = frame_start + pit_.period();
    // Each tick at or before this frame's start runs before the frame is rendered. The loop
    // repeats so that several due ticks all run.
    if (next_timer_tick_ <= frame_start) {
      RunTimerInterrupt(next_timer_tick_);
      continue;
    }
    if (done == frames) break;
    // The number of frames until the first frame that starts at or after the tick. A tick 2.5
    // frames ahead gives 3, and after those 3 frames the tick runs. It is at least 1, so each pass
    // makes progress.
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

void MachineClock::RunTimerInterrupt(Time at) {
  events_.OnTimerOutput();
  // Clearing the flag here keeps a count written by the handler from being restarted again from
  // the next frame's start.
  pit_.TakeReprogrammed();  // a new count set by the handler restarts from this tick
  next_timer_tick_ = at + pit_.period();
}

}  // namespace pc
