// The calls into the page's script. Each hands its numbers and the bytes it points at to
// `vxPage` (page.js), which owns everything the browser does.
#include "host/web/page_bridge.h"

#include <emscripten.h>

// clang-format off
EM_JS(void, vx_page_console, (const char* bytes, int size), {
  vxPage.consoleText(HEAPU8.slice(bytes, bytes + size));
});

// As for the console, slice copies the bytes out of the heap, so the page may keep them after the
// call returns.
EM_JS(void, vx_page_message, (const char* bytes, int size), {
  vxPage.message(HEAPU8.slice(bytes, bytes + size));
});

// subarray is a view into the heap, not a copy, and its size is fixed at 640 x 400 RGBA bytes.
EM_JS(void, vx_page_present, (const uint8_t* rgba, int frame), {
  vxPage.present(HEAPU8.subarray(rgba, rgba + 640 * 400 * 4), frame);
});

EM_JS(void, vx_page_video_mode, (int mode), {
  vxPage.videoMode(mode);
});

EM_JS(void, vx_page_snapshot, (const char* name, const uint8_t* rgba, int width, int height), {
  vxPage.snapshot(UTF8ToString(name), HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
});

EM_JS(double, vx_page_now_ms, (), {
  return vxPage.now();
});

// fields is a byte address, shifted right by 2 to index 32-bit words; the last two fields are
// always 0, and the text is cut to fit text_size.
EM_JS(int, vx_page_next_event, (int32_t* fields, char* text, int text_size), {
  const event = vxPage.nextEvent();
  if (!event) return 0;
  HEAP32[fields >> 2] = event.a | 0;
  HEAP32[(fields >> 2) + 1] = event.b | 0;
  HEAP32[(fields >> 2) + 2] = 0;
  HEAP32[(fields >> 2) + 3] = 0;
  stringToUTF8(event.text || "", text, text_size);
  return event.type;
});

// Asyncify suspends the wasm stack here until the page calls wakeUp.
EM_JS(void, vx_page_wait, (double ms), {
  Asyncify.handleSleep(function(wakeUp) { vxPage.sleep(ms, wakeUp); });
});

EM_JS(int, vx_page_stop_requested, (), {
  return vxPage.stopRequested() ? 1 : 0;
});

EM_JS(int, vx_page_audio_rate, (), {
  return vxPage.audioRate();
});

EM_JS(int, vx_page_audio_wanted, (), {
  return vxPage.audioWanted();
});

EM_JS(double, vx_page_audio_slack_ms, (), {
  return vxPage.audioSlackMs();
});

// Float addresses are shifted right by 2 to index HEAPF32; each plane is a view of frames samples.
EM_JS(void, vx_page_audio_push, (const float* left, const float* right, int frames), {
  vxPage.audioPush(HEAPF32.subarray(left >> 2, (left >> 2) + frames), HEAPF32.subarray(right >> 2, (right >> 2) + frames));
});
// clang-format on
