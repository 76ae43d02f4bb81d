// The rows of a tracker module, along its order as it plays, as the song format's patterns of
// 64 packed rows and its order list.
#pragma once
#include <xmp.h>

#include <cstdint>
#include <vector>

#include "tools/losses.h"
#include "tools/module_effects.h"
#include "tools/module_plan.h"
#include "tools/module_samples.h"

namespace tools {

struct SongPatterns {
  std::vector<std::vector<uint8_t>> patterns;  // packed rows; equal parts are stored once
  std::vector<uint8_t> order;                  // the pattern of each song position
};

// `samples` are the song's instruments in the plan's numbering (after any resampling).
// Speed and tempo of the module's start go on row 0 of position 0.
SongPatterns ConvertPatterns(const xmp_module& module, const ModuleKind& kind, const ModulePlan& plan,
                             const std::vector<SongSample>& samples, Losses& losses);

}  // namespace tools
