// What the C++ side of the web page calls in the page's script (page.js, through the global
// `vxPage`): the console, the canvas, pictures, input events, the clock, waiting and sound.
#pragma once
#include <cstdint>

extern "C" {

// Console text and the host's own lines (standard error on the command line), as bytes.
void vx_page_console(const char* bytes, int size);
void vx_page_message(const char* bytes, int size);

// The screen (640 x 400 RGBA) at a retrace, and the adapter's mode after a mode set.
void vx_page_present(const uint8_t* rgba, int frame);
void vx_page_video_mode(int mode);
// A script's snapshot: `rgba` holds width x height pixels; the page keeps it as a PNG.
void vx_page_snapshot(const char* name, const uint8_t* rgba, int width, int height);

// The page's clock in milliseconds; it stands still while the page is hidden.
double vx_page_now_ms();
// The next input event, or 0 when none waits. `fields` receives four numbers; `text` a key's
// code (a key event) or nothing.
int vx_page_next_event(int32_t* fields, char* text, int text_size);
// Sleeps up to `ms` milliseconds, or less when input arrives; 0 only lets the browser run.
// Everything on the way here from the program is suspended and resumed (Asyncify).
void vx_page_wait(double ms);
// Whether the page asks the run to end (another issue opened, the run started again).
int vx_page_stop_requested();

// Sound: the output rate, the frames the page wants now to keep its queue filled (it counts
// an underrun when the queue ran dry), and a block of output frames in two planes.
int vx_page_audio_rate();
int vx_page_audio_wanted();
// Milliseconds until the sound queue wants more; a large number while the sound sleeps.
double vx_page_audio_slack_ms();
void vx_page_audio_push(const float* left, const float* right, int frames);

}  // extern "C"

// The events of vx_page_next_event.
enum PageEvent : int {
  kPageNoEvent = 0,
  kPageKey = 1,         // fields[0]: 1 down, 0 up; text: the key's code
  kPageMouseMove = 2,   // fields[0], fields[1]: screen pixel
  kPageButton = 3,      // fields[0]: 0 left, 1 right, 2 middle; fields[1]: 1 down, 0 up
  kPageConsoleKey = 4,  // fields[0]: the character typed
};
