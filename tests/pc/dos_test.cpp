// The operating system's services: files of the current directory, the memory account.
#include "pc/dos.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "pc/machine.h"
#include "platform/dos.h"

namespace {

// One in-memory file of five bytes, 1 to 5, under a name in capitals, so that a test needs no
// disk.
pc::MemoryFiles OneFile() {
  pc::MemoryFiles files;
  files["DATA.001"] = std::make_shared<pc::FileBytes>(pc::FileBytes{1, 2, 3, 4, 5});
  return files;
}

TEST(DosFiles, ReadsSeeksAndReportsShortReads) {
  // No directory, the one memory file, and a free amount of 1000.
  pc::Dos dos(std::nullopt, OneFile(), 1000);
  int32_t h = 0;
  ASSERT_EQ(dos.Open("data.001", h), 0);  // names are case-blind
  uint32_t size = 0;
  EXPECT_EQ(dos.Size(h, size), 0);
  EXPECT_EQ(size, 5u);
  uint8_t buf[8] = {};
  uint32_t got = 0;
  // After seeking to 3 only bytes 4 and 5 remain, so a read of 8 succeeds with a status of 0 and a
  // count of 2: a short read is not an error.
  EXPECT_EQ(dos.Seek(h, 3), 0);
  EXPECT_EQ(dos.Read(h, buf, 8, got), 0);
  EXPECT_EQ(got, 2u);
  EXPECT_EQ(buf[0], 4);
  EXPECT_EQ(dos.Seek(h, 100), 0);  // past the end: the next read brings nothing
  EXPECT_EQ(dos.Read(h, buf, 1, got), 0);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(dos.Close(h), 0);
  // The handle is no longer open, so a second Close and any later Read are refused with a nonzero
  // status.
  EXPECT_NE(dos.Close(h), 0);
  EXPECT_NE(dos.Read(h, buf, 1, got), 0);
}

TEST(DosFiles, OnlyPlainNamesOfTheCurrentDirectoryAreFound) {
  const auto dir = std::filesystem::temp_directory_path() / "vx_dos_test";
  std::filesystem::create_directories(dir / "sub");
  std::ofstream(dir / "Data.002") << "abcd";
  std::ofstream(dir / "sub" / "DATA.003") << "x";
  // The directory on disk and no memory files: names are looked up in that one directory.
  pc::Dos dos(dir, {}, 1000);
  int32_t h = 0;
  // The file on disk is "Data.002", so the lookup matches names without regard to case.
  EXPECT_EQ(dos.Open("DATA.002", h), 0);
  // A path into a subdirectory, a parent reference, a drive prefix, an empty name and an absent
  // name all give file-not-found, even when they lead to a file that exists.
  for (const char* name : {"sub/DATA.003", "..", "../vx_dos_test/Data.002", "C:DATA.002", "", "DATA.009"})
    EXPECT_EQ(dos.Open(name, h), platform::kErrorFileNotFound) << name;
  std::filesystem::remove_all(dir);
}

TEST(DosMemory, AllocationsDrawOnTheFreeAmountAndReleasesReturnToIt) {
  pc::Dos dos(std::nullopt, {}, 1000);
  void* early = dos.Allocate(100);  // before the program first asks: not counted
  EXPECT_EQ(dos.free_memory(), 1000u);
  void* a = dos.Allocate(600);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(dos.free_memory(), 400u);
  // 401 is one more than the 400 left, so the allocation fails with null.
  EXPECT_EQ(dos.Allocate(401), nullptr);
  dos.Release(a, 600);
  EXPECT_EQ(dos.free_memory(), 1000u);
  // The uncounted early block goes back without raising the free amount above 1000.
  dos.Release(early, 100);
  EXPECT_EQ(dos.free_memory(), 1000u);
}

// A request of 2000 against a configured 1000 ends the run: Run returns 203 and last_stop carries
// the runtime-error report.
TEST(DosMemory, AnAllocationBeyondTheFreeAmountStopsWithTheOutOfMemoryReport) {
  pc::MachineConfig config;
  config.free_memory = 1000;
  pc::Machine machine(config);
  const int code = machine.Run([] {
    platform::MemoryFree();
    platform::MemoryAllocate(2000);
  });
  EXPECT_EQ(code, 203);
  EXPECT_EQ(machine.last_stop().report, "Runtime error 203: heap overflow error.");
}

}  // namespace
