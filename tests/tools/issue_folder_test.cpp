// The six data files put into their folder together: a new folder whole, an old issue's files
// replaced all at once, or nothing changed at all.
#include "tools/issue_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>

#include "../support/tool_files.h"
#include "tools/pack_fault.h"

namespace {

namespace fs = std::filesystem;

const char* const kNames[] = {"DATA.001", "DATA.002", "DATA.003", "DATA.004", "DATA.005", "DATA.006"};

// The six files, each holding its name after `tag`.
struct Issue {
  // Each file's content is its tag followed by its name; for example, tag "new " gives "new
  // DATA.003" in DATA.003.
  explicit Issue(const std::string& tag) {
    for (const char* name : kNames) texts.push_back(tag + name);
    for (size_t i = 0; i < texts.size(); ++i) files.push_back({kNames[i], texts[i]});
  }
  std::vector<std::string> texts;
  std::vector<tools::IssueFile> files;
};

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  // Sorting makes the comparisons independent of directory iteration order.
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

fs::perms Permissions(const fs::path& path) { return fs::status(path).permissions(); }

void ExpectIssue(const fs::path& dir, const std::string& tag) {
  for (const char* name : kNames) EXPECT_EQ(toolfix::ReadText(dir / name), tag + name) << dir / name;
}

TEST(IssueFolder, AMissingFolderIsMadeWholeWithTheUsualPermissions) {
  toolfix::ScratchDir scratch;
  const fs::path dir = scratch / "a/b/issue";
  tools::PlaceIssueFiles(dir, Issue("new ").files);
  ExpectIssue(dir, "new ");
  EXPECT_EQ(Names(scratch / "a/b"), std::vector<std::string>{"issue"});
  // The umask can only be read by setting it, so the second call restores the value that was read.
  const mode_t mask = umask(0);
  umask(mask);
  // For example, a mask of 022 gives 0755 for the new folder.
  EXPECT_EQ(Permissions(dir), static_cast<fs::perms>(0777 & ~mask));
}

TEST(IssueFolder, AnOldIssueIsReplacedAndTheFolderKeepsItsOtherFiles) {
  toolfix::ScratchDir scratch;
  const fs::path dir = scratch / "issue";
  tools::PlaceIssueFiles(dir, Issue("old ").files);
  toolfix::WriteBytes(dir / "notes.txt", {'m', 'y'});
  // A permission set on an old data file must survive the replacement.
  fs::permissions(dir / "DATA.002", fs::perms::owner_read | fs::perms::owner_write);
  tools::PlaceIssueFiles(dir, Issue("new ").files);
  ExpectIssue(dir, "new ");
  EXPECT_EQ(toolfix::ReadText(dir / "notes.txt"), "my");
  EXPECT_EQ(Permissions(dir / "DATA.002"), fs::perms::owner_read | fs::perms::owner_write);
  // Only the folder remains beside it, so no staging files are left next to it.
  EXPECT_EQ(Names(scratch.path()), std::vector<std::string>{"issue"});
}

TEST(IssueFolder, WhatCannotBeReplacedLeavesEveryFileAsItWas) {
  struct Case {
    const char* name;
    bool old_issue;  // an issue there before, but for DATA.004
    std::function<void(const fs::path&)> spoil;
    std::string at;  // the path the fault names, below the scratch folder
  };
  const Case cases[] = {
      {"a folder for a data file", true, [](const fs::path& dir) { fs::create_directories(dir / "DATA.004/x"); },
       "issue/DATA.004"},
      {"a file for the folder", false, [](const fs::path& dir) { toolfix::WriteBytes(dir, {'x'}); }, "issue"},
  };
  for (const Case& c : cases) {
    toolfix::ScratchDir scratch;
    const fs::path dir = scratch / "issue";
    if (c.old_issue) {
      tools::PlaceIssueFiles(dir, Issue("old ").files);
      // DATA.004 is removed so that the first case can put a folder in its place.
      fs::remove(dir / "DATA.004");
    }
    c.spoil(dir);
    try {
      tools::PlaceIssueFiles(dir, Issue("new ").files);
      ADD_FAILURE() << c.name << ": placed";
    } catch (const tools::PackFault& fault) {
      // The fault must name the exact path that blocked the placing.
      EXPECT_EQ(fault.file(), (scratch / c.at).string()) << c.name;
    }
    if (c.old_issue) {
      for (const char* name : kNames) {
        if (std::string(name) == "DATA.004") continue;
        EXPECT_EQ(toolfix::ReadText(dir / name), std::string("old ") + name) << c.name;
      }
    } else {
      // A plain file standing where the folder should be keeps its content.
      EXPECT_EQ(toolfix::ReadText(dir), "x");
    }
    EXPECT_EQ(Names(scratch.path()), std::vector<std::string>{"issue"}) << c.name;
  }
}

}  // namespace
