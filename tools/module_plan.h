// How a tracker module's layout maps onto the song format: which order positions play at
// which song positions, which channels keep a place, and which of its samples become which
// instruments.
#pragma once
#include <xmp.h>

#include <map>
#include <utility>
#include <vector>

#include "tools/losses.h"

namespace tools {

constexpr int kSongRows = 64;
constexpr int kSongPositions = 255;  // order entries; 255 itself ends the list
constexpr int kSongChannels = 32;
constexpr int kCardVoices = 14;  // the card sounds channels 0..13 only
constexpr int kSongInstruments = 255;

// Where a note of the module leads: the instrument and sample slot that play it, and the
// note played after the instrument's key map. instrument < 0: nothing plays.
struct NoteTarget {
  int instrument = -1;
  int sub = -1;
  int note = 0;
};
NoteTarget ResolveNote(const xmp_module& module, int instrument, int note);

// A real note of an event (not a key-off or cut, not empty).
inline bool IsNote(int note) { return note >= 1 && note <= XMP_MAX_KEYS; }

struct PlayedEntry {
  int order = 0;    // the module's order position
  int pattern = 0;  // its pattern
  int rows = 0;
  int position = 0;  // the first song position of its 64-row parts
};

struct ModulePlan {
  std::vector<PlayedEntry> played;                   // the order positions that play, in order
  std::vector<int> position_of_order;                // a jump to module order position i lands here
  std::vector<int> song_channel;                     // by module channel; -1: dropped
  int channels = 1;                                  // song channels in use
  std::map<std::pair<int, int>, int> instrument_of;  // (instrument, sample slot) -> 1..255
  std::vector<std::pair<int, int>> instruments;      // song instrument n at index n - 1
  int positions = 0;                                 // song order entries
};

// Order positions, channels and instruments of the module; the losses of the layout (order
// entries beyond 255, channels beyond 32, instruments beyond 255) go to `losses`.
ModulePlan PlanModule(const xmp_module& module, Losses& losses);

// The number of 64-row parts of a pattern of `rows` rows.
inline int PartsOf(int rows) { return rows <= 0 ? 1 : (rows + kSongRows - 1) / kSongRows; }

}  // namespace tools
