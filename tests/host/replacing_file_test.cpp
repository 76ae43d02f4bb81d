// Output files: the target is replaced whole or left as it was; devices are written in place.
#include "host/replacing_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "host_test_support.h"

namespace {

size_t EntriesIn(const std::filesystem::path& folder) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++n;
  return n;
}

TEST(ReplacingFile, ReplacesTheTargetOnlyOnCommit) {
  host_test::ScratchFolder folder;
  const auto target = folder / "out.bin";
  host_test::WriteText(target, "old");
  chmod(target.c_str(), 0640);
  host::ReplacingFile out;
  ASSERT_EQ(out.Open(target), "");
  std::fputs("new bytes", out.file());
  std::fflush(out.file());
  EXPECT_EQ(host_test::ReadBytes(target).size(), 3u) << "the target is untouched while writing";
  ASSERT_EQ(out.Commit(), "");
  EXPECT_EQ(host_test::ReadBytes(target).size(), 9u);
  EXPECT_EQ(EntriesIn(folder.path()), 1u) << "no temporary file is left";
  struct stat st {};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u) << "the replaced file's permissions are kept";
}

TEST(ReplacingFile, AbandonLeavesTheTargetAndRemovesOnlyItsOwnFile) {
  host_test::ScratchFolder folder;
  const auto target = folder / "out.bin";
  host_test::WriteText(target, "old");
  {
    host::ReplacingFile out;
    ASSERT_EQ(out.Open(target), "");
    std::fputs("half", out.file());
  }  // dropped without Commit, as on any error path
  EXPECT_EQ(host_test::ReadBytes(target).size(), 3u);
  EXPECT_EQ(EntriesIn(folder.path()), 1u);
  // A new target that is never committed is never created.
  host::ReplacingFile other;
  ASSERT_EQ(other.Open(folder / "new.bin"), "");
  other.Abandon();
  EXPECT_FALSE(std::filesystem::exists(folder / "new.bin"));
}

TEST(ReplacingFile, RefusesFoldersAndMissingFolders) {
  host_test::ScratchFolder folder;
  host::ReplacingFile out;
  EXPECT_EQ(out.Open(folder.path()), "Is a directory");
  EXPECT_EQ(out.Open(folder / "no/such.bin"), "No such file or directory");
  EXPECT_EQ(out.file(), nullptr);
}

TEST(ReplacingFile, DevicesAreWrittenInPlaceAndStayDevices) {
  struct stat st {};
  // /dev/null takes everything; /dev/full fails the write, and the failure is reported.
  EXPECT_EQ(host::WriteWholeFile("/dev/null", "bytes"), "");
  ASSERT_EQ(stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  if (stat("/dev/full", &st) == 0) {
    EXPECT_EQ(host::WriteWholeFile("/dev/full", std::string(1 << 16, 'x')), "No space left on device");
    ASSERT_EQ(stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
  }
}

}  // namespace
