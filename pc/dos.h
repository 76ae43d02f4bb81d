// The operating system's services: read-only files of the data folder (or of files held in
// memory, such as the built-in demo issue), the memory account, environment, command line.
// A file of the folder is read where the program reads it, never loaded whole: an issue's
// files may be far larger than what the program takes of them.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pc {

using FileBytes = std::vector<uint8_t>;
// Files by their DOS name (upper case), for a machine whose current directory is in memory.
using MemoryFiles = std::map<std::string, std::shared_ptr<const FileBytes>>;

class Dos {
 public:
  // One line for the user about a file the program cannot be given (see Open).
  using Report = std::function<void(std::string_view line)>;
  Dos(std::optional<std::filesystem::path> directory, MemoryFiles files, uint32_t free_memory, Report report = {});
  ~Dos();
  Dos(const Dos&) = delete;
  Dos& operator=(const Dos&) = delete;

  // A file of 4 GiB or more is refused with "file access denied", said through the report:
  // its size does not fit the 32 bits of a DOS file's size and position, and no DOS disk
  // holds one, so the program meets it as any file it may not open.
  uint16_t Open(std::string_view name, int32_t& handle);
  uint16_t Seek(int32_t handle, uint32_t position);
  uint16_t Read(int32_t handle, void* buffer, uint32_t count, uint32_t& actual);
  uint16_t Size(int32_t handle, uint32_t& size);
  uint16_t Close(int32_t handle);
  size_t open_files() const { return open_.size(); }

  // nullptr when the request is larger than the free amount. The free amount given at start
  // is what the program is told when it first asks: blocks taken before that are not counted.
  void* Allocate(uint32_t bytes);
  void Release(void* block, uint32_t bytes);
  uint32_t free_memory();

 private:
  struct OpenFile {
    std::shared_ptr<const FileBytes> bytes;  // a file held in memory, or
    int fd = -1;                             // a file of the folder
    uint32_t size = 0;
    uint32_t position = 0;
  };
  uint16_t Find(std::string_view name, OpenFile& file) const;

  std::optional<std::filesystem::path> directory_;
  MemoryFiles files_;
  Report report_;
  std::map<int32_t, OpenFile> open_;
  int32_t next_handle_ = 5;  // 0..4 are the standard handles
  mutable std::mutex memory_mutex_;
  uint32_t free_;
  bool free_queried_ = false;
  std::unordered_map<void*, uint32_t> blocks_;
};

}  // namespace pc
