// The web page's front end: the screen on the page's canvas, keys, mouse and touch from the
// page and sound through Web Audio, the machine on the page's clock; or, headless, virtual
// time as on the command line, with the browser given a turn now and then.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/audio_resampler.h"
#include "host/front_end.h"
#include "host/shown_screen.h"

namespace host {

class WebFrontEnd : public FrontEnd {
 public:
  WebFrontEnd(HostConsole& console, std::vector<ScriptCommand> script, std::optional<uint64_t> max_frames,
              bool headless);

  void Start(pc::Machine& machine) override;
  void Finish() override;
  bool RealTime() const override { return !headless_; }
  pc::Time WallTime() override;
  void WaitEvents(pc::Time until) override;
  void OnRetrace(uint64_t frame, bool latest) override;
  void OnVideoMode(uint8_t mode) override;
  void OnDiagnostic(std::string_view line) override;
  std::optional<bool> ConsoleKeyAvailable() override;
  std::optional<uint8_t> ConsoleReadKey() override;

 private:
  // The page's input since the last call, handed to the machine.
  void TakeEvents();
  // Renders the card's output that the page's sound queue wants now (running the timer
  // interrupts that fall in it), when the program may be interrupted here.
  void PumpAudio();
  // Whether the release of a key may reach the machine now.
  bool ReleaseDue(const std::string& code);
  void Present(uint64_t frame);
  // Ends the run when the page asks for it.
  void StopIfAsked();

  bool headless_;
  uint64_t last_script_frame_;
  double start_ms_ = 0;
  double last_turn_ms_ = 0;
  uint64_t frame_ = 0;
  bool screen_stale_ = false;  // headless: the screen changed since the page last saw it
  std::optional<AudioResampler> resampler_;
  std::vector<int16_t> card_frames_;
  std::vector<float> left_, right_;
  std::vector<uint32_t> pixels_;
  std::vector<uint8_t> rgba_;
  ShownScreen shown_;
  std::deque<uint8_t> console_keys_;
  // The page's input taken but not yet handed to the machine.
  struct PageInput {
    int type;
    int a;
    int b;
    std::string code;
  };
  std::deque<PageInput> pending_;
  std::map<std::string, uint64_t> key_pressed_frame_;  // keys down, by code: the frame they went down
};

}  // namespace host
