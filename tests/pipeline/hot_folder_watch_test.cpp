// When the loop takes an image as whole: at once when its writer closed it or
// moved it in whole; otherwise only once its size and time have stayed the
// same for the settle time. The folder's notices come from a fake watch the
// test feeds, time from a fake clock; the images are real files.
#include "pipeline/hot_folder_watch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pipeline/headless_front_end.h"
#include "tests/pipeline/fake_folder_watch.h"
#include "tests/support/test_support.h"

namespace vornel {
namespace {

using test::FakeNotices;
using test::FakeWatches;
using test::ScopedFakeClock;
using test::TempDir;
using test::WriteFile;

// One moment of a case: time passes, the file may grow, news may come, and
// the loop asks whether the image is whole.
struct Step {
  unsigned afterMs;
  std::vector<EntryChange> news;  // of the image, in order
  bool grows = false;
  bool lost = false;  // the system dropped notices
  bool whole;
};

struct Case {
  std::string name;
  bool reportsWriterClose;
  unsigned settleMs;
  std::vector<Step> steps;
};

TEST(HotFolderWatch, TakesAnImageWhenItsWriterIsDoneOrItHasSettled) {
  using enum EntryChange;
  const std::vector<Case> cases = {
      {"closed by its writer", true, 2000,
       {{0, {kWriting}, false, false, false}, {100, {kWhole}, false, false, true}}},
      {"moved in whole", true, 2000, {{0, {kWhole}, false, false, true}}},
      {"written and closed in one pass of news", true, 2000, {{0, {kWriting, kWhole}, false, false, true}}},
      {"being written, unchanged long past the settle time: its close is awaited", true, 2000,
       {{0, {kWriting}, false, false, false}, {5000, {}, false, false, false}, {5000, {}, false, false, false}}},
      {"being written where no close is reported: whole once settled", false, 2000,
       {{0, {kWriting}, false, false, false},
        {1999, {}, false, false, false},
        {1, {}, false, false, true}}},
      {"linked in: judged by settling", true, 2000,
       {{0, {kAppeared}, false, false, false}, {1000, {}, false, false, false}, {1000, {}, false, false, true}}},
      {"found by a listing, no news", true, 2000,
       {{0, {}, false, false, false}, {2000, {}, false, false, true}}},
      {"grows while settling: the settle time starts again", false, 2000,
       {{0, {}, false, false, false},
        {1500, {kWriting}, true, false, false},
        {1999, {}, false, false, false},
        {1, {}, false, false, true}}},
      {"grows with no news at all", true, 2000,
       {{0, {}, false, false, false},
        {2000, {}, true, false, false},
        {1000, {}, false, false, false},
        {1000, {}, false, false, true}}},
      {"no settle time", true, 0, {{0, {}, false, false, true}}},
      {"lost notices forget the writer: judged by settling", true, 2000,
       {{0, {kWriting}, false, false, false},
        {0, {}, false, true, false},
        {2000, {}, false, false, true}}},
      {"written again after a move in: its close is awaited anew", true, 2000,
       {{0, {kWhole, kWriting}, false, false, false}, {3000, {}, false, false, false},
        {0, {kWhole}, false, false, true}}},
      {"removed and written anew", true, 2000,
       {{0, {kWhole, kGone, kWriting}, false, false, false}, {0, {kWhole}, false, false, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedFakeClock time;
    TempDir hot;
    const std::string image = hot / "a.jpg";
    WriteFile(image, "image");
    FakeNotices notices;
    notices.reportsWriterClose = c.reportsWriterClose;
    HotFolderWatch watch(FakeWatches(notices));
    HeadlessFrontEnd frontEnd;
    ASSERT_EQ(watch.Refresh(frontEnd, hot.path(), TickCount()), HotFolderWatch::Look::kFolder);
    for (std::size_t at = 0; at < c.steps.size(); ++at) {
      const Step& step = c.steps[at];
      SCOPED_TRACE("step " + std::to_string(at));
      watch.Pause(step.afterMs);
      if (step.grows) std::ofstream(image, std::ios::binary | std::ios::app) << "more";
      for (EntryChange change : step.news) notices.pending.entries.push_back({"a.jpg", change});
      notices.pending.lost = step.lost;
      watch.ApplyNews();
      EXPECT_EQ(watch.IsWhole(image, c.settleMs, TickCount()), step.whole);
    }
  }
}

// An image that is not there, or went while it settled, is never whole.
TEST(HotFolderWatch, AMissingImageIsNeverWhole) {
  ScopedFakeClock time;
  TempDir hot;
  FakeNotices notices;
  HotFolderWatch watch(FakeWatches(notices));
  HeadlessFrontEnd frontEnd;
  ASSERT_EQ(watch.Refresh(frontEnd, hot.path(), TickCount()), HotFolderWatch::Look::kFolder);
  EXPECT_FALSE(watch.IsWhole(hot / "never.jpg", 0, TickCount()));
  const std::string image = hot / "a.jpg";
  WriteFile(image, "image");
  EXPECT_FALSE(watch.IsWhole(image, 2000, TickCount()));
  std::filesystem::remove(image);
  watch.Pause(2000);
  EXPECT_FALSE(watch.IsWhole(image, 2000, TickCount()));
}


// The folder is listed only when news cannot tell what changed; news of
// images has those images looked at, which costs the same in a folder of a
// million images.
TEST(HotFolderWatch, ListsTheFolderOnlyWhenTheNewsCannotTellWhatChanged) {
  using Look = HotFolderWatch::Look;
  struct Case {
    std::string name;
    std::vector<EntryNotice> news;
    bool lost = false;
    bool folderGone = false;
    Look expected;
  };
  const std::vector<Case> cases = {
      {"no news", {}, false, false, Look::kNothing},
      {"an image moved in", {{"b.jpg", EntryChange::kWhole}}, false, false, Look::kNamedImages},
      {"an image being written", {{"b.png", EntryChange::kWriting}}, false, false, Look::kNamedImages},
      {"an image linked in", {{"b.tif", EntryChange::kAppeared}}, false, false, Look::kNamedImages},
      {"an image removed", {{"a.jpg", EntryChange::kGone}}, false, false, Look::kNamedImages},
      {"a file that is no image", {{"b.txt", EntryChange::kWhole}}, false, false, Look::kNothing},
      {"notices lost", {}, true, false, Look::kFolder},
      {"notices lost beside news of an image", {{"b.jpg", EntryChange::kWhole}}, true, false, Look::kFolder},
      {"the folder went", {}, false, true, Look::kFolder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedFakeClock time;
    TempDir hot;
    WriteFile(hot / "a.jpg", "image");
    FakeNotices notices;
    HotFolderWatch watch(FakeWatches(notices));
    HeadlessFrontEnd frontEnd;
    ASSERT_EQ(watch.Refresh(frontEnd, hot.path(), TickCount()), Look::kFolder);
    watch.Listed(ImageList(hot.path() + kPathSeparator), TickCount());
    watch.Pause(100);
    notices.pending.entries = c.news;
    notices.pending.lost = c.lost;
    notices.pending.folderGone = c.folderGone;
    EXPECT_EQ(watch.Refresh(frontEnd, hot.path(), TickCount()), c.expected);
    // Once looked at, the same news asks nothing more.
    if (c.expected == Look::kFolder) watch.Listed(ImageList(hot.path() + kPathSeparator), TickCount());
    if (c.expected == Look::kNamedImages) watch.LookedAt(ImageList(hot.path() + kPathSeparator));
    watch.Pause(100);
    EXPECT_EQ(watch.Refresh(frontEnd, hot.path(), TickCount()), Look::kNothing);
  }
}

// An image found by a listing with no writer known settles from its first
// look, whatever passes, looks and listings come in between; news of a
// write starts its settling again.
TEST(HotFolderWatch, AWaitingImageKeepsItsSettlingAcrossPassesAndListings) {
  ScopedFakeClock time;
  TempDir hot;
  const std::string folder = hot.path() + kPathSeparator;
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) WriteFile(hot / name, "image");
  FakeNotices notices;
  notices.reportsWriterClose = false;
  HotFolderWatch watch(FakeWatches(notices));
  HeadlessFrontEnd frontEnd;
  ASSERT_EQ(watch.Refresh(frontEnd, hot.path(), TickCount()), HotFolderWatch::Look::kFolder);
  ImageList listed(folder);
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) listed.Add(name);
  watch.Listed(std::move(listed), TickCount());
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) EXPECT_FALSE(watch.IsWhole(hot / name, 2000, TickCount()));

  // A pass found none whole; a look adds an image before them all.
  const ImageList still = watch.Waiting();
  watch.KeepWaiting(still);
  WriteFile(hot / "0.jpg", "image");
  ImageList looked(folder);
  looked.Add("0.jpg");
  watch.LookedAt(looked);
  watch.Pause(1000);
  // b.jpg is written to, and its writer told of.
  notices.pending.entries = {{"b.jpg", EntryChange::kWriting}};
  watch.ApplyNews();
  // A listing finds them again, c.jpg gone meanwhile.
  std::filesystem::remove(hot / "c.jpg");
  ImageList relisted(folder);
  for (const char* name : {"0.jpg", "a.jpg", "b.jpg"}) relisted.Add(name);
  watch.Listed(std::move(relisted), TickCount());
  watch.Pause(1000);
  EXPECT_TRUE(watch.IsWhole(hot / "a.jpg", 2000, TickCount()));
  EXPECT_FALSE(watch.IsWhole(hot / "b.jpg", 2000, TickCount()));
  EXPECT_FALSE(watch.IsWhole(hot / "0.jpg", 2000, TickCount()));
  watch.Pause(2000);
  EXPECT_TRUE(watch.IsWhole(hot / "b.jpg", 2000, TickCount()));
  EXPECT_TRUE(watch.IsWhole(hot / "0.jpg", 2000, TickCount()));

  // A pass took them all but b.jpg.
  ImageList left(folder);
  left.Add("b.jpg");
  watch.KeepWaiting(left);
  ASSERT_EQ(watch.Waiting().Size(), 1u);
  EXPECT_EQ(watch.Waiting().Path(0), hot / "b.jpg");
  watch.KeepWaiting(ImageList(folder));
  EXPECT_TRUE(watch.Waiting().Empty());
}

}  // namespace
}  // namespace vornel
