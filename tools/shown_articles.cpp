// The viewer lays each article out on a machine of its own, as the reader does when the page opens.
#include "tools/shown_articles.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <type_traits>

#include "pc/machine.h"
#include "platform/run_time_errors.h"
#include "shell/navigation.h"
#include "shell/program_state.h"
#include "tools/pack_fault.h"
#include "viewer/articles.h"

namespace tools {

namespace {

// The reader keeps the open article's number in 8 bits: the articles beyond it are never shown,
// whatever the index holds.
constexpr size_t kLastOpenable = std::numeric_limits<std::remove_reference_t<decltype(vx::CurrentArticle)>>::max();
constexpr size_t kIndexEntryBytes = 4;
constexpr size_t kLineBytes = 40;

// An article while the viewer lays it out: the lines so far, and how many of them hold text of
// the file (the rest is the blank fill of its last column, not the article's).
struct Layout {
  ShownArticle article;
  size_t filled = 0;
};

void KeepLine(const vx::ArticleLine& line, void* context) {
  auto& layout = *static_cast<Layout*>(context);
  layout.article.lines.push_back({std::string(line.text, line.text + kLineBytes), line.link});
  if (line.file_chars > 0) layout.filled = layout.article.lines.size();
}

}  // namespace

std::vector<ShownArticle> ShowArticles(const std::vector<uint8_t>& text, const std::vector<uint8_t>& index,
                                       const std::string& text_name) {
  const size_t count = std::min(index.size() / kIndexEntryBytes, kLastOpenable);
  pc::MachineConfig config;
  config.files["DATA.001"] = std::make_shared<const pc::FileBytes>(text);
  config.files["DATA.002"] = std::make_shared<const pc::FileBytes>(index);
  config.sound_card = false;
  config.mouse = false;
  pc::Machine machine(config);
  std::vector<ShownArticle> articles;
  const int code = machine.Run([&] {
    vx::ResetProgramState();
    for (size_t n = 1; n <= count; ++n) {
      Layout layout{ShownArticle{static_cast<int>(n), {}}};
      vx::LayOutArticle(static_cast<uint16_t>(n), &KeepLine, &layout);
      layout.article.lines.resize(layout.filled);
      articles.push_back(std::move(layout.article));
    }
  });
  vx::ResetProgramState();
  if (code == 0) return articles;
  // The article that stopped the reader is the one after the last laid out whole.
  const std::string article = "article " + std::to_string(articles.size() + 1);
  const std::string stop = "the reader stops there with run-time error " + std::to_string(code);
  if (code == platform::kErrorDiskRead)
    throw PackFault(text_name, 0,
                    std::to_string(text.size()) + " bytes, shorter than " + article + " needs (" + stop + ")");
  throw PackFault(text_name, 0, article + ": " + stop);
}

}  // namespace tools
