// The page viewer's program-wide state.
#include "viewer/viewer_state.h"

// Last: it poisons the host services for the code below.
#include "platform/seam_guard.h"

namespace vx {

ViewerState Viewer;

void ResetViewerState() { Viewer = ViewerState{}; }

}  // namespace vx
