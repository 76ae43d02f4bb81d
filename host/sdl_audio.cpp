// The host's sound device.
#include "host/sdl_audio.h"

#include <SDL.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace host {

void HostAudio::Callback(void* self, uint8_t* stream, int bytes) {
  auto* audio = static_cast<HostAudio*>(self);
  try {
    audio->machine_->RenderAudio(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(bytes) / 4);
  } catch (...) {
    // Nothing may unwind into the sound thread's C code; this block stays silent.
    std::memset(stream, 0, static_cast<size_t>(bytes));
  }
}

bool HostAudio::Open() {
  SDL_AudioSpec want;
  SDL_zero(want);
  want.freq = static_cast<int>(pc::kAudioRateHz);
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = kFramesPerCallback;
  want.callback = &HostAudio::Callback;
  want.userdata = this;
  SDL_AudioSpec have;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  return device_ != 0;
}

bool HostAudio::Start(pc::Machine& machine) {
  machine_ = &machine;
  bool opened = false;
  // A driver named in SDL_AUDIODRIVER is the user's choice, and the only one tried, as SDL
  // does itself; the silent "dummy" counts as a choice too.
  if (const char* chosen = SDL_getenv("SDL_AUDIODRIVER"); chosen && *chosen) {
    if (SDL_AudioInit(chosen) == 0) {
      opened = Open();
      if (!opened) SDL_AudioQuit();
    }
    silence_asked_ = std::string(chosen) == "dummy";
    silent_ = opened && silence_asked_;
  } else {
    // SDL's own order, without the drivers that write files or make no sound; ALSA and sndio
    // only where the host has sound devices, since they report their failure loudly on
    // standard error.
    std::error_code ec;
    const bool sound_devices = std::filesystem::exists("/dev/snd", ec);
    for (int i = 0; i < SDL_GetNumAudioDrivers() && !opened; ++i) {
      const std::string name = SDL_GetAudioDriver(i);
      if (name == "dummy" || name == "disk" || ((name == "alsa" || name == "sndio") && !sound_devices)) continue;
      if (SDL_AudioInit(name.c_str()) != 0) continue;
      opened = Open();
      if (!opened) SDL_AudioQuit();
    }
  }
  if (!opened && SDL_AudioInit("dummy") == 0) {
    silent_ = true;
    opened = Open();
    if (!opened) SDL_AudioQuit();
  }
  if (!opened) return false;
  machine.SetAudioDrivenByHost(true);
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void HostAudio::Stop() {
  if (device_) {
    SDL_CloseAudioDevice(device_);  // waits for a running callback to end
    device_ = 0;
    SDL_AudioQuit();
  }
}

}  // namespace host
