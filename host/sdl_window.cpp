// The window front end.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "host/key_codes.h"
#include "host/sdl_audio.h"
#include "host/shown_screen.h"
#include "host/window.h"
#include "pc/screen.h"

namespace host {

namespace {

constexpr const char* kNoDisplay = "vornelux: no display found (use --headless to run without a window)";

class WindowFrontEnd : public FrontEnd {
 public:
  WindowFrontEnd(FrontEndParts& parts)
      : FrontEnd(parts.console, parts.err, std::move(parts.script), parts.options.max_frames),
        scale_(parts.options.scale),
        fullscreen_(parts.options.fullscreen),
        aspect_(parts.options.aspect),
        pixels_(static_cast<size_t>(pc::Vga::kWidth) * pc::Vga::kHeight) {}
  ~WindowFrontEnd() override { Finish(); }

  void Start(pc::Machine& machine) override {
    FrontEnd::Start(machine);
    start_ = std::chrono::steady_clock::now();
    audio_.Start(machine);
  }

  void Finish() override {
    audio_.Stop();
    CloseWindow();
    if (sdl_) {
      SDL_Quit();
      sdl_ = false;
    }
  }

  bool RealTime() const override { return true; }

  pc::Time WallTime() override {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start_);
    const int64_t count = ns.count();
    const int64_t seconds = count / 1'000'000'000;
    const int64_t rest = count % 1'000'000'000;
    // 277.554375 units a nanosecond, exactly.
    return seconds * pc::kUnitsPerSecond + rest * 277'554'375 / 1'000'000;
  }

  void WaitEvents(pc::Time until) override {
    const pc::Time left = until - WallTime();
    const pc::Time units_per_ms = pc::kUnitsPerSecond / 1000;
    const int ms = left <= 0 ? 0 : static_cast<int>((left + units_per_ms - 1) / units_per_ms);
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, ms)) {
      Handle(event);
      PumpEvents();
    }
  }

  void OnRetrace(uint64_t frame, bool latest) override {
    FrontEnd::OnRetrace(frame, latest);
    PumpEvents();
    if (latest && window_) Present();
  }

  void OnVideoMode(uint8_t mode) override {
    FrontEnd::OnVideoMode(mode);
    if (mode == 0x0E && !window_) OpenWindow();
  }

  bool Init(std::string& error) {
    const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
    if (!chosen && !SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY")) {
      error = kNoDisplay;
      return false;
    }
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || SDL_GetNumVideoDisplays() < 1) {
      SDL_Quit();
      error = kNoDisplay;
      return false;
    }
    sdl_ = true;
    // Drivers that draw nowhere count as no display, unless asked for by name.
    const std::string driver = SDL_GetCurrentVideoDriver();
    if ((driver == "offscreen" || driver == "dummy") && !chosen) {
      Finish();
      error = kNoDisplay;
      return false;
    }
    return true;
  }

 private:
  int ShownHeight() const { return aspect_ ? 480 : pc::Vga::kHeight; }

  void OpenWindow() {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    if (fullscreen_) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow("Vornelux #4", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, pc::Vga::kWidth * scale_,
                               ShownHeight() * scale_, flags);
    if (!window_) Fail("cannot open a window");
    SDL_SetWindowMinimumSize(window_, pc::Vga::kWidth / 2, ShownHeight() / 2);
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) Fail("cannot draw in the window");
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, pc::Vga::kWidth,
                                 pc::Vga::kHeight);
    if (!texture_) Fail("cannot draw in the window");
    SDL_ShowCursor(SDL_DISABLE);
    SDL_SetRelativeMouseMode(SDL_TRUE);
    Layout();
    Present(true);
  }

  // Without a window to draw in the run cannot go on: it ends as a failure, with the reason.
  [[noreturn]] void Fail(const char* what) {
    OnDiagnostic(std::string("vornelux: ") + what + ": " + SDL_GetError());
    CloseWindow();
    throw pc::MachineStop{1, "", ""};
  }

  void CloseWindow() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) {
      SDL_SetRelativeMouseMode(SDL_FALSE);
      SDL_DestroyWindow(window_);
    }
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
  }

  // Whole multiples of the screen where they fit, else the largest picture that keeps its shape.
  void Layout() {
    int out_w = 0, out_h = 0, win_w = 0, win_h = 0;
    SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
    SDL_GetWindowSize(window_, &win_w, &win_h);
    const int h = ShownHeight();
    const int whole = std::min(out_w / pc::Vga::kWidth, out_h / h);
    int w_px, h_px;
    if (whole >= 1) {
      w_px = pc::Vga::kWidth * whole;
      h_px = h * whole;
    } else {
      const double f = std::min(static_cast<double>(out_w) / pc::Vga::kWidth, static_cast<double>(out_h) / h);
      w_px = std::max(1, static_cast<int>(pc::Vga::kWidth * f));
      h_px = std::max(1, static_cast<int>(h * f));
    }
    target_ = SDL_Rect{(out_w - w_px) / 2, (out_h - h_px) / 2, w_px, h_px};
    // Mouse motion comes in window points, which differ from output pixels on dense displays.
    const double points_per_pixel_x = out_w > 0 ? static_cast<double>(win_w) / out_w : 1.0;
    const double points_per_pixel_y = out_h > 0 ? static_cast<double>(win_h) / out_h : 1.0;
    mouse_scale_x_ = w_px * points_per_pixel_x / pc::Vga::kWidth;
    mouse_scale_y_ = h_px * points_per_pixel_y / pc::Vga::kHeight;
  }

  // An unchanged screen is not converted or drawn again.
  void Present(bool always = false) {
    const pc::Vga& vga = machine()->vga();
    if (!shown_.Changed(vga) && !always) return;
    pc::ConvertScreen(vga, pixels_.data());
    SDL_UpdateTexture(texture_, nullptr, pixels_.data(), pc::Vga::kWidth * 4);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &target_);
    SDL_RenderPresent(renderer_);
  }

  void PumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) Handle(event);
  }

  void Handle(const SDL_Event& event) {
    pc::Machine& m = *machine();
    switch (event.type) {
      case SDL_QUIT: SwitchOff(); break;
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE: SwitchOff(); break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            if (window_) SDL_SetRelativeMouseMode(SDL_TRUE);
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST: SDL_SetRelativeMouseMode(SDL_FALSE); break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_EXPOSED:
            if (window_) {
              Layout();
              Present(true);
            }
            break;
          default: break;
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const auto key = KeyForHidUsage(static_cast<int>(event.key.keysym.scancode));
        if (!key) break;
        // A typematic repeat sends the make code again, as the keyboard does.
        for (uint8_t byte : KeyBytes(*key, event.type == SDL_KEYDOWN)) m.keyboard().Enqueue(byte);
        m.NotifyInput();
        m.DeliverKeyboard();
        break;
      }
      case SDL_MOUSEMOTION:
        // Relative deltas also come where the host refuses relative mode.
        if (!window_) break;
        m.mouse().MoveBy(event.motion.xrel / mouse_scale_x_, event.motion.yrel / mouse_scale_y_);
        m.NotifyInput();
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        int button = -1;
        if (event.button.button == SDL_BUTTON_LEFT) button = 0;
        if (event.button.button == SDL_BUTTON_RIGHT) button = 1;
        if (event.button.button == SDL_BUTTON_MIDDLE) button = 2;
        if (button < 0 || !window_) break;
        m.mouse().SetButton(button, event.type == SDL_MOUSEBUTTONDOWN);
        m.NotifyInput();
        break;
      }
      default: break;
    }
  }

  // Closing the window switches the machine off.
  [[noreturn]] void SwitchOff() { throw pc::MachineStop{0, "", ""}; }

  int scale_;
  bool fullscreen_;
  bool aspect_;
  bool sdl_ = false;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  HostAudio audio_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Rect target_{0, 0, pc::Vga::kWidth, pc::Vga::kHeight};
  double mouse_scale_x_ = 1;
  double mouse_scale_y_ = 1;
  std::vector<uint32_t> pixels_;
  ShownScreen shown_;
};

}  // namespace

std::unique_ptr<FrontEnd> MakeWindowFrontEnd(FrontEndParts parts, std::string& error) {
  auto front_end = std::make_unique<WindowFrontEnd>(parts);
  if (!front_end->Init(error)) return nullptr;
  return front_end;
}

}  // namespace host
