// Article markup: parsing into blocks, then laying the blocks out into 40-character lines.
#include "tools/markup.h"

#include <cstdio>

#include "tools/cp437.h"
#include "tools/pack_fault.h"

namespace tools {

namespace {

constexpr uint8_t kDoubleRule = 0xCD;
constexpr uint8_t kSingleRule = 0xC4;
constexpr uint8_t kLinkArrow = 0x10;

// Names a character for a fault message as its code point followed by the character in quotes;
// control characters below U+0020 get only the code.
std::string Describe(char32_t c) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  if (c < 0x20) return code;
  return std::string(code) + " '" + EncodeUtf8(c) + "'";
}

// One source line in code page 437. Tabs become blanks where blanks are only separators.
std::string Encode(const std::string& file, int line, const std::string& text, bool tabs_are_blanks) {
  std::u32string chars;
  size_t bad_at = 0;
  // DecodeUtf8 reports a zero-based offset of the bad byte; the message counts from 1, so a fault
  // at the first byte reads "byte 1".
  if (!DecodeUtf8(text, chars, bad_at))
    throw PackFault(file, line, "malformed UTF-8 at byte " + std::to_string(bad_at + 1) + " of the line");
  std::string out;
  // Tabs are turned into blanks before the tab check, so the check only fires when tabs_are_blanks
  // is false, as for verbatim lines. Each character must map to exactly one code page 437 byte,
  // which keeps the text one byte per character for the 40-byte lines.
  for (char32_t c : chars) {
    if (c == U'\t' && tabs_are_blanks) c = U' ';
    if (c == U'\t') throw PackFault(file, line, "a tab in a verbatim block; use blanks");
    const auto code = EncodeCp437(c);
    if (!code) {
      std::string why = "character " + Describe(c) + " cannot be shown in the reader's font";
      // The extra hint marks characters whose code page 437 code the reader's font uses for a
      // piece of a tall drop-cap letter.
      if (HiddenByTallLetters(c)) why += ": its code page 437 code holds a tall letter";
      throw PackFault(file, line, why);
    }
    out += static_cast<char>(*code);
  }
  return out;
}

// Strips blanks, tabs and carriage returns at the end; every source line goes through this,
// verbatim lines included.
std::string TrimRight(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
  return s;
}

// Strips leading blanks and tabs only; verbatim lines skip this, so their indentation survives.
std::string TrimLeft(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return s.substr(i);
}

// A word with the source line it came from, so a wrapped line can point a fault at the line that
// supplied its first word.
struct Word {
  std::string text;
  int source_line;
};

// Splits each of the block's lines at blanks, and runs of blanks give no empty words. Tabs are
// already blanks here, since paragraph lines were encoded with tabs_are_blanks.
std::vector<Word> Words(const Block& block) {
  std::vector<Word> words;
  for (size_t i = 0; i < block.lines.size(); ++i) {
    const std::string& s = block.lines[i];
    size_t p = 0;
    while (p < s.size()) {
      while (p < s.size() && s[p] == ' ') ++p;
      size_t q = p;
      while (q < s.size() && s[q] != ' ') ++q;
      if (q > p) words.push_back({s.substr(p, q - p), block.source_lines[i]});
      p = q;
    }
  }
  return words;
}

// The paragraph's words in lines of the given widths (the last width repeats). A word longer
// than its line is cut.
std::vector<Word> Wrap(std::vector<Word> words, const std::vector<int>& widths) {
  std::vector<Word> lines;
  // Line n uses widths[n], and any line past the list uses the last width, so `widths` must not be
  // empty.
  auto width_of = [&](size_t n) { return widths[n < widths.size() ? n : widths.size() - 1]; };
  Word line{"", 0};
  bool open = false;
  for (size_t i = 0; i < words.size(); ++i) {
    Word w = words[i];
    const int width = width_of(lines.size());
    if (!open) {
      // At the start of a line, a word wider than the line is cut. The cut piece becomes a full
      // line, the rest is written back into words[i], and --i makes the loop take it again.
      // Example: a 45-character word at width 39 gives a 39-character line, then its 6-character
      // rest opens the next line.
      if (static_cast<int>(w.text.size()) > width) {
        lines.push_back({w.text.substr(0, width), w.source_line});
        words[i].text = w.text.substr(width);
        --i;
        continue;
      }
      line = w;
      open = true;
    } else if (static_cast<int>(line.text.size() + 1 + w.text.size()) <= width) {
      line.text += ' ' + w.text;
    } else {
      // The word does not fit, so the line is closed and the same word is retried (--i) on a fresh
      // line, whose width may differ.
      lines.push_back(line);
      open = false;
      --i;
    }
  }
  if (open) lines.push_back(line);
  return lines;
}

// Collects laid-out lines and, side by side, the source line of each. A line's place in its screen
// column is its index mod kColumnLines.
class Layout {
 public:
  // Every line keeps its first position blank: the contents page hides it anyway, and on the
  // other pages it keeps the two columns on the screen apart.
  explicit Layout(const Article& article) : article_(article), width_(kLineChars - 1), margin_(" ") {}

  void Emit(const std::string& text, int source_line) {
    // Text goes after the one-blank margin and is padded to width_ (39), so each emitted line is
    // exactly kLineChars bytes; wider text is a fault at the given source line.
    if (static_cast<int>(text.size()) > width_)
      throw PackFault(article_.file, source_line, "the line is wider than " + std::to_string(width_) + " characters");
    lines_.push_back(margin_ + text + std::string(width_ - text.size(), ' '));
    sources_.push_back(source_line);
  }
  // Takes a line that fills its own margin position, as link lines do with their marker, and pads
  // it to kLineChars.
  void EmitRaw(const std::string& whole_line, int source_line) {
    lines_.push_back(whole_line + std::string(kLineChars - whole_line.size(), ' '));
    sources_.push_back(source_line);
  }
  // True at the very start too (zero lines), so a column break or block at the top adds no blank.
  bool AtColumnTop() const { return lines_.size() % kColumnLines == 0; }
  int LineInColumn() const { return static_cast<int>(lines_.size() % kColumnLines); }
  int width() const { return width_; }
  std::vector<std::string>& lines() { return lines_; }
  std::vector<int>& sources() { return sources_; }

 private:
  const Article& article_;
  int width_;
  std::string margin_;
  std::vector<std::string> lines_;
  std::vector<int> sources_;
};

std::string Centred(const std::string& text, int width) {
  // Pads on the left only, since Emit pads the right. Example: a 10-character heading at width 39
  // gets (39 - 10) / 2 = 14 blanks, and text wider than the width gets none.
  const int pad = (width - static_cast<int>(text.size())) / 2;
  return std::string(pad > 0 ? pad : 0, ' ') + text;
}

}  // namespace

Article ParseArticle(const std::string& file, const std::string& text) {
  Article article;
  article.file = file;
  std::vector<std::string> source;
  {
    size_t p = 0;
    // With p <= size the split yields one more, empty, entry after a final newline, which the pop
    // below drops; an empty text ends with no lines at all. Each line loses one trailing carriage
    // return.
    while (p <= text.size()) {
      size_t q = text.find('\n', p);
      if (q == std::string::npos) q = text.size();
      std::string line = text.substr(p, q - p);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      source.push_back(line);
      p = q + 1;
    }
    if (!source.empty() && source.back().empty()) source.pop_back();
  }
  // Drops a UTF-8 byte order mark at the start of the first line.
  if (source.size() > 0 && source[0].rfind("\xEF\xBB\xBF", 0) == 0) source[0].erase(0, 3);

  // Adding a block may move the blocks, so every branch that adds one clears `paragraph` first,
  // and no block is added while `verbatim` is open.
  Block* paragraph = nullptr;
  Block* verbatim = nullptr;
  int verbatim_start = 0;
  int links_line = 0;
  auto add = [&](BlockKind kind) -> Block& {
    article.blocks.push_back(Block{kind, {}, {}});
    return article.blocks.back();
  };
  for (size_t i = 0; i < source.size(); ++i) {
    const int n = static_cast<int>(i) + 1;
    const std::string& raw = source[i];
    // Inside a verbatim block only a line starting with ``` matters. Every other line keeps its
    // indentation, is encoded with tabs refused, and becomes one block line.
    if (verbatim) {
      if (raw.rfind("```", 0) == 0) {
        verbatim = nullptr;
        continue;
      }
      verbatim->lines.push_back(Encode(file, n, TrimRight(raw), false));
      verbatim->source_lines.push_back(n);
      continue;
    }
    const std::string line = TrimLeft(TrimRight(raw));
    // A blank line ends the current paragraph, so the next text line starts a new block.
    if (line.empty()) {
      paragraph = nullptr;
      continue;
    }
    // Lines whose first non-blank character is % are dropped without ending the paragraph they
    // stand in.
    if (line[0] == '%') continue;
    // The fence is checked on the raw line, so an indented ``` is ordinary text. Anything after
    // the backticks on the opening line is ignored.
    if (raw.rfind("```", 0) == 0) {
      paragraph = nullptr;
      verbatim = &add(BlockKind::kVerbatim);
      verbatim_start = n;
      continue;
    }
    if (line[0] == '#') {
      paragraph = nullptr;
      // Two or more # make a subheading, whose text keeps any # past the second; a single # makes
      // a heading. Only the first main heading becomes the title.
      const bool sub = line.rfind("##", 0) == 0;
      const std::string body = TrimLeft(line.substr(sub ? 2 : 1));
      if (body.empty()) throw PackFault(file, n, "a heading without text");
      Block& b = add(sub ? BlockKind::kSubheading : BlockKind::kHeading);
      b.lines.push_back(Encode(file, n, body, true));
      b.source_lines.push_back(n);
      if (!sub && article.title_line == 0) {
        article.title = b.lines.back();
        article.title_line = n;
      }
      continue;
    }
    // A directive must be the whole trimmed line. It ends the current paragraph and becomes a
    // block with no text.
    if (line[0] == '@') {
      paragraph = nullptr;
      BlockKind kind;
      if (line == "@column") {
        kind = BlockKind::kColumnBreak;
      } else if (line == "@links") {
        // The k-th link line opens article k+1: a second set would open articles that the
        // index does not hold, and the reader stops on them with a read error.
        if (links_line != 0)
          throw PackFault(file, n,
                          "a second @links (the first is on line " + std::to_string(links_line) +
                              "): the contents page links each article once");
        links_line = n;
        kind = BlockKind::kLinks;
      } else if (line == "@rule") {
        kind = BlockKind::kRule;
      } else {
        throw PackFault(file, n, "unknown directive '" + line + "' (known: @column, @links, @rule)");
      }
      Block& b = add(kind);
      b.source_lines.push_back(n);
      continue;
    }
    std::string body = line;
    // Only a paragraph's first line is checked for ^ or a backslash; later lines join the block as
    // they are. The backslash is dropped, so a paragraph can begin with a marker character, e.g.
    // \#1 gives the text #1.
    if (!paragraph) {
      BlockKind kind = BlockKind::kParagraph;
      if (body[0] == '^') {
        kind = BlockKind::kDropCap;
        body = body.substr(1);
        // Accepts A..Y and a..y, and refuses Z, z and the characters that lie between the two
        // ranges.
        if (body.empty() || body[0] < 'A' || (body[0] > 'Y' && body[0] < 'a') || body[0] > 'y')
          throw PackFault(file, n, "a drop cap needs a letter A..Y first (there is no tall Z)");
      } else if (body[0] == '\\') {
        body = body.substr(1);
      }
      paragraph = &add(kind);
    }
    paragraph->lines.push_back(Encode(file, n, body, true));
    paragraph->source_lines.push_back(n);
  }
  // A block still open at the end is reported at the line of its opening fence.
  if (verbatim) throw PackFault(file, verbatim_start, "a verbatim block that is never closed with ```");
  if (article.title_line == 0) {
    std::string stem = file;
    const size_t slash = stem.find_last_of('/');
    if (slash != std::string::npos) stem = stem.substr(slash + 1);
    const size_t dot = stem.find_last_of('.');
    if (dot != std::string::npos && dot > 0) stem = stem.substr(0, dot);
    article.title = Encode(file, 0, stem, true);
  }
  return article;
}

std::vector<std::string> LayOutArticle(const Article& article, bool is_contents,
                                       const std::vector<std::string>& link_titles) {
  Layout out(article);
  const int w = out.width();
  // `first` suppresses the blank before the first block; every later block gets one blank before
  // it unless it starts a column.
  bool first = true;
  for (const Block& block : article.blocks) {
    const int at = block.source_lines.empty() ? 0 : block.source_lines[0];
    if (block.kind == BlockKind::kColumnBreak) {
      while (!out.AtColumnTop()) out.Emit("", at);
      continue;
    }
    if (!first && !out.AtColumnTop()) out.Emit("", at);
    first = false;
    switch (block.kind) {
      case BlockKind::kHeading:
      case BlockKind::kSubheading: {
        const std::string& text = block.lines[0];
        if (static_cast<int>(text.size()) > w)
          throw PackFault(article.file, at, "the heading is wider than " + std::to_string(w) + " characters");
        // A heading and its rule belong together: never split them over two columns.
        if (out.LineInColumn() == kColumnLines - 1) out.Emit("", at);
        const bool main = block.kind == BlockKind::kHeading;
        // The rule is as long as the heading text. A main heading and its double rule are both
        // centred, while a subheading and its single rule stay flush left.
        const std::string rule(text.size(), static_cast<char>(main ? kDoubleRule : kSingleRule));
        out.Emit(main ? Centred(text, w) : text, at);
        out.Emit(main ? Centred(rule, w) : rule, at);
        break;
      }
      case BlockKind::kParagraph:
        // Each wrapped line carries the source line of its first word.
        for (const Word& l : Wrap(Words(block), {w})) out.Emit(l.text, l.source_line);
        break;
      case BlockKind::kDropCap: {
        // The tall letter needs two lines of the same column.
        if (out.LineInColumn() == kColumnLines - 1) out.Emit("", at);
        Block rest = block;
        // Clearing bit 0x20 turns an ASCII lower-case letter into its capital; ParseArticle has
        // let only A..Y and a..y through.
        const char letter = static_cast<char>(rest.lines[0][0] & ~0x20);
        rest.lines[0] = rest.lines[0].substr(1);
        // The first two lines are two characters narrower to leave room for the tall letter and a
        // blank: widths 37, 37, then 39.
        std::vector<Word> lines = Wrap(Words(rest), {w - 2, w - 2, w});
        if (lines.empty()) lines.push_back({"", at});
        // The letter always takes two lines, so an empty or one-line rest still gets a second line
        // for its lower half.
        if (lines.size() < 2) lines.push_back({"", lines[0].source_line});
        for (size_t i = 0; i < lines.size(); ++i) {
          std::string text = lines[i].text;
          if (i == 0) text = std::string(1, static_cast<char>(TallUpper(letter))) + ' ' + text;
          if (i == 1) text = std::string(1, static_cast<char>(TallLower(letter))) + ' ' + text;
          out.Emit(text, lines[i].source_line);
        }
        break;
      }
      case BlockKind::kVerbatim:
        for (size_t i = 0; i < block.lines.size(); ++i) out.Emit(block.lines[i], block.source_lines[i]);
        break;
      // A full-width single rule of 39 characters.
      case BlockKind::kRule: out.Emit(std::string(w, static_cast<char>(kSingleRule)), at); break;
      case BlockKind::kLinks:
        if (!is_contents) throw PackFault(article.file, at, "@links belongs on the contents page (the first article)");
        // One link line per title, in the order given. The marker sits in the margin position, so
        // these lines go through EmitRaw. Marker, blank, arrow and blank take 4 bytes, which
        // leaves kLinkTitleChars (36) for the title.
        for (const std::string& title : link_titles) {
          std::string line(1, static_cast<char>(kLinkMarker));
          line += ' ';
          line += static_cast<char>(kLinkArrow);
          line += ' ';
          out.EmitRaw(line + title.substr(0, kLinkTitleChars), at);
        }
        break;
      case BlockKind::kColumnBreak: break;
    }
  }
  // Blank lines at the end are not stored.
  auto& lines = out.lines();
  auto& sources = out.sources();
  // All-blank lines at the end are dropped together with their source lines, including padding
  // from a trailing @column.
  while (!lines.empty() && lines.back().find_first_not_of(' ') == std::string::npos) {
    lines.pop_back();
    sources.pop_back();
  }
  const size_t max_lines = kMaxArticleBytes / kLineChars;
  if (lines.size() > max_lines)
    throw PackFault(article.file, sources[max_lines],
                    "the article passes " + std::to_string(kMaxArticleBytes) + " bytes (" +
                        std::to_string(kMaxColumns) + " columns of " + std::to_string(kColumnLines) + " lines) here");
  return lines;
}

// Joins the lines without separators, so the result has 40 bytes for each line.
std::string ArticleBytes(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& l : lines) bytes += l;
  return bytes;
}

}  // namespace tools
