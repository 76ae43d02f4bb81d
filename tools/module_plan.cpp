// The layout of a module in the song format.
#include "tools/module_plan.h"

#include <algorithm>
#include <string>

namespace tools {

namespace {

constexpr int kSkipMarker = 0xFE;  // an order entry to pass over (S3M and IT)
constexpr int kEndMarker = 0xFF;

const xmp_event* EventAt(const xmp_module& m, int pattern, int channel, int row) {
  const xmp_track* track = m.xxt[m.xxp[pattern]->index[channel]];
  return row < track->rows ? &track->event[row] : nullptr;
}

void PlanOrder(const xmp_module& m, ModulePlan& plan, Losses& losses) {
  int position = 0;
  int left_out = 0;
  for (int i = 0; i < m.len; ++i) {
    const int pattern = m.xxo[i];
    if (pattern == kEndMarker) break;
    if (pattern == kSkipMarker || pattern >= m.pat) continue;
    const int rows = m.xxp[pattern]->rows;
    if (left_out > 0 || position + PartsOf(rows) > kSongPositions) {
      ++left_out;  // the order list ends with the last entry that fits whole
      continue;
    }
    plan.played.push_back({i, pattern, rows, position});
    position += PartsOf(rows);
  }
  plan.positions = position;
  losses.Add("order positions beyond the song's 255 (left out)", left_out);
  // A jump lands on the first part of the next entry that plays; past the end, on position 0.
  plan.position_of_order.assign(m.len, 0);
  for (int i = 0; i < m.len; ++i) {
    auto it = std::find_if(plan.played.begin(), plan.played.end(), [&](const PlayedEntry& e) { return e.order >= i; });
    plan.position_of_order[i] = it != plan.played.end() ? it->position : 0;
  }
}

// Notes per channel and per sample, along the order as it plays.
struct NoteCounts {
  std::vector<long> by_channel;
  std::map<std::pair<int, int>, long> by_sample;
};

NoteCounts CountNotes(const xmp_module& m, const ModulePlan& plan) {
  NoteCounts counts;
  counts.by_channel.assign(m.chn, 0);
  std::vector<int> instrument(m.chn, -1);
  for (const PlayedEntry& entry : plan.played) {
    for (int c = 0; c < m.chn; ++c) {
      for (int r = 0; r < entry.rows; ++r) {
        const xmp_event* e = EventAt(m, entry.pattern, c, r);
        if (!e) break;
        if (e->ins) instrument[c] = e->ins - 1;
        if (!IsNote(e->note)) continue;
        ++counts.by_channel[c];
        const NoteTarget t = ResolveNote(m, instrument[c], e->note);
        if (t.instrument >= 0) ++counts.by_sample[{t.instrument, t.sub}];
      }
    }
  }
  return counts;
}

// Channels that carry notes keep a place; when more than the card's voices do, the busiest
// take the voices that sound.
void PlanChannels(const xmp_module& m, const NoteCounts& counts, ModulePlan& plan, Losses& losses) {
  std::vector<int> used;
  for (int c = 0; c < m.chn; ++c)
    if (counts.by_channel[c] > 0) used.push_back(c);
  if (used.empty()) used.push_back(0);
  if (used.size() > kCardVoices) {
    std::vector<int> busiest = used;
    std::stable_sort(busiest.begin(), busiest.end(),
                     [&](int a, int b) { return counts.by_channel[a] > counts.by_channel[b]; });
    busiest.resize(kCardVoices);
    std::sort(busiest.begin(), busiest.end());
    std::vector<int> rest;
    for (int c : used)
      if (std::find(busiest.begin(), busiest.end(), c) == busiest.end()) rest.push_back(c);
    used = busiest;
    used.insert(used.end(), rest.begin(), rest.end());
  }
  // A module without channels (the library reads such headers) still becomes a song of one
  // silent channel: the entry for its channel 0 is there to be mapped.
  plan.song_channel.assign(static_cast<size_t>(std::max(m.chn, 1)), -1);
  long dropped_notes = 0;
  for (size_t i = 0; i < used.size(); ++i) {
    if (i < kSongChannels)
      plan.song_channel[used[i]] = static_cast<int>(i);
    else
      dropped_notes += counts.by_channel[used[i]];
  }
  plan.channels = static_cast<int>(std::min<size_t>(used.size(), kSongChannels));
  losses.Add("notes on channels beyond the song's 32 (dropped)", dropped_notes);
}

void PlanInstruments(const NoteCounts& counts, ModulePlan& plan, Losses& losses) {
  std::vector<std::pair<int, int>> samples;
  for (const auto& [sample, n] : counts.by_sample) samples.push_back(sample);
  if (samples.size() > kSongInstruments) {
    // The most played samples keep an instrument of their own; each of the others plays
    // through the most played kept sample of its module instrument, or the most played of all.
    std::vector<std::pair<int, int>> by_use = samples;
    std::stable_sort(by_use.begin(), by_use.end(),
                     [&](const auto& a, const auto& b) { return counts.by_sample.at(a) > counts.by_sample.at(b); });
    std::vector<std::pair<int, int>> kept(by_use.begin(), by_use.begin() + kSongInstruments);
    std::sort(kept.begin(), kept.end());
    for (size_t i = 0; i < kept.size(); ++i) plan.instrument_of[kept[i]] = static_cast<int>(i + 1);
    plan.instruments = kept;
    for (size_t i = kSongInstruments; i < by_use.size(); ++i) {
      const auto& sample = by_use[i];
      int into = plan.instrument_of.at(by_use[0]);
      for (const auto& k : by_use)
        if (k.first == sample.first && plan.instrument_of.count(k)) {
          into = plan.instrument_of.at(k);
          break;
        }
      plan.instrument_of[sample] = into;
    }
    losses.Add("samples played through another (255 instruments at most)",
               static_cast<long>(by_use.size() - kSongInstruments));
    return;
  }
  for (size_t i = 0; i < samples.size(); ++i) plan.instrument_of[samples[i]] = static_cast<int>(i + 1);
  plan.instruments = samples;
}

}  // namespace

NoteTarget ResolveNote(const xmp_module& m, int instrument, int note) {
  NoteTarget t;
  if (instrument < 0 || instrument >= m.ins || !IsNote(note)) return t;
  const xmp_instrument& ins = m.xxi[instrument];
  const int sub = ins.map[note - 1].ins;
  if (sub >= ins.nsm || ins.sub == nullptr) return t;
  t.instrument = instrument;
  t.sub = sub;
  t.note = note + ins.map[note - 1].xpo;
  return t;
}

ModulePlan PlanModule(const xmp_module& module, Losses& losses) {
  ModulePlan plan;
  PlanOrder(module, plan, losses);
  const NoteCounts counts = CountNotes(module, plan);
  PlanChannels(module, counts, plan, losses);
  PlanInstruments(counts, plan, losses);
  return plan;
}

}  // namespace tools
