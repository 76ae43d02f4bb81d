// The machine's one clock, in exact integer units: retraces, timer input clocks and sound
// frames are all whole numbers of units, so nothing drifts against anything else.
#pragma once
#include <cstdint>

namespace pc {

using Time = int64_t;

// 2^3 * 3^2 * 5^7 * 7^2 * 19 * 53 units a second: the least common multiple of the rates below.
constexpr Time kUnitsPerSecond = 277'554'375'000;
// The timer's input clock: 13125000 / 11 Hz (1.193182 MHz).
constexpr Time kPitClockUnits = 232'617;
// One sound frame at 44100 frames a second.
constexpr Time kAudioFrameUnits = 6'293'750;
constexpr uint32_t kAudioRateHz = 44'100;
// One displayed frame of the 400-line mode: 800 x 449 dots of 25.175 MHz (70.086 Hz).
constexpr Time kRetraceUnits = 3'960'180'000;
// The vertical retrace signal (input status 1, bit 3) lasts two of the 449 lines.
constexpr Time kRetraceActiveUnits = kRetraceUnits / 449 * 2;

static_assert(kUnitsPerSecond % 44'100 == 0);
static_assert(kPitClockUnits * 13'125'000 == kUnitsPerSecond * 11);
static_assert(kRetraceUnits * 25'175'000 == kUnitsPerSecond * 800 * 449);
static_assert(kRetraceUnits % 449 == 0);

}  // namespace pc
