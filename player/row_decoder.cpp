// The row decoder: packed rows, the sixteen row commands, the channel states and the play
// position.
#include "player/row_decoder.h"

#include "platform/seam_guard.h"

namespace vx {

uint16_t ChannelBound = 32;

}  // namespace vx
