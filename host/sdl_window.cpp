// The window front end.
#include <SDL.h>

#include <algorithm>
#include <bitset>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/key_codes.h"
#include "host/numbered_snapshot.h"
#include "host/options.h"
#include "host/sdl_audio.h"
#include "host/shown_screen.h"
#include "host/window.h"
#include "host/window_layout.h"
#include "pc/screen.h"

namespace host {

namespace {

constexpr const char* kNoDisplay = "vornelux: no display found (use --headless to run without a window)";
constexpr const char* kTitle = "Vornelux #4";
constexpr const char* kCapturedTitle = "Vornelux #4 (mouse captured: Ctrl+F10 lets it go)";

// Keys the window keeps for itself; the program sees neither their press nor their release.
enum class HostKey { kNone, kFullScreen, kSnapshot, kCapture };

// Either side's Ctrl or Alt counts, since KMOD_CTRL and KMOD_ALT cover left and right. Extra
// modifiers do not stop a match, so Ctrl+Shift+F5 is still a snapshot.
HostKey HostKeyOf(const SDL_Keysym& key) {
  const bool alt = (key.mod & KMOD_ALT) != 0;
  const bool ctrl = (key.mod & KMOD_CTRL) != 0;
  if (alt && (key.scancode == SDL_SCANCODE_RETURN || key.scancode == SDL_SCANCODE_KP_ENTER))
    return HostKey::kFullScreen;
  if (ctrl && key.scancode == SDL_SCANCODE_F5) return HostKey::kSnapshot;
  if (ctrl && key.scancode == SDL_SCANCODE_F10) return HostKey::kCapture;
  return HostKey::kNone;
}

class WindowFrontEnd : public FrontEnd {
 public:
  // Takes parts by reference and moves its script out; MakeWindowFrontEnd hands over its own copy.
  // pixels_ holds one 32-bit pixel per screen pixel, kWidth x kHeight.
  WindowFrontEnd(FrontEndParts& parts)
      : FrontEnd(parts.console, parts.err, std::move(parts.script), parts.options.max_frames),
        scale_(parts.options.scale),
        scale_given_(parts.options.scale_given),
        fullscreen_(parts.options.fullscreen),
        aspect_(parts.options.aspect),
        pixels_(static_cast<size_t>(pc::Vga::kWidth) * pc::Vga::kHeight) {}
  // Finish can run twice, from Init and here: CloseWindow nulls what it destroys, and sdl_ keeps
  // SDL_Quit to one call.
  ~WindowFrontEnd() override { Finish(); }

  void Start(pc::Machine& machine) override {
    FrontEnd::Start(machine);
    // Restarted here, so WallTime counts from the run's start and not from construction.
    start_ = std::chrono::steady_clock::now();
    const bool started = audio_.Start(machine);
    // A device that opened but stays silent is reported too, unless silence was asked for.
    if (!started || (audio_.silent() && !audio_.silence_asked()))
      OnDiagnostic("vornelux: no sound device found; the music is silent");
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
    // Whole seconds are split off so that rest * 277'554'375 stays below about 2.8e17; multiplying
    // the whole count would leave int64's range after about 33 seconds. For example, rest =
    // 1'000'000 ns gives 277'554'375 units.
    const int64_t seconds = count / 1'000'000'000;
    const int64_t rest = count % 1'000'000'000;
    // 277.554375 units a nanosecond, exactly.
    return seconds * pc::kUnitsPerSecond + rest * 277'554'375 / 1'000'000;
  }

  void WaitEvents(pc::Time until) override {
    const pc::Time left = until - WallTime();
    const pc::Time units_per_ms = pc::kUnitsPerSecond / 1000;
    // Rounds up to whole milliseconds so the wait never ends before until: 1.2 ms left waits 2 ms.
    // A deadline already passed gives 0, which only polls.
    const int ms = left <= 0 ? 0 : static_cast<int>((left + units_per_ms - 1) / units_per_ms);
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, ms)) {
      Handle(event);
      // Once one event ends the wait, everything else queued is handled at once.
      PumpEvents();
    }
  }

  void OnRetrace(uint64_t frame, bool latest) override {
    FrontEnd::OnRetrace(frame, latest);
    // Events are taken at every retrace, so input still arrives while the program runs without
    // waiting. Only the latest frame is drawn, and only once a window exists.
    PumpEvents();
    if (latest && window_) Present();
  }

  void OnVideoMode(uint8_t mode) override {
    FrontEnd::OnVideoMode(mode);
    // The window opens on the first mode set to 0x0E; later mode sets keep it.
    if (mode == 0x0E && !window_) OpenWindow();
  }

  bool Init(std::string& error) {
    const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
    // With no driver named and neither an X11 nor a Wayland display set, fails before starting
    // SDL.
    if (!chosen && !SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY")) {
      error = kNoDisplay;
      return false;
    }
    // Set before SDL_Init so that SDL installs no handlers for SIGINT and SIGTERM and leaves them
    // to the program.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || SDL_GetNumVideoDisplays() < 1) {
      // Undoes a partial start; sdl_ is still false, so Finish does not quit again.
      SDL_Quit();
      error = kNoDisplay;
      return false;
    }
    sdl_ = true;
    // Drivers that draw nowhere count as no display, unless asked for by name.
    const std::string driver = SDL_GetCurrentVideoDriver();
    if ((driver == "offscreen" || driver == "dummy") && !chosen) {
      // Finish quits SDL and clears sdl_, so the destructor's Finish has no SDL left to quit.
      Finish();
      error = kNoDisplay;
      return false;
    }
    return true;
  }

 private:
  // With aspect_ the rows are stretched to 480 on display; the texture keeps kHeight rows either
  // way.
  int ShownHeight() const { return aspect_ ? 480 : pc::Vga::kHeight; }

  void OpenWindow() {
    // Nearest-neighbour scaling keeps pixels sharp; SDL reads this hint when a texture is made, so
    // it comes before SDL_CreateTexture.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    // Comes before the window is made, since it can lower scale_, which sets the window's size.
    FitScaleToDesktop();
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    if (fullscreen_) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, pc::Vga::kWidth * scale_,
                               ShownHeight() * scale_, flags);
    if (!window_) Fail("cannot open a window");
    SDL_SetWindowMinimumSize(window_, pc::Vga::kWidth / 2, ShownHeight() / 2);
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) Fail("cannot draw in the window");
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, pc::Vga::kWidth,
                                 pc::Vga::kHeight);
    if (!texture_) Fail("cannot draw in the window");
    // The program draws its own pointer where the desktop's would be.
    SDL_ShowCursor(SDL_DISABLE);
    // Capture, layout and a forced draw follow creation, so the window shows the screen at once.
    ApplyCapture();
    Layout();
    Present(true);
  }

  // A window larger than the desktop would be cut off: the largest scale that fits instead.
  void FitScaleToDesktop() {
    SDL_Rect usable;
    // If the desktop's bounds cannot be read, the scale stays as asked.
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return;
    const int fits = ScaleThatFits(scale_, usable.w, usable.h, ShownHeight());
    // Only a scale the user gave gets a message; a default that does not fit is lowered silently.
    if (fits < scale_ && scale_given_)
      OnDiagnostic("vornelux: --scale " + std::to_string(scale_) + " does not fit the desktop (" +
                   std::to_string(usable.w) + "x" + std::to_string(usable.h) + "); using --scale " +
                   std::to_string(fits));
    scale_ = fits;
  }

  // Captured, the mouse moves the pointer by its motion and stays in the window (relative
  // mode); free, the pointer is wherever the desktop's pointer is over the window.
  void ApplyCapture() {
    if (!window_) return;
    const bool focused = (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
    // Relative mode only while focused, so an unfocused window never holds the desktop pointer;
    // the title still says captured.
    SDL_SetRelativeMouseMode(captured_ && focused ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowTitle(window_, captured_ ? kCapturedTitle : kTitle);
  }

  void ToggleCapture() {
    captured_ = !captured_;
    ApplyCapture();
    if (captured_) return;
    // Let go over the program's pointer, so that it does not jump.
    double out_x = 0, out_y = 0;
    // PointOfPixel gives output pixels, scaled to window points for the warp: with 2560 output
    // pixels across a 1280-point window, output pixel 1000 becomes point 500.
    PointOfPixel(target_, machine()->mouse().x(), machine()->mouse().y(), out_x, out_y);
    SDL_WarpMouseInWindow(window_, static_cast<int>(out_x * points_per_pixel_x_),
                          static_cast<int>(out_y * points_per_pixel_y_));
  }

  void ToggleFullScreen() {
    fullscreen_ = !fullscreen_;
    SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  }

  void Snapshot() {
    std::error_code ec;
    const std::filesystem::path here = std::filesystem::current_path(ec);
    // If the working directory cannot be read, the snapshot goes to "." instead.
    const NumberedSnapshot shot = WriteNumberedSnapshot(machine()->vga(), ec ? "." : here);
    if (shot.error.empty())
      OnDiagnostic("vornelux: snapshot " + shot.name);
    else
      OutputFailed("vornelux: snapshot: " + shot.error);
  }

  // True when the key was the window's own.
  bool HandleHostKey(const SDL_KeyboardEvent& key) {
    // The modulo keeps any scancode inside the bitset.
    const size_t code = static_cast<size_t>(key.keysym.scancode) % kScancodes;
    if (key.type == SDL_KEYUP) {
      // A release is the window's when its press was. The bit is keyed by scancode alone, so the
      // release is swallowed even if Ctrl or Alt was let go first.
      const bool own = swallowed_[code];
      swallowed_[code] = false;
      return own;
    }
    if (swallowed_[code]) return true;  // a repeat
    const HostKey host_key = HostKeyOf(key.keysym);
    if (host_key == HostKey::kNone) return false;
    // Marked before the action, so this key's repeats and its release never reach the program.
    swallowed_[code] = true;
    switch (host_key) {
      case HostKey::kFullScreen: ToggleFullScreen(); break;
      case HostKey::kSnapshot: Snapshot(); break;
      case HostKey::kCapture: ToggleCapture(); break;
      case HostKey::kNone: break;
    }
    return true;
  }

  // Without a window to draw in the run cannot go on: it ends as a failure, with the reason.
  [[noreturn]] void Fail(const char* what) {
    // SDL_GetError gives SDL's own reason for the failed call.
    OnDiagnostic(std::string("vornelux: ") + what + ": " + SDL_GetError());
    CloseWindow();
    throw pc::MachineStop{kExitNoDisplay, "", ""};
  }

  void CloseWindow() {
    // The texture belongs to the renderer and the renderer to the window, so they go in that
    // order.
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) {
      // Relative mode ends first, so the desktop pointer is not left hidden and held.
      SDL_SetRelativeMouseMode(SDL_FALSE);
      SDL_DestroyWindow(window_);
    }
    // Nulled so that a second call does nothing and the window_ checks elsewhere see no window.
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
  }

  void Layout() {
    int out_w = 0, out_h = 0, win_w = 0, win_h = 0;
    // The renderer's output size is in pixels, the window's in points; on a dense display the
    // first is larger.
    SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
    SDL_GetWindowSize(window_, &win_w, &win_h);
    const PictureRect picture = FitPicture(out_w, out_h, ShownHeight());
    target_ = picture;
    // Mouse positions come in window points, which differ from output pixels on dense displays.
    points_per_pixel_x_ = out_w > 0 ? static_cast<double>(win_w) / out_w : 1.0;
    points_per_pixel_y_ = out_h > 0 ? static_cast<double>(win_h) / out_h : 1.0;
    // Window points per screen pixel, for captured motion: a picture 2 * kWidth output pixels wide
    // at one point per pixel gives 2, so a 10-point move moves the pointer 5 pixels. The y factor
    // divides by kHeight, since any 480-row stretch is already in picture.h.
    mouse_scale_x_ = picture.w * points_per_pixel_x_ / pc::Vga::kWidth;
    mouse_scale_y_ = picture.h * points_per_pixel_y_ / pc::Vga::kHeight;
  }

  // The screen pixel under a window point: the point's centre, in output pixels.
  ScreenPixel PixelAt(int x, int y) const {
    // Points become output pixels by dividing by points_per_pixel; the +0.5 takes the point's
    // centre.
    return ScreenPixelAt(target_, (x + 0.5) / points_per_pixel_x_, (y + 0.5) / points_per_pixel_y_);
  }

  // An unchanged screen is not converted or drawn again.
  void Present(bool always = false) {
    const pc::Vga& vga = machine()->vga();
    // Changed runs even when always is set, so the saved state still matches what is drawn.
    if (!shown_.Changed(vga) && !always) return;
    pc::ConvertScreen(vga, pixels_.data());
    // The pitch is kWidth * 4 bytes: one 32-bit RGB888 pixel per screen pixel.
    SDL_UpdateTexture(texture_, nullptr, pixels_.data(), pc::Vga::kWidth * 4);
    // Cleared to black first, which fills the bars around target_ when the window's shape differs
    // from the picture's.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const SDL_Rect target{target_.x, target_.y, target_.w, target_.h};
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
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
          case SDL_WINDOWEVENT_FOCUS_GAINED: ApplyCapture(); break;
          // Losing focus frees the desktop pointer but keeps captured_, so gaining focus again
          // restores relative mode.
          case SDL_WINDOWEVENT_FOCUS_LOST: SDL_SetRelativeMouseMode(SDL_FALSE); break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_EXPOSED:
            // The layout is recomputed and the screen redrawn even if unchanged, since a resized
            // or exposed window's contents may be gone.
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
        // Host keys come first, so a swallowed key's press, repeats and release never reach the
        // keyboard queue.
        if (HandleHostKey(event.key)) break;
        // SDL scancodes follow USB HID usage numbers, so the scancode is looked up as a usage;
        // keys without one are dropped.
        const auto key = KeyForHidUsage(static_cast<int>(event.key.keysym.scancode));
        if (!key) break;
        // A typematic repeat sends the make code again, as the keyboard does.
        for (uint8_t byte : KeyBytes(*key, event.type == SDL_KEYDOWN)) m.keyboard().Enqueue(byte);
        m.NotifyInput();
        m.DeliverKeyboard();
        break;
      }
      case SDL_MOUSEMOTION:
        if (!window_) break;
        // Captured, the relative delta is divided by mouse_scale to give screen pixels; free, the
        // absolute point goes through PixelAt.
        if (captured_) {
          // Relative deltas also come where the host refuses relative mode.
          m.mouse().MoveBy(event.motion.xrel / mouse_scale_x_, event.motion.yrel / mouse_scale_y_);
        } else {
          const ScreenPixel p = PixelAt(event.motion.x, event.motion.y);
          m.mouse().MoveTo(p.x, p.y);
        }
        m.NotifyInput();
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        // Only left, right and middle map to buttons 0, 1 and 2; other buttons, and any click
        // before the window exists, are ignored.
        int button = -1;
        if (event.button.button == SDL_BUTTON_LEFT) button = 0;
        if (event.button.button == SDL_BUTTON_RIGHT) button = 1;
        if (event.button.button == SDL_BUTTON_MIDDLE) button = 2;
        if (button < 0 || !window_) break;
        // A tap on a touch screen or a tablet may come without a move before it.
        if (!captured_) {
          const ScreenPixel p = PixelAt(event.button.x, event.button.y);
          m.mouse().MoveTo(p.x, p.y);
        }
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
  bool scale_given_;
  bool fullscreen_;
  // What the user asked for; relative mode itself also needs focus.
  bool captured_ = false;
  bool aspect_;
  bool sdl_ = false;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  HostAudio audio_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  // The picture's rectangle in output pixels; the unscaled screen until Layout runs.
  PictureRect target_{0, 0, pc::Vga::kWidth, pc::Vga::kHeight};
  double points_per_pixel_x_ = 1;
  double points_per_pixel_y_ = 1;
  double mouse_scale_x_ = 1;
  double mouse_scale_y_ = 1;
  static constexpr size_t kScancodes = SDL_NUM_SCANCODES;
  // Scancodes whose press went to the window, so that their repeats and release are swallowed too.
  std::bitset<kScancodes> swallowed_;
  std::vector<uint32_t> pixels_;
  ShownScreen shown_;
};

}  // namespace

// When Init fails, null is returned with error set, and destroying the front end runs Finish again
// with no SDL left to quit.
std::unique_ptr<FrontEnd> MakeWindowFrontEnd(FrontEndParts parts, std::string& error) {
  auto front_end = std::make_unique<WindowFrontEnd>(parts);
  if (!front_end->Init(error)) return nullptr;
  return front_end;
}

}  // namespace host
