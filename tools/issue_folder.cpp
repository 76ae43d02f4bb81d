// An issue is only readable with all of its files from one pack: a reader that found a new
// index beside old texts would show garbage, so the files are swapped in as one.
#include "tools/issue_folder.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "host/replacing_file.h"
#include "tools/pack_fault.h"

namespace tools {

namespace {

namespace fs = std::filesystem;

// The temporary folder, removed with whatever is left in it.
class TemporaryFolder {
 public:
  explicit TemporaryFolder(const fs::path& beside) {
    std::string pattern = (beside.parent_path() / ("." + beside.filename().string() + ".pack-XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
      throw PackFault(beside.parent_path().string(), 0,
                      std::string("cannot make a temporary folder here: ") + std::strerror(errno));
    path_ = pattern;
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const fs::path& path() const { return path_; }
  void Forget() { path_.clear(); }

 private:
  fs::path path_;
};

// Refuses a target that a rename could not replace, before anything is moved.
void CheckTarget(const fs::path& target) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(target, ec);
  if (status.type() == fs::file_type::not_found) return;
  if (ec) throw PackFault(target.string(), 0, "cannot be replaced: " + ec.message() + "; nothing was written");
  if (status.type() == fs::file_type::directory)
    throw PackFault(target.string(), 0, "a folder stands where the data file goes; nothing was written");
  if (status.type() != fs::file_type::regular && status.type() != fs::file_type::symlink)
    throw PackFault(target.string(), 0, "not a regular file; nothing was written");
}

// One file's move into the folder, undone when a later one fails.
struct Move {
  fs::path fresh, target, old;  // `old` empty: the target did not exist
  bool placed = false;
  bool old_moved = false;
};

void Undo(std::vector<Move>& moves) {
  std::error_code ignored;
  for (auto move = moves.rbegin(); move != moves.rend(); ++move) {
    if (move->placed && !move->old_moved) fs::remove(move->target, ignored);
    if (move->old_moved) fs::rename(move->old, move->target, ignored);
  }
}

void MoveInto(const fs::path& dir, const fs::path& staged, const std::vector<IssueFile>& files) {
  std::vector<Move> moves;
  for (const IssueFile& file : files) {
    Move move{staged / file.name, dir / file.name, {}};
    std::error_code ec;
    if (fs::symlink_status(move.target, ec).type() != fs::file_type::not_found) {
      move.old = staged / (file.name + ".old");
      // The new file keeps the permissions that the user gave the old one.
      const fs::file_status old = fs::status(move.target, ec);
      if (!ec) fs::permissions(move.fresh, old.permissions(), ec);
    }
    moves.push_back(move);
  }
  for (Move& move : moves) {
    std::error_code ec;
    if (!move.old.empty()) {
      fs::rename(move.target, move.old, ec);
      move.old_moved = !ec;
    }
    if (!ec) fs::rename(move.fresh, move.target, ec);
    move.placed = !ec;
    if (ec) {
      Undo(moves);
      throw PackFault(move.target.string(), 0, "cannot be replaced: " + ec.message() + "; nothing was written");
    }
  }
}

}  // namespace

void PlaceIssueFiles(const fs::path& dir_name, const std::vector<IssueFile>& files) {
  // "issue/" names the folder "issue".
  const fs::path dir = dir_name.filename().empty() ? dir_name.parent_path() : dir_name;
  std::error_code ec;
  const fs::path parent = dir.parent_path().empty() ? fs::path(".") : dir.parent_path();
  fs::create_directories(parent, ec);
  if (ec) throw PackFault(parent.string(), 0, "cannot make the folder: " + ec.message());
  const fs::file_status status = fs::status(dir, ec);
  const bool exists = status.type() != fs::file_type::not_found;
  if (exists && status.type() != fs::file_type::directory)
    throw PackFault(dir.string(), 0, ec ? "cannot be read: " + ec.message() : "not a folder");
  if (exists)
    for (const IssueFile& file : files) CheckTarget(dir / file.name);

  TemporaryFolder staged(parent / dir.filename());
  for (const IssueFile& file : files)
    if (const std::string error = host::WriteWholeFile((staged.path() / file.name).string(), file.bytes);
        !error.empty())
      throw PackFault((dir / file.name).string(), 0, "cannot be written: " + error + "; nothing was written");
  if (!exists) {
    // A new folder goes into place whole with one rename, with the permissions that making it
    // would have given (the temporary folder is the user's alone).
    const mode_t mask = umask(0);
    umask(mask);
    fs::permissions(staged.path(), static_cast<fs::perms>(0777 & ~mask), ec);
    if (!ec) fs::rename(staged.path(), dir, ec);
    if (ec) throw PackFault(dir.string(), 0, "cannot be made: " + ec.message());
    staged.Forget();
    return;
  }
  MoveInto(dir, staged.path(), files);
}

}  // namespace tools
