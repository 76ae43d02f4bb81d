// The front ends' shared work.
#include "host/front_end.h"

#include <string>

#include "host/options.h"
#include "host/snapshot.h"

namespace host {

// ApplyScript walks the script forward and stops at the first command of a later frame. Commands
// must therefore come in frame order to run at their own frame.
FrontEnd::FrontEnd(HostConsole& console, std::FILE* err, std::vector<ScriptCommand> script,
                   std::optional<uint64_t> max_frames)
    : console_(console), err_(err), script_(std::move(script)), max_frames_(max_frames) {}

void FrontEnd::OnRetrace(uint64_t frame, bool) {
  // Frame N itself still runs. The stop is thrown at the retrace that reports frame N+1, so
  // --max-frames 100 stops when frame is 101.
  if (max_frames_ && frame > *max_frames_)
    throw pc::MachineStop{kExitMaxFrames, "",
                          "vornelux: stopped after frame " + std::to_string(*max_frames_) + " (--max-frames)"};
  ApplyScript(frame);
}

void FrontEnd::ApplyScript(uint64_t frame) {
  // Until Start has given a machine there is nothing to feed, and the script position stays where
  // it is.
  if (!machine_) return;
  bool input = false;
  bool keys = false;
  // Every command due by this frame is applied in one pass, including any from earlier frames.
  // next_command_ keeps the position across calls, so each command runs exactly once.
  for (; next_command_ < script_.size() && script_[next_command_].frame <= frame; ++next_command_) {
    const ScriptCommand& command = script_[next_command_];
    if (const auto* key = std::get_if<ScriptKey>(&command.action)) {
      // A key becomes its whole set-1 byte sequence, prefixes included, and the bytes are queued
      // in order.
      for (uint8_t byte : KeyBytes(key->key, key->down)) machine_->keyboard().Enqueue(byte);
      input = keys = true;
    } else if (const auto* mouse = std::get_if<ScriptMouse>(&command.action)) {
      machine_->mouse().MoveTo(mouse->x, mouse->y);
      input = true;
    } else if (const auto* button = std::get_if<ScriptButton>(&command.action)) {
      machine_->mouse().SetButton(button->button, button->down);
      input = true;
    } else if (const auto* snapshot = std::get_if<ScriptSnapshot>(&command.action)) {
      const std::string what = WriteSnapshot(machine_->vga(), snapshot->file);
      // A failed snapshot does not stop the run; OutputFailed reports it and marks the run to end
      // as a failure.
      if (!what.empty()) OutputFailed("vornelux: snapshot " + snapshot->file + ": " + what);
    }
  }
  // The machine is notified once per retrace, after all of that frame's commands, not once per
  // command.
  if (input) machine_->NotifyInput();
  // Keyboard delivery runs only when a key was queued, so a frame with only mouse commands skips
  // it.
  if (keys) machine_->DeliverKeyboard();
}

void FrontEnd::OnVideoMode(uint8_t) { console_.EndOpenLine(); }

void FrontEnd::OnConsoleText(std::string_view text) { console_.Write(text); }

void FrontEnd::OnDiagnostic(std::string_view line) {
  // Each line is flushed at once so it reaches err_ whole and in order, even when that stream is
  // buffered.
  std::fwrite(line.data(), 1, line.size(), err_);
  std::fputc('\n', err_);
  std::fflush(err_);
}

void FrontEnd::OutputFailed(std::string_view line) {
  output_failed_ = true;
  OnDiagnostic(line);
}

std::optional<bool> FrontEnd::ConsoleKeyAvailable() { return console_.KeyAvailable(); }

std::optional<uint8_t> FrontEnd::ConsoleReadKey() { return console_.ReadKey(); }

}  // namespace host
