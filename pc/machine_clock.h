// The machine's one clock: virtual time in exact units, and on it the display's retraces, the
// timer's interrupts and the sound card's frames, each at its exact moment. The card's output
// is rendered up to each timer interrupt before the interrupt runs, so what the interrupt
// changes is heard from the frame where it falls.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "pc/gf1.h"
#include "pc/pit.h"
#include "pc/time.h"

namespace pc {

// What happens on the clock, told to the machine.
class ClockEvents {
 public:
  // A vertical retrace began: frame `frame` (the first is 1). `latest` is false when the clock
  // passes a later retrace in the same step (the machine fell behind).
  virtual void OnRetrace(uint64_t frame, bool latest) = 0;
  // The timer's output fired.
  virtual void OnTimerOutput() = 0;

 protected:
  ~ClockEvents() = default;
};

class MachineClock {
 public:
  MachineClock(Pit& pit, Gf1* gf1, ClockEvents& events);
  MachineClock(const MachineClock&) = delete;
  MachineClock& operator=(const MachineClock&) = delete;

  Time now() const { return now_; }
  uint64_t frame() const { return frame_; }
  bool RetraceActive() const;
  Time NextRetraceStart() const { return next_retrace_; }
  // The next change of the retrace bit.
  Time NextRetraceEdge() const;

  // Moves time forward to `t`: every retrace on the way and, unless the host renders the sound,
  // the card's frames and the timer interrupts up to `t`. Time never goes back.
  void AdvanceTo(Time t);

  // Renders `frames` stereo frames of the card's output and runs every timer interrupt that
  // falls inside them, each after the frames before it.
  void RenderAudio(int16_t* interleaved, size_t frames);
  // A real-time host renders the sound in its sound callback; the clock then leaves it alone.
  void SetAudioDrivenByHost(bool by_host) { audio_by_host_ = by_host; }
  // Receives every frame the card outputs.
  void SetAudioSink(std::function<void(const int16_t*, size_t)> sink) { audio_sink_ = std::move(sink); }
  uint64_t audio_frames() const { return audio_frames_; }

 private:
  void RenderAudioTo(Time t);
  void RunTimerInterrupt(Time at);

  Pit& pit_;
  Gf1* gf1_;
  ClockEvents& events_;

  Time now_ = 0;
  uint64_t frame_ = 0;
  Time next_retrace_ = kRetraceUnits;

  bool audio_by_host_ = false;
  uint64_t audio_frames_ = 0;
  Time next_timer_tick_;
  std::vector<int16_t> audio_scratch_;
  std::function<void(const int16_t*, size_t)> audio_sink_;
};

}  // namespace pc
