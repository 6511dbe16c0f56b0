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
#include "tests/support/test_support.h"

namespace vornel {
namespace {

using test::ScopedFakeClock;
using test::TempDir;
using test::WriteFile;

// What the test tells the watch; shared with the watch the factory makes.
struct FakeNotices {
  bool reportsWriterClose = true;
  FolderNews pending;
};

class FakeFolderWatch final : public FolderWatch {
 public:
  explicit FakeFolderWatch(FakeNotices& notices) : notices_(notices) {}
  bool Active() const override { return true; }
  bool StillWatchesItsPath() const override { return true; }
  bool Wait(unsigned) override { return !notices_.pending.Empty(); }
  FolderNews TakeNews() override { return std::exchange(notices_.pending, {}); }
  bool ReportsWriterClose() const override { return notices_.reportsWriterClose; }

 private:
  FakeNotices& notices_;
};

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
    HotFolderWatch watch([&](const std::string&) { return std::make_unique<FakeFolderWatch>(notices); });
    HeadlessFrontEnd frontEnd;
    ASSERT_TRUE(watch.Refresh(frontEnd, hot.path(), TickCount()));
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
  HotFolderWatch watch([&](const std::string&) { return std::make_unique<FakeFolderWatch>(notices); });
  HeadlessFrontEnd frontEnd;
  ASSERT_TRUE(watch.Refresh(frontEnd, hot.path(), TickCount()));
  EXPECT_FALSE(watch.IsWhole(hot / "never.jpg", 0, TickCount()));
  const std::string image = hot / "a.jpg";
  WriteFile(image, "image");
  EXPECT_FALSE(watch.IsWhole(image, 2000, TickCount()));
  std::filesystem::remove(image);
  watch.Pause(2000);
  EXPECT_FALSE(watch.IsWhole(image, 2000, TickCount()));
}

}  // namespace
}  // namespace vornel
