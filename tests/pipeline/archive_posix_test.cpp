// Archiving of the engine's result page and clean-up of its temporary files,
// with real files and real locks.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/text_files.h"
#include "pipeline/archive.h"
#include "pipeline/headless_front_end.h"
#include "platform/locked_file.h"
#include "tests/support/test_support.h"

namespace vornel {
namespace {

using test::Exists;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

class ArchiveTest : public ::testing::Test {
 protected:
  ArchiveTest() {
    std::filesystem::create_directories(engineDir);
    std::filesystem::create_directories(hotDir);
  }

  // A page with pictures that share its name followed by "_" or "." and one
  // that it names, plus files that are not its pictures: another page's
  // (FR120 starts with FR12 but is not FR12 followed by "_" or "."), one
  // that is not a picture, and pictures it names outside its folder.
  void MakeResult() {
    WriteFile(page, "<html><body>page<img src=\"scan-picture.tif\"><IMG SRC='../hot/a.jpg'>"
                    "<img src=\"/etc/hostname.png\"></body></html>");
    WriteFile(engineDir + "/FR12_1.jpg", "jpg");
    WriteFile(engineDir + "/FR12_2.png", "png");
    WriteFile(engineDir + "/FR12.3.bmp", "bmp");
    WriteFile(engineDir + "/scan-picture.tif", "tif");
    WriteFile(engineDir + "/FR120.bmp", "another page's");
    WriteFile(engineDir + "/FR13.jpg", "other page");
    WriteFile(engineDir + "/FR12.txt", "not a picture");
    WriteFile(hotDir + "/a.jpg", "a scan");
  }

  std::vector<std::string>& Log() { return frontEnd.CurrentRun().log; }

  test::ScopedFakeClock clock;
  TempDir temp;
  std::string engineDir = temp / "engine";
  std::string hotDir = temp / "hot";
  std::string base = temp / "archive";
  std::string page = engineDir + "/FR12.htm";
  HeadlessFrontEnd frontEnd;
};

TEST_F(ArchiveTest, CopiesPageAndPicturesWithExactLogLines) {
  MakeResult();
  std::string archived;
  EXPECT_EQ(ArchivePage(frontEnd, base, page, hotDir + "/ab123.jpg", archived), ArchiveOutcome::Copied);

  const std::string folder = base + "/ab123";
  EXPECT_EQ(archived, folder + "/FR12.htm");
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       " Copy  " + folder + "/FR12.htm",
                       "  Path+MaskImg=" + engineDir + "/FR12",
                       "  Copy " + engineDir + "/FR12_1.jpg в " + folder,
                       "  Copy " + engineDir + "/FR12_2.png в " + folder,
                       "  Copy " + engineDir + "/FR12.3.bmp в " + folder,
                       "  Copy " + engineDir + "/scan-picture.tif в " + folder,
                   }));
  EXPECT_EQ(ReadFile(archived), ReadFile(page));
  EXPECT_EQ(ReadFile(folder + "/FR12_2.png"), "png");
  EXPECT_FALSE(Exists(folder + "/FR120.bmp"));
  EXPECT_FALSE(Exists(folder + "/a.jpg"));
  EXPECT_FALSE(Exists(folder + "/FR13.jpg"));
  EXPECT_FALSE(Exists(folder + "/FR12.txt"));
  // Archiving copies: the engine's files stay for the clean-up.
  EXPECT_TRUE(Exists(page));
  EXPECT_TRUE(Exists(engineDir + "/FR12_1.jpg"));
}

TEST_F(ArchiveTest, ArchiveFolderFollowsImageNameAndDivision) {
  struct Case {
    std::string image;
    bool divide;
    std::string folder;  // below the base folder
  };
  const std::vector<Case> cases = {
      {"ab123.jpg", false, "/ab123"},
      {"ab123.jpg", true, "/ab/ab123"},
      {"x.tif", true, "/x/x"},                         // one character gives one
      {"scan.2024.png", false, "/scan.2024"},          // only the last extension goes
      {"абв.png", true, "/аб/абв"},                    // characters, not bytes
      {"with blank.bmp", true, "/wi/with blank"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.image + (c.divide ? " divided" : ""));
    TempDir archiveRoot;
    WriteFile(page, "page");
    frontEnd.CurrentSettings().archiveByFirstTwoLetters = c.divide;
    std::string archived;
    EXPECT_EQ(ArchivePage(frontEnd, archiveRoot.path(), page, hotDir + "/" + c.image, archived),
              ArchiveOutcome::Copied);
    EXPECT_EQ(archived, archiveRoot.path() + c.folder + "/FR12.htm");
    EXPECT_EQ(ReadFile(archived), "page");
  }
}

TEST_F(ArchiveTest, ExistingFolderIsSkippedOnlyWhenTestingForIt) {
  MakeResult();
  const std::string folder = base + "/ab123";
  std::filesystem::create_directories(folder);
  WriteFile(folder + "/FR12.htm", "old page");

  frontEnd.CurrentSettings().skipPagesAlreadyArchived = true;
  std::string archived = "stale";
  EXPECT_EQ(ArchivePage(frontEnd, base, page, hotDir + "/ab123.jpg", archived), ArchiveOutcome::AlreadyArchived);
  EXPECT_EQ(archived, "");
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       "  Страница уже ранее была распознана не будет сохранена, т.к. существует " +
                       folder}));
  EXPECT_EQ(ReadFile(folder + "/FR12.htm"), "old page");
  EXPECT_FALSE(Exists(folder + "/FR12_1.jpg"));

  // Without the test a second run overwrites what is there.
  Log().clear();
  frontEnd.CurrentSettings().skipPagesAlreadyArchived = false;
  EXPECT_EQ(ArchivePage(frontEnd, base, page, hotDir + "/ab123.jpg", archived), ArchiveOutcome::Copied);
  EXPECT_EQ(archived, folder + "/FR12.htm");
  EXPECT_EQ(ReadFile(folder + "/FR12.htm"), ReadFile(page));
  EXPECT_TRUE(Exists(folder + "/FR12_1.jpg"));
}

TEST_F(ArchiveTest, FolderThatCannotBeCreatedShowsTheMessageBox) {
  MakeResult();
  WriteFile(base, "a file where the base folder should be");
  std::string archived = "stale";
  EXPECT_EQ(ArchivePage(frontEnd, base, page, hotDir + "/ab123.jpg", archived), ArchiveOutcome::Failed);
  EXPECT_EQ(archived, "");
  EXPECT_EQ(frontEnd.messages, (std::vector<std::string>{"Невозможно создать каталог - " + base + "/ab123"}));
  EXPECT_TRUE(Log().empty());
}

TEST_F(ArchiveTest, EveryCopyIsAttemptedAfterAFailure) {
  MakeResult();
  const std::string folder = base + "/ab123";
  // The page is gone from the engine's folder and a folder stands where the
  // first picture should go: both copies fail, the others still happen.
  std::filesystem::create_directories(folder + "/FR12_1.jpg");
  std::filesystem::remove(page);

  std::string archived;
  EXPECT_EQ(ArchivePage(frontEnd, base, page, hotDir + "/ab123.jpg", archived), ArchiveOutcome::Failed);
  // The folder was used, so the archived page path is given all the same.
  EXPECT_EQ(archived, folder + "/FR12.htm");
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       " ОШИБКА не смог скопировать " + folder + "/FR12.htm",
                       "  Path+MaskImg=" + engineDir + "/FR12",
                       "  ОШИБКА не скопировал " + engineDir + "/FR12_1.jpg в " + folder,
                       "  Copy " + engineDir + "/FR12_2.png в " + folder,
                       "  Copy " + engineDir + "/FR12.3.bmp в " + folder,
                   }));
  // Without the page, the pictures it names are not known.
  EXPECT_EQ(ReadFile(folder + "/FR12.3.bmp"), "bmp");
  EXPECT_FALSE(Exists(folder + "/FR120.bmp"));
}

TEST_F(ArchiveTest, PageWithoutPicturesLogsOnlyTheMask) {
  WriteFile(page, "page");
  std::string archived;
  EXPECT_EQ(ArchivePage(frontEnd, base, page, hotDir + "/a.jpg", archived), ArchiveOutcome::Copied);
  EXPECT_EQ(Log(), (std::vector<std::string>{" Copy  " + base + "/a/FR12.htm",
                                             "  Path+MaskImg=" + engineDir + "/FR12"}));

  Log().clear();
  EXPECT_TRUE(RemoveEnginePage(frontEnd, page, hotDir));
  EXPECT_EQ(Log(), (std::vector<std::string>{" Удалил " + page, "  Path+MaskImg=" + engineDir + "/FR12"}));
}

TEST_F(ArchiveTest, CleanupDeletesPageAndPicturesOnly) {
  MakeResult();
  EXPECT_TRUE(RemoveEnginePage(frontEnd, page, hotDir));
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       " Удалил " + page,
                       "  Path+MaskImg=" + engineDir + "/FR12",
                       "  Удалил " + engineDir + "/FR12_1.jpg",
                       "  Удалил " + engineDir + "/FR12_2.png",
                       "  Удалил " + engineDir + "/FR12.3.bmp",
                       "  Удалил " + engineDir + "/scan-picture.tif",
                   }));
  EXPECT_FALSE(Exists(page));
  EXPECT_TRUE(Exists(engineDir + "/FR120.bmp"));
  EXPECT_TRUE(Exists(hotDir + "/a.jpg"));
  EXPECT_TRUE(Exists(engineDir + "/FR13.jpg"));
  EXPECT_TRUE(Exists(engineDir + "/FR12.txt"));
  EXPECT_EQ(clock.clock.beeps, 0);
}

TEST_F(ArchiveTest, LockedFileCostsItsRetriesAndTheOthersAreStillDeleted) {
  struct Case {
    std::string locked;
    std::vector<std::string> expected;  // log lines after the page line
    std::string pageLine;
  };
  const std::string jpg = engineDir + "/FR12_1.jpg";
  const std::string png = engineDir + "/FR12_2.png";
  const std::string bmp = engineDir + "/FR12.3.bmp";
  const std::string tif = engineDir + "/scan-picture.tif";
  // A locked page cannot be read for the pictures it names.
  const std::vector<Case> cases = {
      {jpg, {"  ОШИБКА не удалил " + jpg, "  Удалил " + png, "  Удалил " + bmp, "  Удалил " + tif}, " Удалил " + page},
      {png, {"  Удалил " + jpg, "  ОШИБКА не удалил " + png, "  Удалил " + bmp, "  Удалил " + tif}, " Удалил " + page},
      {page, {"  Удалил " + jpg, "  Удалил " + png, "  Удалил " + bmp}, " ОШИБКА не удалил " + page},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locked);
    MakeResult();
    Log().clear();
    clock.clock.beeps = 0;
    clock.clock.sleeps.clear();
    {
      FileLock lock(c.locked, true);
      ASSERT_TRUE(lock.Locked());
      EXPECT_FALSE(RemoveEnginePage(frontEnd, page, hotDir));
    }
    std::vector<std::string> expected = {c.pageLine, "  Path+MaskImg=" + engineDir + "/FR12"};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(Log(), expected);
    // 21 attempts, each failure followed by a pause and a beep.
    EXPECT_EQ(clock.clock.beeps, kFileAttempts);
    EXPECT_EQ(clock.clock.sleeps, std::vector<unsigned>(kFileAttempts, kFileRetryPauseMs));
    EXPECT_TRUE(Exists(c.locked));
    std::filesystem::remove(c.locked);
  }
}

TEST_F(ArchiveTest, CleanupDeletesOnlyTheEnginesOwnFiles) {
  struct Case {
    std::string name;
    std::string page;                    // written with html
    std::string html;
    std::vector<std::string> others;     // files beside it that must stay
    std::vector<std::string> deleted;    // files that go
  };
  const std::string hotPage = hotDir + "/scan1.htm";
  const std::string noName = engineDir + "/.htm";
  const std::vector<Case> cases = {
      // An engine that writes its page beside the image: the hot folder
      // holds images the run has yet to handle, so nothing there goes.
      {"page beside the images", hotPage, "<img src=\"scan10.png\">",
       {hotPage, hotDir + "/scan10.png", hotDir + "/scan11.png", hotDir + "/scan1_1.png"}, {}},
      // A page named ".htm" shares its empty name with every picture.
      {"page without a name", noName, "text",
       {engineDir + "/a.png", engineDir + "/report_photo.jpg", engineDir + "/_1.png"}, {noName}},
      // A user's page names pictures anywhere; only those beside it go.
      {"pictures named elsewhere", engineDir + "/report.htm",
       "<img src=\"../hot/x.jpg\"><img src=\"sub/../../hot/y.jpg\"><img src=\"file:///tmp/z.jpg\">"
       "<img src=\"report%20photo.png\">",
       {hotDir + "/x.jpg", hotDir + "/y.jpg", engineDir + "/report 2019.bmp", engineDir + "/report2.png"},
       {engineDir + "/report.htm", engineDir + "/report_1.png"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(c.page, c.html);
    for (const auto& path : c.others) WriteFile(path, "keep");
    for (const auto& path : c.deleted) WriteFile(path, "engine's");
    RemoveEnginePage(frontEnd, c.page, hotDir);
    for (const auto& path : c.others) EXPECT_TRUE(Exists(path)) << path;
    for (const auto& path : c.deleted) EXPECT_FALSE(Exists(path)) << path;
    for (const auto& path : c.others) std::filesystem::remove(path);
  }
}

}  // namespace
}  // namespace vornel
