// The folder watch on a real folder: what each way of writing, moving and
// removing a file is reported as, lost notices, and a folder that goes.
#include "platform/folder_watch.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace vornel {
namespace {

using test::TempDir;
using test::WriteFile;
namespace fs = std::filesystem;

// The last change reported for each name, in the order the names came.
std::vector<std::pair<std::string, EntryChange>> LastChanges(const FolderNews& news) {
  std::vector<std::pair<std::string, EntryChange>> last;
  for (const EntryNotice& entry : news.entries) {
    auto found = std::find_if(last.begin(), last.end(), [&](const auto& item) { return item.first == entry.name; });
    if (found == last.end()) {
      last.emplace_back(entry.name, entry.change);
    } else {
      found->second = entry.change;
    }
  }
  return last;
}

TEST(FolderWatch, ReportsWritersMovesLinksAndRemovals) {
  using Changes = std::vector<std::pair<std::string, EntryChange>>;
  struct Case {
    std::string name;
    std::function<void(const std::string& folder, int& heldOpen)> act;
    Changes expected;
  };
  const std::vector<Case> cases = {
      {"written and closed", [](const std::string& f, int&) { WriteFile(f + "/a.jpg", "image"); },
       {{"a.jpg", EntryChange::kWhole}}},
      {"still open for writing",
       [](const std::string& f, int& heldOpen) {
         heldOpen = open((f + "/a.jpg").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
         ASSERT_EQ(write(heldOpen, "half", 4), 4);
       },
       {{"a.jpg", EntryChange::kWriting}}},
      {"moved in whole",
       [](const std::string& f, int&) {
         WriteFile(f + "/../outside.jpg", "image");
         fs::rename(f + "/../outside.jpg", f + "/a.jpg");
       },
       {{"a.jpg", EntryChange::kWhole}}},
      {"linked in", [](const std::string& f, int&) { fs::create_hard_link(f + "/../kept.jpg", f + "/a.jpg"); },
       {{"a.jpg", EntryChange::kAppeared}}},
      {"removed and moved away",
       [](const std::string& f, int&) {
         fs::remove(f + "/old.jpg");
         fs::rename(f + "/old.png", f + "/../away.png");
       },
       {{"old.jpg", EntryChange::kGone}, {"old.png", EntryChange::kGone}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir root;
    const std::string folder = root / "hot";
    fs::create_directories(folder);
    WriteFile(root / "kept.jpg", "image");
    WriteFile(folder + "/old.jpg", "image");
    WriteFile(folder + "/old.png", "image");
    SystemFolderWatch watch(folder);
    ASSERT_TRUE(watch.Active());
    EXPECT_TRUE(watch.ReportsWriterClose());
    EXPECT_FALSE(watch.Wait(0));
    int heldOpen = -1;
    c.act(folder, heldOpen);
    EXPECT_TRUE(watch.Wait(0));
    const FolderNews news = watch.TakeNews();
    EXPECT_FALSE(news.lost || news.folderGone);
    EXPECT_EQ(LastChanges(news), c.expected);
    // Taken news is gone; a writer's close comes as news of its own.
    EXPECT_FALSE(watch.Wait(0));
    if (heldOpen >= 0) {
      close(heldOpen);
      EXPECT_EQ(LastChanges(watch.TakeNews()), (Changes{{"a.jpg", EntryChange::kWhole}}));
    }
  }
}

TEST(FolderWatch, SaysWhenNoticesWereLost) {
  TempDir root;
  SystemFolderWatch watch(root.path());
  ASSERT_TRUE(watch.Active());
  // More notices than the system keeps for a reader that does not read.
  long limit = 16384;
  std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> limit;
  for (long i = 0; i <= limit / 2 + 1; ++i) {
    WriteFile(root / "noise.dat", "x");
    fs::remove(root / "noise.dat");
  }
  EXPECT_TRUE(watch.Wait(0));
  EXPECT_TRUE(watch.TakeNews().lost);
  EXPECT_TRUE(watch.Active());
}

TEST(FolderWatch, KnowsWhenItsFolderIsGone) {
  struct Case {
    std::string name;
    std::function<void(TempDir& root)> act;
    bool noticed;  // the watch itself reports it
    // A folder made anew may get the inode number of the one just removed,
    // so the path may look the same; the notice tells what happened.
    bool pathSurelyOther;
  };
  const std::vector<Case> cases = {
      {"removed", [](TempDir& root) { fs::remove_all(root / "parent/hot"); }, true, true},
      {"renamed", [](TempDir& root) { fs::rename(root / "parent/hot", root / "parent/old"); }, true, true},
      {"replaced",
       [](TempDir& root) {
         fs::remove_all(root / "parent/hot");
         fs::create_directories(root / "parent/hot");
       },
       true, false},
      // Nothing is reported for the folder when a folder above it moves.
      {"folder above renamed",
       [](TempDir& root) {
         fs::rename(root / "parent", root / "other");
         fs::create_directories(root / "parent/hot");
       },
       false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir root;
    fs::create_directories(root / "parent/hot");
    SystemFolderWatch watch(root / "parent/hot");
    ASSERT_TRUE(watch.Active());
    EXPECT_TRUE(watch.StillWatchesItsPath());
    c.act(root);
    if (c.pathSurelyOther) {
      EXPECT_FALSE(watch.StillWatchesItsPath());
    }
    EXPECT_EQ(watch.TakeNews().folderGone, c.noticed);
    EXPECT_EQ(watch.Active(), !c.noticed);
  }
  TempDir root;
  EXPECT_FALSE(SystemFolderWatch(root / "missing").Active());
  WriteFile(root / "file", "not a folder");
  EXPECT_FALSE(SystemFolderWatch(root / "file").Active());
}

}  // namespace
}  // namespace vornel
