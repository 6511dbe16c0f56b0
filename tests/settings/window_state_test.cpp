#include "settings/window_state.h"

#include <gtest/gtest.h>

#include "platform/fs.h"

namespace vornel {
namespace {

TEST(ProcessedImages, OneEntryPerFileWithTheFileSystemsCaseRule) {
  ProcessedImageList list;
  for (const char* path : {"/hot/b.jpg", "/hot/C.tif", "/hot/a.png", "/hot/B.JPG", "/hot/c.TIF", "/hot/b.jpg"}) {
    list.Add(path);
  }
  EXPECT_FALSE(list.Contains("/hot/a.pn"));
  EXPECT_FALSE(list.Contains("/hot/d.bmp"));
  EXPECT_TRUE(list.Contains("/hot/b.jpg"));
  if (FileNamesIgnoreCase()) {
    // One file under several spellings: the first one counts.
    EXPECT_EQ(list.Items(), (std::vector<std::string>{"/HOT/A.PNG", "/HOT/B.JPG", "/HOT/C.TIF"}));
    EXPECT_TRUE(list.Contains("/HOT/A.PNG"));
    EXPECT_TRUE(list.Contains("/hot/c.tif"));
  } else {
    // Names that differ in letter case are files of their own.
    EXPECT_EQ(list.Items(), (std::vector<std::string>{"/hot/B.JPG", "/hot/C.tif", "/hot/a.png", "/hot/b.jpg",
                                                      "/hot/c.TIF"}));
    EXPECT_FALSE(list.Contains("/HOT/A.PNG"));
    EXPECT_FALSE(list.Contains("/hot/c.tif"));
  }
}

TEST(ProcessedImages, EmptiedListForgetsEverything) {
  ProcessedImageList list;
  list.Add("/HOT/A.JPG");
  list.Add("/HOT/B.JPG");
  list.Clear();
  EXPECT_EQ(list.Count(), 0u);
  EXPECT_FALSE(list.Contains("/HOT/A.JPG"));
  // The next run finds the same images again. Names in capitals: where the
  // file system ignores letter case, the list keeps them so.
  list.Add("/HOT/B.JPG");
  list.Add("/HOT/A.JPG");
  EXPECT_EQ(list.Items(), (std::vector<std::string>{"/HOT/A.JPG", "/HOT/B.JPG"}));
}

TEST(WindowState, StartsWithTheDesignDefaults) {
  const WindowState state;
  EXPECT_EQ(state.EditCmdFR, DefaultEngineCommand());
  EXPECT_NE(state.EditCmdFR.find("%ImgF%"), std::string::npos);
  for (const auto* text : {&state.EditDomain, &state.EditUserName, &state.EditPassword,
                           &state.EditDirImg, &state.EditPathSaveHtml, &state.Status,
                           &state.MemoLastTxt}) {
    EXPECT_TRUE(text->empty());
  }
  EXPECT_FALSE(state.CheckBoxDelImg || state.CBoxSaveHtml || state.CkBoxDivDir ||
               state.CBoxTestDirPage || state.StopRequested);
  EXPECT_EQ(state.SpinEditMaxWait, 120);
  EXPECT_TRUE(state.MLog.empty());
  EXPECT_EQ(state.ProcessedImages.Count(), 0u);
  EXPECT_EQ(state.Caption, kDesignCaption);
}

}  // namespace
}  // namespace vornel
