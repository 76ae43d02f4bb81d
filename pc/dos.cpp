// The operating system's services.
#include "pc/dos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "pc/machine_stop.h"
#include "platform/dos.h"

namespace pc {

namespace {

// A DOS file's size and position are 32-bit counts.
constexpr uint64_t kLargestFile = 0xFFFFFFFFull;

std::string Upper(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

// A name in the current directory: no drive, no path, no parent.
bool PlainName(std::string_view name) {
  // Rejects empty names, "." and "..", and any path separator or drive colon, so nothing outside
  // the current directory is reachable.
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of("/\\:") == std::string_view::npos;
}

}  // namespace

Dos::Dos(std::optional<std::filesystem::path> directory, MemoryFiles files, uint32_t free_memory, Report report)
    : directory_(std::move(directory)), files_(std::move(files)), report_(std::move(report)), free_(free_memory) {}

Dos::~Dos() {
  for (auto& [handle, file] : open_)
    if (file.fd >= 0) close(file.fd);
  for (auto& [block, bytes] : blocks_) std::free(block);
}

uint16_t Dos::Find(std::string_view name, OpenFile& file) const {
  if (!PlainName(name)) return platform::kErrorFileNotFound;
  const std::string wanted = Upper(name);
  // Memory files are keyed by upper-case name, so an exact lookup of the upper-cased request
  // suffices.
  if (!directory_) {
    auto it = files_.find(wanted);
    if (it == files_.end()) return platform::kErrorFileNotFound;
    file.bytes = it->second;
    file.size = static_cast<uint32_t>(it->second->size());
    return 0;
  }
  // DOS names are case-blind: take the directory entry whose upper-case name matches.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(*directory_, ec)) {
    if (Upper(entry.path().filename().string()) != wanted) continue;
    // The first case-blind match decides: a directory or other non-regular entry with that name
    // counts as not found rather than searching further.
    if (!entry.is_regular_file(ec)) return platform::kErrorFileNotFound;
    const int fd = open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return platform::kErrorFileNotFound;
    struct stat st;
    if (fstat(fd, &st) != 0) {
      close(fd);
      return platform::kErrorFileNotFound;
    }
    // A size above 0xFFFFFFFF cannot be held in the 32-bit size, so the file is refused instead of
    // truncated.
    if (static_cast<uint64_t>(st.st_size) > kLargestFile) {
      close(fd);
      if (report_)
        report_("vornelux: " + entry.path().filename().string() + ": " + std::to_string(st.st_size) +
                " bytes, more than a DOS file can hold (4 GiB less one byte)");
      return platform::kErrorFileAccessDenied;
    }
    file.fd = fd;
    file.size = static_cast<uint32_t>(st.st_size);
    return 0;
  }
  return platform::kErrorFileNotFound;
}

uint16_t Dos::Open(std::string_view name, int32_t& handle) {
  OpenFile file;
  if (const uint16_t error = Find(name, file); error != 0) return error;
  // At most 15 files open at once; the descriptor Find opened is not stored on refusal, so it is
  // closed here.
  if (open_.size() >= 15) {
    if (file.fd >= 0) close(file.fd);
    return platform::kErrorTooManyOpenFiles;
  }
  // Handles start at 5 and only count up: a closed handle's number is never given out again.
  handle = next_handle_++;
  open_[handle] = std::move(file);
  return 0;
}

uint16_t Dos::Seek(int32_t handle, uint32_t position) {
  auto it = open_.find(handle);
  if (it == open_.end()) return platform::kErrorFileNotOpen;
  // Any position is accepted, even past the end; a later Read there returns zero bytes with
  // success.
  it->second.position = position;
  return 0;
}

uint16_t Dos::Read(int32_t handle, void* buffer, uint32_t count, uint32_t& actual) {
  actual = 0;
  auto it = open_.find(handle);
  if (it == open_.end()) return platform::kErrorFileNotOpen;
  OpenFile& f = it->second;
  // The request is cut to the bytes left: with size 100 and position 90, a count of 30 becomes 10.
  if (f.position < f.size)
    count = static_cast<uint32_t>(std::min<uint64_t>(count, f.size - f.position));
  else
    count = 0;
  if (f.bytes && count > 0) {
    std::copy_n(f.bytes->data() + f.position, count, static_cast<uint8_t*>(buffer));
    actual = count;
  }
  // A file that shrank since it was opened gives what it still has.
  while (f.fd >= 0 && actual < count) {
    // Reads continue from where the last pread stopped, retrying on EINTR; a zero return ends the
    // loop early, so actual may be less than count.
    const ssize_t n = pread(f.fd, static_cast<uint8_t*>(buffer) + actual, count - actual, off_t{f.position} + actual);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return platform::kErrorDiskRead;
    if (n == 0) break;
    actual += static_cast<uint32_t>(n);
  }
  // The position moves only by what was actually delivered.
  f.position += actual;
  return 0;
}

uint16_t Dos::Size(int32_t handle, uint32_t& size) {
  auto it = open_.find(handle);
  if (it == open_.end()) return platform::kErrorFileNotOpen;
  size = it->second.size;
  return 0;
}

uint16_t Dos::Close(int32_t handle) {
  auto it = open_.find(handle);
  if (it == open_.end()) return platform::kErrorInvalidHandle;
  if (it->second.fd >= 0) close(it->second.fd);
  open_.erase(it);
  return 0;
}

void* Dos::Allocate(uint32_t bytes) {
  std::lock_guard lock(memory_mutex_);
  // Until the program first asks, the free amount it will be told stays as configured: what
  // it takes before then is never charged, and so never refused.
  if (free_queried_ && bytes > free_) return nullptr;
  // Zeroed memory, and at least one byte so a zero-size request still gets a block of its own.
  void* block = std::calloc(bytes == 0 ? 1 : bytes, 1);
  if (!block) return nullptr;
  // Each block records what it was charged so Release returns exactly that: with free 1000 after
  // the first query, Allocate(300) leaves 700, and its Release restores 1000; blocks taken before
  // the query give back 0.
  const uint32_t charged = free_queried_ ? bytes : 0;
  free_ -= charged;
  blocks_[block] = charged;
  return block;
}

// The size argument is unused; the charge recorded at Allocate is what gets returned.
void Dos::Release(void* block, uint32_t) {
  if (!block) return;
  std::lock_guard lock(memory_mutex_);
  auto it = blocks_.find(block);
  if (it == blocks_.end()) return;  // not ours: the heap ignores it rather than corrupt itself
  free_ += it->second;
  std::free(block);
  blocks_.erase(it);
}

uint32_t Dos::free_memory() {
  std::lock_guard lock(memory_mutex_);
  // From the first query on, every Allocate is charged against and limited by the free amount.
  free_queried_ = true;
  return free_;
}

}  // namespace pc
