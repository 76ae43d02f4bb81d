// Files of the data folder: read where the program reads them, never loaded whole, and a file
// too large for the 32-bit size of a DOS file refused rather than given a wrapped size. The
// large files are sparse: they take no room and no time to make.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pc/dos.h"
#include "platform/run_time_errors.h"

namespace {

class SparseFolder {
 public:
  SparseFolder() : path_(std::filesystem::temp_directory_path() / ("vx_dos_sparse_" + std::to_string(getpid()))) {
    std::filesystem::create_directories(path_);
  }
  ~SparseFolder() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }

  // A file of `bytes` bytes, all zero but `head` at its start and `tail` at its end.
  void Make(const std::string& name, uint64_t bytes, const std::string& head = "", const std::string& tail = "") {
    const int fd = open((path_ / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(bytes)), 0);
    ASSERT_EQ(pwrite(fd, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
    ASSERT_EQ(pwrite(fd, tail.data(), tail.size(), static_cast<off_t>(bytes - tail.size())),
              static_cast<ssize_t>(tail.size()));
    close(fd);
  }

 private:
  std::filesystem::path path_;
};

// The process's resident memory, in bytes.
uint64_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  uint64_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

std::string ReadAt(pc::Dos& dos, int32_t handle, uint32_t position, uint32_t count) {
  std::vector<char> buffer(count);
  uint32_t actual = 0;
  EXPECT_EQ(dos.Seek(handle, position), 0);
  EXPECT_EQ(dos.Read(handle, buffer.data(), count, actual), 0);
  return std::string(buffer.data(), actual);
}

TEST(DosHostFiles, AreReadWhereTheProgramReadsWithoutBeingLoadedWhole) {
  SparseFolder folder;
  constexpr uint64_t kBytes = 64u << 20;
  folder.Make("DATA.001", kBytes, "BEGIN", "END!");
  pc::Dos dos(folder.path(), {}, 1000);
  const uint64_t before = ResidentBytes();
  int32_t h = 0;
  ASSERT_EQ(dos.Open("DATA.001", h), 0);
  EXPECT_LT(ResidentBytes() - before, kBytes / 4);
  uint32_t size = 0;
  EXPECT_EQ(dos.Size(h, size), 0);
  EXPECT_EQ(size, kBytes);
  EXPECT_EQ(ReadAt(dos, h, kBytes - 4, 100), "END!");  // the read stops at the end
  EXPECT_EQ(ReadAt(dos, h, 0, 5), "BEGIN");
  EXPECT_EQ(ReadAt(dos, h, kBytes, 1), "");
  EXPECT_EQ(dos.Close(h), 0);
  EXPECT_LT(ResidentBytes() - before, kBytes / 4);
}

struct SizeCase {
  const char* name;
  uint64_t bytes;
  uint16_t open_error;
  std::string report;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class DosFileSize : public testing::TestWithParam<SizeCase> {};

TEST_P(DosFileSize, FitsInThirtyTwoBitsOrTheFileIsRefused) {
  SparseFolder folder;
  folder.Make("DATA.001", GetParam().bytes, "", "Z");
  std::vector<std::string> reports;
  pc::Dos dos(folder.path(), {}, 1000, [&](std::string_view line) { reports.emplace_back(line); });
  int32_t h = 0;
  ASSERT_EQ(dos.Open("DATA.001", h), GetParam().open_error);
  if (GetParam().open_error == 0) {
    uint32_t size = 0;
    EXPECT_EQ(dos.Size(h, size), 0);
    EXPECT_EQ(size, GetParam().bytes);
    EXPECT_EQ(ReadAt(dos, h, size - 1, 2), "Z");
    EXPECT_EQ(dos.Close(h), 0);
    EXPECT_TRUE(reports.empty());
  } else {
    EXPECT_EQ(reports, std::vector<std::string>{GetParam().report});
    EXPECT_EQ(dos.open_files(), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, DosFileSize,
    testing::Values(
        SizeCase{"TheLargestThatFits", 0xFFFFFFFFull, 0, ""},
        SizeCase{"FourGiB", 0x100000000ull, platform::kErrorFileAccessDenied,
                 "vornelux: DATA.001: 4294967296 bytes, more than a DOS file can hold (4 GiB less one byte)"},
        SizeCase{"MoreThanFourGiB", 0x100000000ull + 600, platform::kErrorFileAccessDenied,
                 "vornelux: DATA.001: 4294967896 bytes, more than a DOS file can hold (4 GiB less one byte)"}),
    [](const testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

}  // namespace
