// What a conversion could not carry over, counted by kind in the order first met, for the one
// warning line that an import prints.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace tools {

class Losses {
 public:
  void Add(const std::string& what, long count = 1) {
    if (count <= 0) return;
    if (counts_.find(what) == counts_.end()) order_.push_back(what);
    counts_[what] += count;
  }
  void Merge(const Losses& other) {
    for (const std::string& what : other.order_) Add(what, other.counts_.at(what));
  }
  bool empty() const { return order_.empty(); }
  long CountOf(const std::string& what) const {
    const auto it = counts_.find(what);
    return it == counts_.end() ? 0 : it->second;
  }
  // "tremolo x3" for each kind.
  std::vector<std::string> Items() const {
    std::vector<std::string> items;
    for (const std::string& what : order_) items.push_back(what + " x" + std::to_string(counts_.at(what)));
    return items;
  }

 private:
  std::vector<std::string> order_;
  std::map<std::string, long> counts_;
};

}  // namespace tools
