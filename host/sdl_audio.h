// The host's sound device: pulls the card's output from the machine in the device's callback,
// which also runs the timer interrupt at the frames where it falls. Without a usable device it
// runs SDL's silent "dummy" driver, so the timer still keeps real time. SDL_AUDIODRIVER, where
// set, names the only driver to try.
#pragma once
#include <cstdint>
#include <string>

#include "pc/machine.h"

namespace host {

class HostAudio {
 public:
  HostAudio() = default;
  ~HostAudio() { Stop(); }
  HostAudio(const HostAudio&) = delete;
  HostAudio& operator=(const HostAudio&) = delete;

  // True when a device (real or silent) runs; the machine's sound is then driven by it.
  bool Start(pc::Machine& machine);
  // Stops the callbacks for good; the machine may go after this returns.
  void Stop();
  bool silent() const { return silent_; }
  // Silent because SDL_AUDIODRIVER asked for the "dummy" driver.
  bool silence_asked() const { return silence_asked_; }

  static constexpr int kFramesPerCallback = 1024;  // 23 ms at 44100 Hz

 private:
  static void Callback(void* self, uint8_t* stream, int bytes);
  bool Open();

  uint32_t device_ = 0;
  bool silent_ = false;
  bool silence_asked_ = false;
  pc::Machine* machine_ = nullptr;
};

}  // namespace host
