// Module rows to packed song rows.
#include "tools/module_patterns.h"

#include <algorithm>
#include <map>
#include <optional>

#include "player/row_decoder.h"
#include "tools/song_writer.h"

namespace tools {

namespace {

constexpr int kHighestNote = 96;

// What the song's player holds for a channel, and what the module's channel remembers.
struct ChannelTrack {
  int module_instrument = -1;
  int last_note = 0;        // the module's last note on the channel, for an instrument alone
  int song_instrument = 0;  // 0: none yet
  uint8_t song_note = 0;
  EffectMemory memory;
};

// One channel's entries in one row: the one with the note, and one more for a second command.
struct ChannelCells {
  RowCell main;
  std::optional<RowCell> second;
};

// Where the row sends the song next: a jump, a break, or both (module order and row).
struct RowFlow {
  std::optional<int> jump;
  std::optional<int> break_row;
};

class PatternConverter {
 public:
  PatternConverter(const xmp_module& m, const ModuleKind& kind, const ModulePlan& plan,
                   const std::vector<SongSample>& samples, Losses& losses)
      : m_(m), kind_(kind), plan_(plan), samples_(samples), losses_(losses), tracks_(m.chn) {}

  SongPatterns Run() {
    for (size_t k = 0; k < plan_.played.size(); ++k) {
      const PlayedEntry& entry = plan_.played[k];
      for (int part = 0; part < PartsOf(entry.rows); ++part) ConvertPart(k, part);
    }
    if (out_.order.empty()) {
      // Nothing plays: one empty pattern keeps the song well formed.
      out_.patterns.push_back(std::vector<uint8_t>(kSongRows, 0));
      out_.order.push_back(0);
    }
    return out_;
  }

 private:
  // The song instrument of a module instrument's sample slot; 0 when the song has none.
  int InstrumentOf(const NoteTarget& target) const {
    const auto it = plan_.instrument_of.find({target.instrument, target.sub});
    return it == plan_.instrument_of.end() ? 0 : it->second;
  }

  const SongSample* Sample(int song_instrument) const {
    return song_instrument > 0 ? &samples_[song_instrument - 1] : nullptr;
  }

  // The song note of a module note played on `song_instrument`, moved by octaves into 1..96.
  uint8_t SongNote(int note, int song_instrument) {
    const SongSample* s = Sample(song_instrument);
    int n = note - 12 + 12 * (s ? s->octave : 0);
    bool moved = false;
    while (n > kHighestNote) n -= 12, moved = true;
    while (n < 1) n += 12, moved = true;
    if (moved) losses_.Add("notes beyond the 8 octaves of the song format (moved by octaves)");
    return static_cast<uint8_t>(n);
  }

  void Note(const xmp_event& e, ChannelTrack& t, bool slides_to_it, RowCell& cell) {
    const NoteTarget target = ResolveNote(m_, t.module_instrument, e.note);
    if (target.instrument < 0) {
      losses_.Add("notes without a sample (dropped)");
      return;
    }
    int instrument = InstrumentOf(target);
    if (slides_to_it && t.song_instrument != 0) instrument = t.song_instrument;  // a slide keeps its sample
    if (instrument == 0 || Sample(instrument)->silent) {
      losses_.Add("notes without a sample (dropped)");
      return;
    }
    cell.note = SongNote(target.note, instrument);
    if (e.ins != 0 || instrument != t.song_instrument) cell.instrument = static_cast<uint8_t>(instrument);
    t.song_instrument = instrument;
    t.song_note = cell.note;
    t.last_note = e.note;
  }

  // An instrument without a note sets the volume of its sample; the song's player would
  // restart the note with a new instrument, so a new one only gives its volume here.
  void InstrumentAlone(const ChannelTrack& t, RowCell& cell) {
    const NoteTarget target = ResolveNote(m_, t.module_instrument, t.last_note ? t.last_note : 61);
    const int instrument = InstrumentOf(target);
    if (instrument == 0) return;
    if (instrument == t.song_instrument)
      cell.instrument = static_cast<uint8_t>(instrument);
    else
      cell.volume = Sample(instrument)->volume;
  }

  ChannelCells ConvertEvent(const xmp_event& e, ChannelTrack& t, RowFlow& flow, std::vector<RowCell>& globals) {
    ChannelCells cells;
    RowCell& cell = cells.main;
    if (e.ins != 0) t.module_instrument = e.ins - 1;

    EffectContext context;
    context.kind = kind_;
    auto convert = [&](uint8_t type, uint8_t parameter) {
      if (type == 0 && parameter == 0) return SongCommand{};
      context.period = vx::PeriodTable[t.song_note];
      const SongSample* s = Sample(t.song_instrument);
      context.sample_divisor = s ? s->divisor : 1;
      return ConvertEffect(type, parameter, context, t.memory, losses_);
    };
    // The slide to a note needs to be known before the note is placed.
    const bool slides = e.fxt == 0x03 || e.fxt == 0x05 || e.f2t == 0x03;
    if (IsNote(e.note)) {
      Note(e, t, slides, cell);
    } else if (e.note >= XMP_KEY_OFF) {
      // Without envelopes a key-off silences the note, as a cut does.
      cell.volume = 0;
      if (t.module_instrument >= 0 && t.module_instrument < m_.ins &&
          (m_.xxi[t.module_instrument].aei.flg & XMP_ENVELOPE_ON))
        losses_.Add("key-offs of enveloped instruments (as cuts)");
    } else if (e.ins != 0) {
      InstrumentAlone(t, cell);
    }
    if (e.vol != 0) cell.volume = static_cast<uint8_t>(std::min(e.vol - 1, 64));

    SongCommand commands[2] = {convert(e.fxt, e.fxp), convert(e.f2t, e.f2p)};
    if (e.fxt == 0x05 && cell.note != 0) {
      // The song format's slide with volume slide keeps its old target: a new one needs the
      // slide to a note, with the volume slide beside it.
      commands[0] = SongCommand{SongCommand::kCommand, 3, 0, 0, true, false};
      if (commands[1].kind == SongCommand::kNone)
        commands[1] = SongCommand{SongCommand::kCommand, 10, e.fxp, 0, false, false};
      else
        losses_.Add("second effects on a note (dropped)");
    }
    std::vector<SongCommand> kept;
    for (const SongCommand& c : commands) {
      if (c.kind == SongCommand::kJump) flow.jump = c.target;
      if (c.kind == SongCommand::kBreak) flow.break_row = c.target;
      if (c.kind == SongCommand::kCommand) kept.push_back(c);
    }
    // The command that works on the note shares its entry; the other one follows it.
    if (kept.size() == 2 && kept[1].with_note) std::swap(kept[0], kept[1]);
    if (kept.size() == 2 && kept[1].with_note) {
      losses_.Add("second effects on a note (dropped)");
      kept.pop_back();
    }
    for (size_t i = 0; i < kept.size(); ++i) {
      if (kept[i].global) globals.push_back(RowCell{0, 0, 255, kept[i].command, kept[i].parameter});
      RowCell& target = i == 0 ? cell : cells.second.emplace();
      target.command = kept[i].command;
      target.parameter = kept[i].parameter;
    }
    return cells;
  }

  // The flow of a module row as one command at song position `position`, or none.
  std::optional<RowCell> FlowCommand(const RowFlow& flow, size_t entry, int position) {
    if (!flow.jump && !flow.break_row) return std::nullopt;
    int target = plan_.positions;  // past the end: the player goes on at position 0
    if (flow.jump) {
      const int order = *flow.jump;
      target = order < static_cast<int>(plan_.position_of_order.size()) ? plan_.position_of_order[order] : 0;
    } else if (entry + 1 < plan_.played.size()) {
      target = plan_.played[entry + 1].position;
    }
    const bool past_end = target == plan_.positions;
    if (past_end) target = 0;
    int rows = kSongRows;
    for (const PlayedEntry& e : plan_.played)
      if (e.position == target) rows = e.rows;
    int row = flow.break_row.value_or(0);
    if (row >= rows) row = 0;  // a break past the end of the next pattern starts it
    target += row / kSongRows;
    row %= kSongRows;
    RowCell cell;
    const bool next = past_end ? target == 0 && position + 1 == plan_.positions : target == position + 1;
    if (next) {
      cell.command = 13;
      cell.parameter = static_cast<uint8_t>(row);
    } else {
      if (row != 0) losses_.Add("jumps into a row of a pattern longer than 64 rows (to its 64-row part)");
      cell.command = 11;
      cell.parameter = static_cast<uint8_t>(target);
    }
    return cell;
  }

  void ConvertPart(size_t entry_index, int part) {
    const PlayedEntry& entry = plan_.played[entry_index];
    const int position = entry.position + part;
    const int first_row = part * kSongRows;
    const int rows_here = std::min(kSongRows, entry.rows - first_row);
    std::vector<uint8_t> packed;
    for (int r = 0; r < kSongRows; ++r) {
      if (r >= rows_here) {
        packed.push_back(0);
        continue;
      }
      if (position == 0 && r == 0) {
        // The player keeps the last song's speed and tempo: the module's own start here.
        const int speed = m_.spd > 0 ? m_.spd : 6;  // a module without one starts at the trackers' 6
        for (const SongCommand& c : {SpeedCommand(speed, losses_), TempoCommand(m_.bpm, losses_)})
          AppendEntry(packed, 0, RowCell{0, 0, 255, c.command, c.parameter});
      }
      RowFlow flow;
      std::vector<ChannelCells> by_song_channel(plan_.channels);
      std::vector<RowCell> moved;  // speeds, tempos and delays of dropped channels
      for (int c = 0; c < m_.chn; ++c) {
        const xmp_track* track = m_.xxt[m_.xxp[entry.pattern]->index[c]];
        const int row = first_row + r;
        if (row >= track->rows) continue;
        const xmp_event& e = track->event[row];
        std::vector<RowCell> channel_globals;
        ChannelCells cells = ConvertEvent(e, tracks_[c], flow, channel_globals);
        const int s = plan_.song_channel[c];
        if (s < 0) {
          moved.insert(moved.end(), channel_globals.begin(), channel_globals.end());
          continue;
        }
        if (s >= kCardVoices && cells.main.note != 0)
          losses_.Add("notes on channels 15 to 32, which the card's 14 voices do not play");
        by_song_channel[s] = cells;
      }
      for (int s = 0; s < plan_.channels; ++s) {
        AppendEntry(packed, static_cast<uint8_t>(s), by_song_channel[s].main);
        if (by_song_channel[s].second) AppendEntry(packed, static_cast<uint8_t>(s), *by_song_channel[s].second);
      }
      for (const RowCell& g : moved) AppendEntry(packed, 0, g);
      // A part shorter than 64 rows ends with a break to the next position.
      if (r == rows_here - 1 && rows_here < kSongRows && !flow.jump && !flow.break_row) {
        RowCell end_of_part;
        end_of_part.command = 13;
        end_of_part.parameter = 0;
        AppendEntry(packed, 0, end_of_part);
      }
      if (const std::optional<RowCell> f = FlowCommand(flow, entry_index, position)) AppendEntry(packed, 0, *f);
      packed.push_back(0);
    }
    auto [it, added] = stored_.emplace(packed, static_cast<int>(out_.patterns.size()));
    if (added) out_.patterns.push_back(packed);
    out_.order.push_back(static_cast<uint8_t>(it->second));
  }

  const xmp_module& m_;
  const ModuleKind& kind_;
  const ModulePlan& plan_;
  const std::vector<SongSample>& samples_;
  Losses& losses_;
  std::vector<ChannelTrack> tracks_;
  std::map<std::vector<uint8_t>, int> stored_;
  SongPatterns out_;
};

}  // namespace

SongPatterns ConvertPatterns(const xmp_module& module, const ModuleKind& kind, const ModulePlan& plan,
                             const std::vector<SongSample>& samples, Losses& losses) {
  return PatternConverter(module, kind, plan, samples, losses).Run();
}

}  // namespace tools
