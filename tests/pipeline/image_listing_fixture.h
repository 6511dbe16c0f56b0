#pragma once
// A hot folder with the loop's watch over it, fed notices by the test, and
// the images it has waiting for a pass.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pipeline/headless_front_end.h"
#include "pipeline/hot_folder_watch.h"
#include "pipeline/image_listing.h"
#include "tests/pipeline/fake_folder_watch.h"
#include "tests/support/test_support.h"

namespace vornel::test {

class ImageListing : public ::testing::Test {
 protected:
  // The run handled the image as the file there now; with an earlier
  // change time, as the file it was before it was written anew.
  void Handled(const std::string& name, bool writtenSince = false) {
    FileIdentity identity;
    ASSERT_TRUE(IdentityOf(hot / name, identity)) << name;
    if (writtenSince) --identity.changed;
    processed.Add(hot / name, identity);
  }
  void News(const std::string& name, EntryChange change) { notices.pending.entries.push_back({name, change}); }
  // A loop pass's look at the folder, a moment after the last one.
  void Look() {
    watch.Pause(100);
    LookForImages(frontEnd, processed, hot.path(), watch);
  }
  std::vector<std::string> WaitingNames() const {
    std::vector<std::string> names;
    const ImageList& waiting = watch.Waiting();
    for (std::size_t at = 0; at < waiting.Size(); ++at) {
      EXPECT_EQ(waiting.Path(at), hot / std::string(waiting.Name(at)));
      names.emplace_back(waiting.Name(at));
    }
    return names;
  }

  ScopedFakeClock time;
  TempDir hot;
  FakeNotices notices;
  HotFolderWatch watch{FakeWatches(notices)};
  HeadlessFrontEnd frontEnd;
  ProcessedImageList processed;
};

}  // namespace vornel::test
