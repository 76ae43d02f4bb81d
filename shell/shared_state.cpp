// Navigation and mouse state that the page viewer reads, defined here until the navigation
// module that owns them provides them.
#include "shell/input_devices.h"
#include "shell/navigation.h"
// Last: it poisons the host services for the code below.
#include "platform/seam_guard.h"

namespace vx {
int16_t LeftColumn = 0;
int16_t ContentsColumn = 0;
uint8_t CurrentArticle = 0;
MouseStateRecords MouseState;
}  // namespace vx
