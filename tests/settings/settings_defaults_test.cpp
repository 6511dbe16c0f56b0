#include <gtest/gtest.h>

#include "platform/fs.h"
#include "files/processed_images.h"
#include "settings/run_state.h"
#include "settings/settings.h"

namespace vornel {
namespace {

TEST(ProcessedImages, OneEntryPerFileWithTheFileSystemsCaseRule) {
  ProcessedImageList list;
  for (const char* path : {"/hot/b.jpg", "/hot/C.tif", "/hot/a.png", "/hot/B.JPG", "/hot/c.TIF", "/hot/b.jpg"}) {
    list.Add(path, {});
  }
  EXPECT_FALSE(list.ContainsName("/hot/a.pn"));
  EXPECT_FALSE(list.ContainsName("/hot/d.bmp"));
  EXPECT_TRUE(list.ContainsName("/hot/b.jpg"));
  if (FileNamesIgnoreCase()) {
    // One file under several spellings: the first one counts.
    EXPECT_EQ(list.Items(), (std::vector<std::string>{"/HOT/A.PNG", "/HOT/B.JPG", "/HOT/C.TIF"}));
    EXPECT_TRUE(list.ContainsName("/HOT/A.PNG"));
    EXPECT_TRUE(list.ContainsName("/hot/c.tif"));
  } else {
    // Names that differ in letter case are files of their own.
    EXPECT_EQ(list.Items(), (std::vector<std::string>{"/hot/B.JPG", "/hot/C.tif", "/hot/a.png", "/hot/b.jpg",
                                                      "/hot/c.TIF"}));
    EXPECT_FALSE(list.ContainsName("/HOT/A.PNG"));
    EXPECT_FALSE(list.ContainsName("/hot/c.tif"));
  }
}

TEST(ProcessedImages, EmptiedListForgetsEverything) {
  ProcessedImageList list;
  list.Add("/HOT/A.JPG", {});
  list.Add("/HOT/B.JPG", {});
  list.Clear();
  EXPECT_EQ(list.Count(), 0u);
  EXPECT_FALSE(list.ContainsName("/HOT/A.JPG"));
  // The next run finds the same images again. Names in capitals: where the
  // file system ignores letter case, the list keeps them so.
  list.Add("/HOT/B.JPG", {});
  list.Add("/HOT/A.JPG", {});
  EXPECT_EQ(list.Items(), (std::vector<std::string>{"/HOT/A.JPG", "/HOT/B.JPG"}));
}

// Room made ahead for a pass (more or fewer images than come) keeps every
// image findable, before and after the room.
TEST(ProcessedImages, RoomMadeAheadKeepsEveryImageFindable) {
  for (const std::size_t room : {std::size_t{0}, std::size_t{10}, std::size_t{5000}}) {
    SCOPED_TRACE(room);
    ProcessedImageList list;
    list.Add("/HOT/FIRST.JPG", {1, 1, 1});
    list.Reserve(room, room * 12);
    for (int i = 0; i < 1000; ++i) list.Add("/HOT/SCAN" + std::to_string(i) + ".JPG", {1, 100u + i, 7});
    EXPECT_EQ(list.Count(), 1001u);
    EXPECT_TRUE(list.Contains("/HOT/FIRST.JPG", {1, 1, 1}));
    for (int i = 0; i < 1000; ++i) {
      EXPECT_TRUE(list.Contains("/HOT/SCAN" + std::to_string(i) + ".JPG", {1, 100u + i, 7})) << i;
    }
    EXPECT_FALSE(list.ContainsName("/HOT/SCAN1000.JPG"));
  }
}

TEST(Settings, StartWithTheDesignDefaults) {
  const Settings settings;
  EXPECT_EQ(settings.engineCommand, DefaultEngineCommandLine());
  EXPECT_NE(settings.engineCommand.find("%ImgF%"), std::string::npos);
  for (const auto* text : {&settings.otherAccountDomain, &settings.otherAccountUser,
                           &settings.otherAccountPassword, &settings.hotFolder,
                           &settings.archiveFolder, &settings.enginePageFolders}) {
    EXPECT_TRUE(text->empty());
  }
  EXPECT_FALSE(settings.deleteImages || settings.archivePages || settings.archiveByFirstTwoLetters ||
               settings.skipPagesAlreadyArchived);
  EXPECT_EQ(settings.limitSeconds, 120);
  EXPECT_EQ(settings.imageSettleSeconds, 1);
}

TEST(RunState, StartsEmptyWithTheDesignCaption) {
  const RunState run;
  EXPECT_TRUE(run.status.empty());
  EXPECT_TRUE(run.lastText.empty());
  EXPECT_FALSE(run.stopRequested || run.running);
  EXPECT_TRUE(run.log.empty());
  EXPECT_EQ(run.caption, kDesignCaption);
}

}  // namespace
}  // namespace vornel
