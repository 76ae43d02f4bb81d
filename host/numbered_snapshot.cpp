// Numbered snapshots.
#include "host/numbered_snapshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/snapshot.h"

namespace host {

namespace {
constexpr int kMostSnapshots = 9999;
}

NumberedSnapshot WriteNumberedSnapshot(const pc::Vga& vga, const std::filesystem::path& folder) {
  NumberedSnapshot result;
  // The name is claimed by creating it, which fails where a file has it already, and the
  // picture then replaces the empty claim whole (WriteSnapshot writes beside it and renames):
  // no file is ever overwritten, none is seen half done. The claim gets the mode of any new
  // file, which the picture keeps.
  for (int n = 1; n <= kMostSnapshots; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "vornelux-%04d.png", n);
    const std::string path = (folder / name).string();
    const int claim = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (claim < 0 && errno == EEXIST) continue;
    if (claim < 0) {
      result.error = "cannot write in " + folder.string() + ": " + std::strerror(errno);
      return result;
    }
    close(claim);
    if (std::string what = WriteSnapshot(vga, path); !what.empty()) {
      unlink(path.c_str());
      result.error = what;
      return result;
    }
    result.name = name;
    return result;
  }
  result.error = "vornelux-0001.png to vornelux-9999.png are all taken";
  return result;
}

}  // namespace host
