// The operating system's services.
#include "pc/dos.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>

#include "pc/machine_stop.h"
#include "platform/dos.h"

namespace pc {

namespace {

std::string Upper(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

// A name in the current directory: no drive, no path, no parent.
bool PlainName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of("/\\:") == std::string_view::npos;
}

}  // namespace

Dos::Dos(std::optional<std::filesystem::path> directory, MemoryFiles files, uint32_t free_memory)
    : directory_(std::move(directory)), files_(std::move(files)), free_(free_memory) {}

Dos::~Dos() {
  for (auto& [block, bytes] : blocks_) std::free(block);
}

std::shared_ptr<const FileBytes> Dos::Find(std::string_view name) const {
  if (!PlainName(name)) return nullptr;
  const std::string wanted = Upper(name);
  if (!directory_) {
    auto it = files_.find(wanted);
    return it == files_.end() ? nullptr : it->second;
  }
  // DOS names are case-blind: take the directory entry whose upper-case name matches.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(*directory_, ec)) {
    if (Upper(entry.path().filename().string()) != wanted) continue;
    if (!entry.is_regular_file(ec)) return nullptr;
    std::ifstream in(entry.path(), std::ios::binary);
    if (!in) return nullptr;
    auto bytes = std::make_shared<FileBytes>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes;
  }
  return nullptr;
}

uint16_t Dos::Open(std::string_view name, int32_t& handle) {
  auto bytes = Find(name);
  if (!bytes) return platform::kErrorFileNotFound;
  if (open_.size() >= 15) return 4;
  handle = next_handle_++;
  open_[handle] = OpenFile{std::move(bytes), 0};
  return 0;
}

uint16_t Dos::Seek(int32_t handle, uint32_t position) {
  auto it = open_.find(handle);
  if (it == open_.end()) return platform::kErrorFileNotOpen;
  it->second.position = position;
  return 0;
}

uint16_t Dos::Read(int32_t handle, void* buffer, uint32_t count, uint32_t& actual) {
  actual = 0;
  auto it = open_.find(handle);
  if (it == open_.end()) return platform::kErrorFileNotOpen;
  OpenFile& f = it->second;
  const uint64_t size = f.bytes->size();
  if (f.position < size) {
    actual = static_cast<uint32_t>(std::min<uint64_t>(count, size - f.position));
    std::copy_n(f.bytes->data() + f.position, actual, static_cast<uint8_t*>(buffer));
  }
  f.position += actual;
  return 0;
}

uint16_t Dos::Size(int32_t handle, uint32_t& size) {
  auto it = open_.find(handle);
  if (it == open_.end()) return platform::kErrorFileNotOpen;
  size = static_cast<uint32_t>(it->second.bytes->size());
  return 0;
}

uint16_t Dos::Close(int32_t handle) { return open_.erase(handle) ? 0 : platform::kErrorInvalidHandle; }

void* Dos::Allocate(uint32_t bytes) {
  std::lock_guard lock(memory_mutex_);
  // Until the program first asks, the free amount it will be told stays as configured: what
  // it takes before then is never charged, and so never refused.
  if (free_queried_ && bytes > free_) return nullptr;
  void* block = std::calloc(bytes == 0 ? 1 : bytes, 1);
  if (!block) return nullptr;
  const uint32_t charged = free_queried_ ? bytes : 0;
  free_ -= charged;
  blocks_[block] = charged;
  return block;
}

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
  free_queried_ = true;
  return free_;
}

}  // namespace pc
