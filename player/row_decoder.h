// The row decoder: packed rows, the sixteen row commands, the channel states and the play
// position.
#pragma once
#include <cstdint>

namespace vx {

// Highest channel number that the per-channel loops process; set through SetLastChannel.
extern uint16_t ChannelBound;

void DecodeRow();
void SkipRows(uint16_t n);

}  // namespace vx
