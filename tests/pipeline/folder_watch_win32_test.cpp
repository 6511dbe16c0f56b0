// The folder watch on a real folder under Windows: what each way of writing,
// moving and removing a file is reported as, and a folder that goes. Windows
// reports writes but not a writer's close, so a file written in place stays
// "being written" until it is seen unchanged for a while.
#include "platform/folder_watch.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace vornel {
namespace {

using test::TempDir;
using test::WriteFile;
namespace fs = std::filesystem;
using Changes = std::vector<std::pair<std::string, EntryChange>>;

// The last change reported for each name, in the order the names came.
Changes LastChanges(const FolderNews& news) {
  Changes last;
  for (const EntryNotice& entry : news.entries) {
    auto found = std::find_if(last.begin(), last.end(), [&](const auto& item) { return item.first == entry.name; });
    if (found == last.end()) last.emplace_back(entry.name, entry.change);
    else found->second = entry.change;
  }
  return last;
}

// News arrives from the system's side a moment after the change, and may
// come in more than one read: taken until it tells of every change expected,
// or nothing more comes for 5 s.
FolderNews NewsOf(SystemFolderWatch& watch, const Changes& expected) {
  FolderNews all;
  while (LastChanges(all) != expected && watch.Wait(5000)) {
    const FolderNews news = watch.TakeNews();
    all.lost = all.lost || news.lost;
    all.folderGone = all.folderGone || news.folderGone;
    all.entries.insert(all.entries.end(), news.entries.begin(), news.entries.end());
  }
  return all;
}

TEST(FolderWatchWindows, ReportsWritesMovesLinksAndRemovals) {
  struct Case {
    std::string name;
    std::function<void(const std::string& folder)> act;
    Changes expected;
  };
  const std::vector<Case> cases = {
      {"written", [](const std::string& f) { WriteFile(f + "\\a.jpg", "image"); },
       {{"a.jpg", EntryChange::kWriting}}},
      // A file moved in from another folder is reported as added, like a
      // new one; within the folder a rename gives the new name whole.
      {"moved in from elsewhere",
       [](const std::string& f) {
         WriteFile(f + "\\..\\outside.jpg", "image");
         fs::rename(f + "\\..\\outside.jpg", f + "\\a.jpg");
       },
       {{"a.jpg", EntryChange::kWriting}}},
      {"renamed within", [](const std::string& f) { fs::rename(f + "\\old.jpg", f + "\\a.jpg"); },
       {{"old.jpg", EntryChange::kGone}, {"a.jpg", EntryChange::kWhole}}},
      {"linked in",
       [](const std::string& f) { fs::create_hard_link(f + "\\..\\kept.jpg", f + "\\a.jpg"); },
       {{"a.jpg", EntryChange::kAppeared}}},
      {"removed and moved away",
       [](const std::string& f) {
         fs::remove(f + "\\old.jpg");
         fs::rename(f + "\\old.png", f + "\\..\\away.png");
       },
       {{"old.jpg", EntryChange::kGone}, {"old.png", EntryChange::kGone}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir root;
    const std::string folder = root / "hot";
    fs::create_directories(folder);
    WriteFile(root / "kept.jpg", "image");
    WriteFile(folder + "\\old.jpg", "image");
    WriteFile(folder + "\\old.png", "image");
    SystemFolderWatch watch(folder);
    ASSERT_TRUE(watch.Active());
    EXPECT_FALSE(watch.ReportsWriterClose());
    EXPECT_FALSE(watch.Wait(0));
    c.act(folder);
    const FolderNews news = NewsOf(watch, c.expected);
    EXPECT_FALSE(news.lost || news.folderGone);
    EXPECT_EQ(LastChanges(news), c.expected);
    EXPECT_FALSE(watch.Wait(0));
    EXPECT_TRUE(watch.Active());
  }
}

// A folder removed while it is watched stays on disk, marked for deletion,
// until the watch lets go of it; Wine does not mark it, so only a rename is
// shown here.
TEST(FolderWatchWindows, KnowsWhenItsFolderIsGone) {
  const std::vector<std::pair<std::string, std::function<void(TempDir&)>>> cases = {
      {"renamed", [](TempDir& root) { fs::rename(root / "parent\\hot", root / "parent\\old"); }},
      {"folder above renamed", [](TempDir& root) { fs::rename(root / "parent", root / "other"); }},
  };
  for (const auto& [name, act] : cases) {
    SCOPED_TRACE(name);
    TempDir root;
    fs::create_directories(root / "parent\\hot");
    SystemFolderWatch watch(root / "parent\\hot");
    ASSERT_TRUE(watch.Active());
    EXPECT_TRUE(watch.StillWatchesItsPath());
    act(root);
    EXPECT_FALSE(watch.StillWatchesItsPath());
    // Told at once, whether or not the system's own notice has come yet.
    EXPECT_TRUE(watch.TakeNews().folderGone);
    EXPECT_FALSE(watch.Active());
  }
  TempDir root;
  EXPECT_FALSE(SystemFolderWatch(root / "missing").Active());
  WriteFile(root / "file", "not a folder");
  EXPECT_FALSE(SystemFolderWatch(root / "file").Active());
}

}  // namespace
}  // namespace vornel
