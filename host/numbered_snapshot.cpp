// Numbered snapshots.
#include "host/numbered_snapshot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/snapshot.h"

namespace host {

namespace {
constexpr int kMostSnapshots = 9999;
}

NumberedSnapshot WriteNumberedSnapshot(const pc::Vga& vga, const std::filesystem::path& folder) {
  NumberedSnapshot result;
  std::string temp = (folder / ".vornelux-snapshot-XXXXXX").string();
  const int fd = mkstemp(temp.data());
  if (fd < 0) {
    result.error = "cannot write in " + folder.string() + ": " + std::strerror(errno);
    return result;
  }
  // mkstemp makes the file private; the picture gets the mode of any new file.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  close(fd);
  if (std::string what = WriteSnapshot(vga, temp); !what.empty()) {
    unlink(temp.c_str());
    result.error = what;
    return result;
  }
  // The name is claimed by creating it, which fails where a file has it already, and the
  // whole picture then takes its place: no file is ever overwritten, none is seen half done.
  for (int n = 1; n <= kMostSnapshots; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "vornelux-%04d.png", n);
    const std::string path = (folder / name).string();
    const int claim = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (claim < 0 && errno == EEXIST) continue;
    if (claim >= 0) close(claim);
    if (claim < 0 || std::rename(temp.c_str(), path.c_str()) != 0) {
      result.error = std::string("cannot write ") + name + ": " + std::strerror(errno);
      if (claim >= 0) unlink(path.c_str());
      unlink(temp.c_str());
      return result;
    }
    result.name = name;
    return result;
  }
  unlink(temp.c_str());
  result.error = "vornelux-0001.png to vornelux-9999.png are all taken";
  return result;
}

}  // namespace host
