// Snapshots by key: numbered names in the working folder, never over a file that is there.
#include "host/numbered_snapshot.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "host_test_support.h"

namespace {

TEST(NumberedSnapshot, TakesTheNextFreeNameAndLeavesOtherFilesAlone) {
  host_test::ScratchFolder folder;
  pc::Vga vga([] { return false; });
  const mode_t mask = umask(022);
  host_test::WriteText(folder / "vornelux-0001.png", "mine");
  host_test::WriteText(folder / "vornelux-0003.png", "mine too");
  std::vector<std::string> names;
  for (int i = 0; i < 3; ++i) {
    const host::NumberedSnapshot shot = host::WriteNumberedSnapshot(vga, folder.path());
    EXPECT_EQ(shot.error, "");
    names.push_back(shot.name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"vornelux-0002.png", "vornelux-0004.png", "vornelux-0005.png"}));
  EXPECT_EQ(host_test::ReadBytes(folder / "vornelux-0001.png").size(), 4u);
  EXPECT_EQ(host_test::ReadBytes(folder / "vornelux-0003.png").size(), 8u);
  const auto png = host_test::ReadBytes(folder / "vornelux-0002.png");
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png[1], 'P');
  // Nothing else is left behind: no temporary file.
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) ++files;
  EXPECT_EQ(files, 5u);
  // Readable as any new file is, not private like a temporary one.
  struct stat st {};
  ASSERT_EQ(stat((folder / "vornelux-0002.png").c_str(), &st), 0);
  EXPECT_NE(st.st_mode & S_IRGRP, 0u);
  umask(mask);
}

TEST(NumberedSnapshot, AFolderThatCannotBeWrittenIsReported) {
  pc::Vga vga([] { return false; });
  const host::NumberedSnapshot shot = host::WriteNumberedSnapshot(vga, "/nonexistent-folder");
  EXPECT_EQ(shot.name, "");
  EXPECT_NE(shot.error.find("/nonexistent-folder"), std::string::npos) << shot.error;
}

}  // namespace
