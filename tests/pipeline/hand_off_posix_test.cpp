// The pass with an engine that stands in for the real one in-process
// (fake_engine_runner.h) and the fake clock: hand-offs that come at once,
// late, twice, with a page that is not the image's or not at all, engines
// that fail or outlive their limit, and the archive. The routes through the
// real relay, opener and engine are in pipeline_end_to_end_test.cpp.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "files/find_files.h"
#include "pipeline/hand_off.h"
#include "pipeline/headless_front_end.h"
#include "pipeline/hot_folder.h"
#include "pipeline/workspace.h"
#include "platform/locked_file.h"
#include "tests/pipeline/fake_engine_runner.h"
#include "tests/support/test_support.h"

namespace vornel {
namespace {

using test::EngineScript;
using test::Exists;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

namespace fs = std::filesystem;

// Keeps every status line; the engine's late hand-overs happen at the
// dispatches.
class EngineFrontEnd : public HeadlessFrontEnd {
 public:
  void SetStatus(const std::string& text) override {
    HeadlessFrontEnd::SetStatus(text);
    statuses.push_back(text);
  }
  std::vector<std::string> statuses;
};

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

class PipelineHandOff : public ::testing::Test {
 protected:
  PipelineHandOff() {
    for (const auto& folder : {hot, pages, own}) fs::create_directories(folder);
    Settings& settings = frontEnd.CurrentSettings();
    settings.hotFolder = hot;
    // Written into the batch file; the fake engine does not read it.
    settings.engineCommand = "engine %ImgF%";
    settings.enginePageFolders = pages;
    settings.archiveFolder = temp / "archive";
    settings.limitSeconds = 3;
    settings.imageSettleSeconds = 0;
    frontEnd.onDispatch = [this] { engine.Dispatch(); };
  }

  void Once() { RunOnce(frontEnd, workspace, engine, Turns()); }
  void Loop() { RunLoop(frontEnd, workspace, engine, Turns()); }
  // The test's own look between two turns of the run.
  BetweenTurns Turns() {
    return [this] { frontEnd.DispatchEvents(); };
  }

  std::string Image(const std::string& name, const std::string& firstLine) {
    const std::string path = hot + "/" + name;
    WriteFile(path, firstLine + "\n");
    return path;
  }
  const std::vector<std::string>& Log() { return frontEnd.CurrentRun().log; }
  std::vector<std::string> LogStartingWith(const std::string& prefix) {
    std::vector<std::string> found;
    for (const auto& line : Log())
      if (StartsWith(line, prefix)) found.push_back(line);
    return found;
  }
  std::string Joined() {
    std::string text;
    for (const auto& line : Log()) text += line + "\n";
    return text;
  }

  test::ScopedFakeClock clock;
  TempDir temp;
  std::string hot = temp / "hot";
  std::string pages = temp / "pages";
  std::string own = temp / "own/";
  EngineFrontEnd frontEnd;
  const Workspace workspace = WorkspaceIn(own);
  test::FakeEngineRunner engine{pages + "/", workspace.handOffFile};
};

TEST_F(PipelineHandOff, ImagesInTextOut) {
  struct Case {
    bool archive;
    bool deleteImages;
  };
  engine.standard.pictures = 2;
  for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
    SCOPED_TRACE(std::string(c.archive ? "archive" : "no archive") + ", " +
                 (c.deleteImages ? "delete" : "keep"));
    fs::remove_all(hot);
    fs::remove_all(frontEnd.CurrentSettings().archiveFolder);
    fs::create_directories(hot);
    frontEnd.CurrentRun().log.clear();
    engine.imagesRun.clear();
    const std::string c_ = Image("c.tif", "gamma");
    const std::string b = Image("b.jpg", "beta");
    const std::string a = Image("a.jpg", "alpha");
    frontEnd.CurrentSettings().archivePages = c.archive;
    frontEnd.CurrentSettings().deleteImages = c.deleteImages;

    Once();
    EXPECT_EQ(LogStartingWith("обработан файл "),
              (std::vector<std::string>{"обработан файл " + a, "обработан файл " + b,
                                        "обработан файл " + c_}))
        << Joined();
    EXPECT_TRUE(LogStartingWith("Ошибка").empty()) << Joined();
    EXPECT_TRUE(LogStartingWith(" ОШИБКА").empty()) << Joined();
    EXPECT_TRUE(LogStartingWith("  ОШИБКА").empty()) << Joined();
    EXPECT_EQ(engine.imagesRun, (std::vector<std::string>{a, b, c_}));
    for (const auto& [image, word] : {std::pair{a, "alpha"}, {b, "beta"}, {c_, "gamma"}}) {
      const std::string name = fs::path(image).filename();
      const std::string text = ReadFile(fs::path(image).replace_extension(".txt"));
      EXPECT_NE(text.find("Page of " + name), std::string::npos) << text;
      EXPECT_NE(text.find(word), std::string::npos) << text;
      EXPECT_EQ(Exists(image), !c.deleteImages);
      if (c.archive) {
        // The archive folder holds the page, its pictures and its text.
        const std::string folder =
            frontEnd.CurrentSettings().archiveFolder + "/" + fs::path(image).stem().string();
        const auto files = test::NamesIn(folder);
        ASSERT_EQ(files.size(), 4u) << folder;
        EXPECT_EQ(fs::path(files[0]).extension(), ".htm");
        EXPECT_EQ(files[1], files[0] + ".txt");
        EXPECT_EQ(ReadFile(folder + "/" + files[1]), text);
        EXPECT_EQ(ReadFile(folder + "/" + files[2]), "picture 1\n");
        EXPECT_EQ(ReadFile(folder + "/" + files[3]), "picture 2\n");
      }
    }
    EXPECT_EQ(Exists(frontEnd.CurrentSettings().archiveFolder), c.archive);
    // Each page with its two pictures was removed from the engine's folder.
    EXPECT_EQ(LogStartingWith(" Удалил ").size(), 3u);
    EXPECT_EQ(LogStartingWith("  Удалил ").size(), 6u);
    EXPECT_EQ(LogStartingWith(" Copy  ").size(), c.archive ? 3u : 0u);
    EXPECT_TRUE(test::NamesIn(pages).empty());
    EXPECT_FALSE(Exists(workspace.handOffFile));
  }
}

// The wait ends at the limit, or once the batch and everything it started
// have ended and a grace of 5 s (never more than the limit) has passed with
// no hand-off, whatever the exit status. What it left running is ended.
TEST_F(PipelineHandOff, EngineWithoutHandOffIsReportedAfterItsWait) {
  struct Case {
    std::string name;
    int exitStatus;
    int limit;
    unsigned leftoverRunsMs;  // what the batch started runs on this long
    std::string error;        // before the image path
    unsigned waitedMs;
  };
  const std::vector<Case> cases = {
      {"ends well, grace cut to the limit", 0, 2, 0, "Ошибка , нет страницы за 2 с для ", 2000},
      {"ends well, nothing left running", 0, 60, 0, "Ошибка , нет страницы за 5 с для ", 5000},
      {"ends well, leftovers run 3 s", 0, 60, 3000, "Ошибка , нет страницы за 8 с для ", 8000},
      {"leftovers outlive the limit", 0, 4, 10000, "Ошибка , нет страницы за 4 с для ", 4000},
      {"fails", 134, 60, 0, "Ошибка , программа распознавания завершилась с кодом 134, нет страницы для ", 5000},
  };
  engine.standard.handOversAtMs = {};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frontEnd.CurrentRun().log.clear();
    frontEnd.statuses.clear();
    engine.leftoversEnded = 0;
    const std::string image = Image("a.jpg", "alpha");
    engine.standard.exitStatus = c.exitStatus;
    engine.standard.leftoverRunsMs = c.leftoverRunsMs;
    frontEnd.CurrentSettings().limitSeconds = c.limit;
    const auto start = clock.clock.now;
    Once();
    EXPECT_EQ(Log(), (std::vector<std::string>{c.error + image, "обработан файл " + image}));
    // The status line counts the seconds of the wait.
    const std::string message = " жду распознавание файла." + image;
    const auto& status = frontEnd.statuses;
    EXPECT_NE(std::find(status.begin(), status.end(), "0" + message), status.end());
    EXPECT_NE(std::find(status.begin(), status.end(), std::to_string(c.waitedMs / 1000 - 1) + message),
              status.end());
    EXPECT_EQ(std::find(status.begin(), status.end(), std::to_string(c.waitedMs / 1000) + message),
              status.end());
    EXPECT_EQ(status.back(), "обработан файл " + image);
    EXPECT_EQ(clock.clock.now - start, c.waitedMs);
    EXPECT_EQ(engine.leftoversEnded, 1);
    EXPECT_FALSE(Exists(hot + "/a.txt"));
    EXPECT_TRUE(Exists(image));
    // The page it wrote stays for a later look.
    EXPECT_EQ(test::NamesIn(pages).size(), 1u);
    fs::remove_all(pages);
    fs::create_directories(pages);
  }
}

// A failing exit status kills nothing during the wait: a process the batch
// started hands the page over long after the batch ended with 1, and the
// page is taken. What is left of an engine that writes into page folders
// of its own is ended before the next image, as nothing else would tell its
// page from the next image's.
TEST_F(PipelineHandOff, PageHandedLateByWhatAFailedBatchStartedIsTaken) {
  const std::string image = Image("a.jpg", "alpha");
  engine.standard.exitStatus = 1;
  engine.standard.handOversAtMs = {8000};
  frontEnd.CurrentSettings().limitSeconds = 60;
  Once();
  EXPECT_NE(ReadFile(hot + "/a.txt").find("alpha"), std::string::npos) << Joined();
  EXPECT_TRUE(LogStartingWith("Ошибка").empty()) << Joined();
  EXPECT_EQ(engine.leftoversEnded, 1);
}

// The engine that is not there: the interpreter's exit status for a
// command it cannot find names the command; a page could still come in the
// grace, and none does.
TEST_F(PipelineHandOff, EngineThatIsNotThereIsNamed) {
#ifdef _WIN32
  const int notFound = 9009;
#else
  const int notFound = 127;
#endif
  const std::string image = Image("a.jpg", "alpha");
  frontEnd.CurrentSettings().engineCommand = "no-such-engine --page";
  frontEnd.CurrentSettings().limitSeconds = 300;
  engine.standard.exitStatus = notFound;
  engine.standard.handOversAtMs = {};
  const auto start = clock.clock.now;
  Once();
  EXPECT_EQ(Log(), (std::vector<std::string>{"Ошибка , программа распознавания не найдена: no-such-engine --page",
                                             "обработан файл " + image}));
  EXPECT_EQ(clock.clock.now - start, 5000u);
}

// Without an engine command nothing could hand a page over: one line at the
// start of the run, and no image is touched.
TEST_F(PipelineHandOff, EmptyEngineCommandEndsTheRunAtItsStart) {
  const std::string image = Image("a.jpg", "alpha");
  frontEnd.CurrentSettings().deleteImages = true;
  for (const std::string command : {"", "   ", "\t"}) {
    for (const bool loop : {false, true}) {
      SCOPED_TRACE("command \"" + command + "\"" + (loop ? ", loop" : ", once"));
      frontEnd.CurrentRun().log.clear();
      frontEnd.CurrentSettings().engineCommand = command;
      const auto start = clock.clock.now;
      if (loop) {
        Loop();
      } else {
        Once();
      }
      EXPECT_EQ(Log(), (std::vector<std::string>{
                           "Ошибка , программа распознавания не задана: команда (EditCmdFR) пуста, файлы не обработаны"}));
      EXPECT_EQ(clock.clock.now - start, 0u);
      EXPECT_TRUE(engine.imagesRun.empty());
      EXPECT_FALSE(Exists(workspace.engineBatchFile));
      EXPECT_TRUE(Exists(image));
      EXPECT_FALSE(frontEnd.CurrentRun().running);
    }
  }
}

// The program folder on a share whose clock runs an hour ahead: its batch
// file is "newer" than every page, yet the page is judged by the clock of
// its own folder and taken.
TEST_F(PipelineHandOff, PageIsJudgedByTheClockOfItsOwnFolder) {
  const std::string image = Image("a.jpg", "alpha");
  engine.standard.ownFilesAhead = std::chrono::hours(1);
  Once();
  EXPECT_NE(ReadFile(hot + "/a.txt").find("alpha"), std::string::npos) << Joined();
  EXPECT_TRUE(LogStartingWith("Ошибка").empty()) << Joined();
  // The mark made for the run is gone with it.
  EXPECT_TRUE(test::NamesIn(pages).empty());
}

// A start that fails keeps its line as it is; the reason follows on a line
// of its own, the system's words or that it gave none.
TEST_F(PipelineHandOff, FailedStartGivesItsReasonOnALineOfItsOwn) {
  const struct {
    std::string reason;
    std::string line;
  } cases[] = {
      {"Access is denied", "причина: Access is denied"},
      {"", "причина: система её не сообщила"},
  };
  for (const auto& c : cases) {
    const std::string image = Image("a.jpg", "alpha");
    engine.standard.startFailure = c.reason;
    frontEnd.CurrentRun().log.clear();
    Once();
    EXPECT_EQ(Log(), (std::vector<std::string>{"Ошибка , не могу запустить " + workspace.engineBatchFile,
                                               c.line, "обработан файл " + image}));
    EXPECT_FALSE(Exists(hot + "/a.txt"));
  }
}

// Killed at its limit (the real kill and its log line are RunHidden's): no
// wait for a page follows, and the image gets no text.
TEST_F(PipelineHandOff, EngineKilledAtItsLimitGivesNoText) {
  const std::string image = Image("a.jpg", "alpha");
  engine.standard.hangs = true;
  frontEnd.CurrentSettings().limitSeconds = 1;
  const auto start = clock.clock.now;
  Once();
  EXPECT_EQ(Log(), (std::vector<std::string>{"Ошибка , программа распознавания файла " + image +
                                                 " работала дольше 1 с и завершена, файл не удалён",
                                             "обработан файл " + image}));
  EXPECT_EQ(clock.clock.now - start, 1000u);
  EXPECT_FALSE(Exists(hot + "/a.txt"));
  EXPECT_TRUE(Exists(image));
}

TEST_F(PipelineHandOff, StopDuringAnEngineRunEndsAfterThatImage) {
  const std::string a = Image("a.jpg", "alpha");
  Image("b.jpg", "beta");
  engine.standard.hangs = true;
  frontEnd.CurrentSettings().limitSeconds = 20;
  frontEnd.onDispatch = [&] {
    if (!engine.imagesRun.empty()) RequestStop(frontEnd);
  };
  Loop();
  EXPECT_EQ(Log(), (std::vector<std::string>{"обработан файл " + a}));
  EXPECT_EQ(engine.imagesRun, (std::vector<std::string>{a}));
}

// a's page comes half a second after its wait has ended, from outside the
// engine's session (as a desktop's opener hands it over), while b's engine
// is still holding its own page back.
TEST_F(PipelineHandOff, LateHandOffIsNotTakenForTheNextImage) {
  const std::string a = Image("a.jpg", "alpha");
  const std::string b = Image("b.jpg", "beta");
  engine.scripts["a.jpg"].handOversAtMs = {3500};
  engine.scripts["a.jpg"].handsOverFromOutside = true;
  engine.scripts["b.jpg"].handOversAtMs = {1500};
  Once();
  // b gets its own text, a none; a's page stays in the engine's folder.
  const std::string text = ReadFile(hot + "/b.txt");
  EXPECT_NE(text.find("Page of b.jpg"), std::string::npos) << text;
  EXPECT_FALSE(Exists(hot + "/a.txt"));
  EXPECT_EQ(test::NamesIn(pages), std::vector<std::string>{"FR1.htm"});
  EXPECT_EQ(LogStartingWith("обработан файл "),
            (std::vector<std::string>{"обработан файл " + a, "обработан файл " + b}));
  const auto errors = LogStartingWith("Ошибка , страница ");
  ASSERT_EQ(errors.size(), 1u) << Joined();
  EXPECT_EQ(errors[0], "Ошибка , страница " + pages + "/FR1.htm пришла от прежнего файла, жду страницу для " + b);
}

// A page handed over twice: the second hand-over comes while the next
// image's engine is still at work, and names a page that is gone.
TEST_F(PipelineHandOff, PageHandedOverTwiceIsTakenOnce) {
  const std::string a = Image("a.jpg", "alpha");
  const std::string b = Image("b.jpg", "beta");
  engine.scripts["a.jpg"].handOversAtMs = {0, 500};
  engine.scripts["a.jpg"].handsOverFromOutside = true;
  engine.scripts["b.jpg"].handOversAtMs = {1000};
  Once();
  EXPECT_NE(ReadFile(hot + "/a.txt").find("alpha"), std::string::npos);
  EXPECT_NE(ReadFile(hot + "/b.txt").find("beta"), std::string::npos);
  EXPECT_EQ(ReadFile(hot + "/b.txt").find("alpha"), std::string::npos);
  EXPECT_EQ(LogStartingWith("Ошибка"),
            (std::vector<std::string>{"Ошибка , страница " + pages + "/FR1.htm не найдена, жду страницу для " + b}));
  EXPECT_TRUE(test::NamesIn(pages).empty());
}

// Pages that reach the hand-off but cannot be this image's result: a user's
// own page, a page from a folder the engine does not write to, a path that
// names nothing here, one written before the engine started, a FIFO. Each
// is logged, never converted, nothing is deleted, and the run goes on to
// the end of the wait.
TEST_F(PipelineHandOff, HandedPagesThatAreNotThisImagesAreRefused) {
  const std::string user = temp / "user";
  const std::string fifo = pages + "/FR-fifo.htm";
  struct Case {
    std::string name;
    std::string handed;
    std::string refusal;  // in the error line
  };
  const std::vector<Case> cases = {
      {"user's page", user + "/report.htm", " не из папки программы распознавания, жду страницу для "},
      {"page named just .htm", user + "/.htm", " не из папки программы распознавания, жду страницу для "},
      {"page in a folder that does not exist", "/vornel-missing-folder/FR1.htm", " не найдена, жду страницу для "},
      {"relative path", "FR1.htm", " не найдена, жду страницу для "},
      {"page older than the engine", pages + "/old.htm", " пришла от прежнего файла, жду страницу для "},
      {"FIFO", fifo, " не обычный файл, жду страницу для "},
  };
  frontEnd.CurrentSettings().deleteImages = true;
  frontEnd.CurrentSettings().limitSeconds = 5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frontEnd.CurrentRun().log.clear();
    fs::remove_all(user);
    fs::create_directories(user);
    const std::vector<std::string> userFiles = {user + "/report.htm", user + "/report.png",
                                                user + "/report_photo.jpg", user + "/report 2019.bmp",
                                                user + "/.htm", user + "/scan.png"};
    for (const auto& path : userFiles) WriteFile(path, "<p>the user's</p>");
    WriteFile(pages + "/old.htm", "<p>an old page</p>");
    fs::last_write_time(pages + "/old.htm", fs::file_time_type::clock::now() - std::chrono::hours(1));
    fs::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string image = Image("a.jpg", "alpha");
    engine.standard.writesPage = false;
    engine.standard.handsInstead = c.handed;
    Once();
    const auto errors = LogStartingWith("Ошибка");
    ASSERT_EQ(errors.size(), 2u) << Joined();
    EXPECT_NE(errors[0].find(c.refusal + image), std::string::npos) << errors[0];
    EXPECT_EQ(errors[1], "Ошибка , нет страницы за 5 с для " + image);
    EXPECT_EQ(Log().back(), "обработан файл " + image);
    EXPECT_TRUE(Exists(image));
    EXPECT_FALSE(Exists(hot + "/a.txt"));
    for (const auto& path : userFiles) EXPECT_TRUE(Exists(path)) << path;
    EXPECT_TRUE(Exists(pages + "/old.htm"));
    EXPECT_TRUE(Exists(fifo));
    fs::remove(fifo);
  }
}

// A page from outside the engine's folders is refused with a line that, once
// per run and folder, says how to accept pages from there.
TEST_F(PipelineHandOff, RefusedPageSaysOncePerRunHowToAcceptItsFolder) {
  const std::string user = temp / "user";
  const std::string other = temp / "other";
  fs::create_directories(user);
  fs::create_directories(other);
  WriteFile(user + "/report.htm", "<p>the user's</p>");
  WriteFile(other + "/notes.htm", "<p>the user's</p>");
  const std::string a = Image("a.jpg", "alpha");
  const std::string b = Image("b.jpg", "beta");
  const std::string c_ = Image("c.jpg", "gamma");
  engine.standard.writesPage = false;
  engine.scripts["a.jpg"].writesPage = false;
  engine.scripts["a.jpg"].handsInstead = user + "/report.htm";
  engine.scripts["b.jpg"].writesPage = false;
  engine.scripts["b.jpg"].handsInstead = user + "/report.htm";
  engine.scripts["c.jpg"].writesPage = false;
  engine.scripts["c.jpg"].handsInstead = other + "/notes.htm";
  const std::string refused = " не из папки программы распознавания, жду страницу для ";
  const std::vector<std::string> expected = {
      "Ошибка , страница " + user + "/report.htm" + refused + a + " (чтобы принимать страницы из папки " + user +
          ", добавьте её в EnginePageFolders в ops.txt)",
      "Ошибка , страница " + user + "/report.htm" + refused + b,
      "Ошибка , страница " + other + "/notes.htm" + refused + c_ + " (чтобы принимать страницы из папки " + other +
          ", добавьте её в EnginePageFolders в ops.txt)",
  };
  for (const int run : {1, 2}) {
    SCOPED_TRACE("run " + std::to_string(run));
    frontEnd.CurrentRun().log.clear();
    Once();
    EXPECT_EQ(LogStartingWith("Ошибка , страница "), expected) << Joined();
  }
}

// The user opens pages of their own while the engine's page waits in the
// hand-off: their lines come after it and wipe nothing; the engine's page is
// taken.
TEST_F(PipelineHandOff, PagesHandedAfterTheEnginesDoNotWipeIt) {
  const std::string user = temp / "user";
  fs::create_directories(user);
  WriteFile(user + "/one.htm", "<p>the user's</p>");
  WriteFile(user + "/two.htm", "<p>the user's</p>");
  const std::string image = Image("a.jpg", "alpha");
  // The engine hands its page half a second after it ended; the user's two
  // come right after it, before the wait looks again.
  engine.standard.handOversAtMs = {500};
  bool userOpened = false;
  frontEnd.onDispatch = [&] {
    engine.Dispatch();
    if (!userOpened && Exists(workspace.handOffFile)) {
      userOpened = true;
      HandOverPage(user + "/one.htm", workspace.handOffFile);
      HandOverPage(user + "/two.htm", workspace.handOffFile);
    }
  };
  Once();
  EXPECT_NE(ReadFile(hot + "/a.txt").find("alpha"), std::string::npos) << Joined();
  EXPECT_TRUE(userOpened);
  EXPECT_TRUE(LogStartingWith("Ошибка").empty()) << Joined();
  EXPECT_TRUE(Exists(user + "/one.htm"));
  EXPECT_TRUE(Exists(user + "/two.htm"));
}

// An engine that writes its page beside the image, named after it: by
// default not its page folder, so refused; set as one, taken, and the
// clean-up leaves every other scan in the hot folder alone.
TEST_F(PipelineHandOff, EngineWritingBesideTheImage) {
  engine.standard.besideImage = true;
  for (const bool pagesBeside : {false, true}) {
    SCOPED_TRACE(pagesBeside ? "set as the engine's folder" : "default");
    fs::remove_all(hot);
    fs::create_directories(hot);
    frontEnd.CurrentRun().log.clear();
    const std::string scan1 = Image("scan1.png", "one");
    const std::string scan10 = Image("scan10.png", "ten");
    const std::string scan11 = Image("scan11.png", "eleven");
    WriteFile(hot + "/scan1_1.png", "the user's");
    frontEnd.CurrentSettings().limitSeconds = 1;
    frontEnd.CurrentSettings().enginePageFolders = pagesBeside ? hot : pages;
    Once();
    for (const auto& [image, word] : {std::pair{scan1, "one"}, {scan10, "ten"}, {scan11, "eleven"}}) {
      EXPECT_TRUE(Exists(image)) << image;
      const std::string text = hot + "/" + fs::path(image).stem().string() + ".txt";
      if (pagesBeside) {
        EXPECT_NE(ReadFile(text).find(word), std::string::npos) << text;
      } else {
        EXPECT_FALSE(Exists(text)) << text;
      }
    }
    EXPECT_TRUE(Exists(hot + "/scan1_1.png"));
    // scan1_1.png is a scan of the folder as well.
    EXPECT_EQ(LogStartingWith("Ошибка , страница ").size(), pagesBeside ? 0u : 4u) << Joined();
  }
}

TEST_F(PipelineHandOff, PagesArchivedBeforeAreNotArchivedAgainWhenAsked) {
  const std::string image = Image("ab123.jpg", "alpha");
  Settings& settings = frontEnd.CurrentSettings();
  settings.archivePages = true;
  settings.archiveByFirstTwoLetters = true;
  settings.skipPagesAlreadyArchived = true;
  const std::string folder = settings.archiveFolder + "/ab/ab123";

  Once();
  const auto files = test::NamesIn(folder);
  ASSERT_EQ(files.size(), 2u) << Joined();  // the page and its text
  const std::string archivedText = folder + "/" + files[1];
  WriteFile(archivedText, "kept");
  fs::remove(hot + "/ab123.txt");

  // The image is still there, so the next run handles it again.
  frontEnd.CurrentRun().log.clear();
  Once();
  EXPECT_EQ(LogStartingWith("  Страница уже ранее"),
            (std::vector<std::string>{
                "  Страница уже ранее была распознана не будет сохранена, т.к. существует " + folder}));
  EXPECT_EQ(test::NamesIn(folder), files);
  EXPECT_EQ(ReadFile(archivedText), "kept");
  EXPECT_NE(ReadFile(hot + "/ab123.txt").find("alpha"), std::string::npos);
  EXPECT_TRUE(test::NamesIn(pages).empty());
}

// With the fake clock the retrying helpers' 21 attempts cost no time.
TEST_F(PipelineHandOff, TextOrImageThatCannotBeWrittenOrDeletedIsReported) {
  struct Case {
    std::string name;
    std::string oldText;  // a.txt before the run; "(folder)": a folder stands there
    bool readOnlyText;    // a.txt has no write permission bit
    bool protectImage;    // the image is read-only and deletion is asked for
    std::string errorLine;
    bool engineFilesStay;
  };
  const std::string a = hot + "/a.jpg";
  const std::string cannotSave = "Ошибка , не могу сохранить " + hot + "/a";
  // A text without write permission is read-only for every user, root
  // included (these tests run as root in CI), as the attribute is on Windows.
  const std::vector<Case> cases = {
      {"text blocked by a folder", "(folder)", false, false, cannotSave, true},
      {"read-only text", "the user's text", true, false, cannotSave, true},
      {"read-only text readable only by its owner", "owner's", true, false, cannotSave, true},
      {"image", "", false, true, "Ошибка , не могу удалить " + a, false},
  };
  engine.standard.pictures = 1;
  frontEnd.CurrentSettings().deleteImages = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(hot);
    fs::create_directories(hot);
    fs::remove_all(pages);
    fs::create_directories(pages);
    frontEnd.CurrentRun().log.clear();
    Image("a.jpg", "alpha");
    const std::string text = hot + "/a.txt";
    if (c.oldText == "(folder)") {
      fs::create_directories(text);
    } else if (!c.oldText.empty()) {
      WriteFile(text, c.oldText);
    }
    if (c.readOnlyText) {
      fs::permissions(text, c.oldText == "owner's" ? fs::perms::owner_read
                                                    : fs::perms::owner_read | fs::perms::group_read |
                                                          fs::perms::others_read);
    }
    if (c.protectImage) fs::permissions(a, fs::perms::owner_read | fs::perms::group_read);
    Once();
    EXPECT_EQ(LogStartingWith("Ошибка"), std::vector<std::string>{c.errorLine}) << Joined();
    EXPECT_EQ(Log().back(), "обработан файл " + a);
    // The image stays in every case: no text, or it could not be deleted.
    EXPECT_TRUE(Exists(a));
    if (c.readOnlyText) {
      EXPECT_EQ(ReadFile(text), c.oldText);
    }
    // Without a text the page and its picture stay for a later look.
    EXPECT_EQ(test::NamesIn(pages).size(), c.engineFilesStay ? 2u : 0u);
  }
}

// A small file system of its own for the archive, filled to the last byte:
// the archive's disk is full. Mounting needs root and a system that allows it.
class FullDisk {
 public:
  explicit FullDisk(const std::string& folder) : folder_(folder) {
    fs::create_directories(folder_);
    if (geteuid() != 0) return;
    mounted_ = test::RunProgram({"mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", folder_}) == 0;
    if (!mounted_) return;
    std::ofstream fill(folder_ + "/fill", std::ios::binary);
    const std::string block(4096, 'x');
    while (fill.write(block.data(), static_cast<std::streamsize>(block.size())) && fill.flush()) {
    }
  }
  ~FullDisk() {
    if (mounted_) test::RunProgram({"umount", "-l", folder_});
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;
  bool Mounted() const { return mounted_; }

 private:
  std::string folder_;
  bool mounted_ = false;
};

TEST_F(PipelineHandOff, AFailedArchiveCopyKeepsThePageItsPictureAndTheImage) {
  struct Case {
    std::string name;
    bool fullDisk;  // else a folder stands where the picture's copy goes
  };
  const std::vector<Case> cases = {
      {"the archive's disk is full", true},
      {"a folder in the picture's place", false},
  };
  Settings& settings = frontEnd.CurrentSettings();
  settings.archivePages = true;
  settings.deleteImages = true;
  engine.standard.pictures = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(hot);
    fs::create_directories(hot);
    fs::remove_all(pages);
    fs::create_directories(pages);
    frontEnd.CurrentRun().log.clear();
    const std::string a = Image("a.jpg", "alpha");
    std::optional<FullDisk> disk;
    if (c.fullDisk) {
      disk.emplace(settings.archiveFolder);
      if (!disk->Mounted()) {
        std::cout << "skipped: no file system of its own can be mounted for the archive here\n";
        continue;
      }
    } else {
      const std::string nextPage = "FR" + std::to_string(engine.pagesWritten.size() + 1);
      fs::create_directories(settings.archiveFolder + "/a/" + nextPage + "_1.png");
    }
    Once();
    ASSERT_FALSE(engine.pagesWritten.empty());
    const std::string page = engine.pagesWritten.back();
    EXPECT_EQ(LogStartingWith("Ошибка , архив"),
              (std::vector<std::string>{"Ошибка , архив не полон: страница с рисунками оставлена в " +
                                        page + ", файл " + a + " не удалён"}))
        << Joined();
    EXPECT_EQ(LogStartingWith(" Удалил"), std::vector<std::string>{}) << Joined();
    EXPECT_EQ(Log().back(), "обработан файл " + a);
    // The text is written all the same; nothing of the result is lost.
    EXPECT_TRUE(Exists(a));
    EXPECT_NE(ReadFile(hot + "/a.txt").find("alpha"), std::string::npos);
    EXPECT_TRUE(Exists(page));
    EXPECT_TRUE(Exists(WithoutExtension(page) + "_1.png"));
    disk.reset();
    fs::remove_all(settings.archiveFolder);
  }
}

// A real writer of texts, killed with SIGKILL while it writes: it rewrites
// one text over and over, so that the kill finds it inside a write; tried
// again in the rare case that it found it between two. Returns the temporary
// file left behind, dated seconds back as a run that ended earlier left it.
std::string LeftoverOfAKilledWriter(const std::string& folder) {
  const std::string text = folder + "/written.txt";
  const std::string bytes(8 << 20, 'x');
  for (int attempt = 0; attempt < 100; ++attempt) {
    const pid_t child = fork();
    if (child == 0) {
      for (;;) WriteWholeFile(text, bytes);
    }
    const std::string prefix = ".~vn" + std::to_string(child) + "-";
    auto leftover = [&]() -> std::string {
      for (const std::string& name : test::NamesIn(folder))
        if (name.compare(0, prefix.size(), prefix) == 0) return folder + "/" + name;
      return {};
    };
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (leftover().empty() && std::chrono::steady_clock::now() < giveUp) {
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    const std::string left = leftover();
    if (!left.empty()) {
      fs::last_write_time(left, fs::file_time_type::clock::now() - std::chrono::seconds(10));
      return left;
    }
  }
  ADD_FAILURE() << "the writer was never killed inside a write";
  return {};
}

TEST_F(PipelineHandOff, TemporaryFilesOfKilledWritersAreRemovedSilentlyAtTheRunsStart) {
  const std::string a = Image("a.jpg", "alpha");
  const std::string inHot = LeftoverOfAKilledWriter(hot);
  const std::string inOwn = LeftoverOfAKilledWriter(own.substr(0, own.size() - 1));
  ASSERT_FALSE(inHot.empty());
  ASSERT_FALSE(inOwn.empty());
  const auto backdated = fs::file_time_type::clock::now() - std::chrono::seconds(10);
  // A live writer's file (this test's own process, which started before the
  // write) may still be written.
  const std::string live = hot + "/.~vn" + std::to_string(getpid()) + "-1.tmp";
  WriteFile(live, "being written");
  fs::last_write_time(live, fs::file_time_type::clock::now() - std::chrono::seconds(1));
  // Names that only look like ours are not ours to judge.
  const std::vector<std::string> kept = {
      live,
      hot + "/.~vn12x-1.tmp",
      hot + "/.~vn-1.tmp",
      hot + "/x.~vn999999-1.tmp",
      hot + "/.~vn999999-1.tmp.bak",
      hot + "/.~vn999999-1.TMP.txt",
  };
  for (const std::string& path : kept) {
    if (path == live) continue;
    WriteFile(path, "kept");
    fs::last_write_time(path, backdated);
  }
  // A folder under such a name is nobody's temporary file.
  fs::create_directories(hot + "/.~vn999999-2.tmp");

  Once();
  EXPECT_FALSE(Exists(inHot));
  EXPECT_FALSE(Exists(inOwn));
  for (const std::string& path : kept) EXPECT_TRUE(Exists(path)) << path;
  EXPECT_TRUE(fs::is_directory(hot + "/.~vn999999-2.tmp"));
  // Nothing is logged for them, and the image is handled as ever.
  EXPECT_EQ(LogStartingWith("Ошибка"), std::vector<std::string>{}) << Joined();
  EXPECT_EQ(Joined().find(".~vn"), std::string::npos) << Joined();
  EXPECT_NE(ReadFile(hot + "/a.txt").find("alpha"), std::string::npos);
}

TEST_F(PipelineHandOff, ImageIsKeptWhenItsPageGaveNothing) {
  // An empty page reads like one that stayed locked through every retry.
  const std::string a = Image("a.jpg", "alpha");
  const std::string b = Image("b.jpg", "beta");
  engine.scripts["a.jpg"].emptyPage = true;
  frontEnd.CurrentSettings().deleteImages = true;
  Once();
  EXPECT_TRUE(Exists(a));
  EXPECT_EQ(ReadFile(hot + "/a.txt"), "");
  EXPECT_FALSE(Exists(b));
  EXPECT_NE(ReadFile(hot + "/b.txt").find("beta"), std::string::npos);
  // One line says why a gave no text, before it is counted as handled.
  EXPECT_EQ(LogStartingWith("Ошибка"), (std::vector<std::string>{"Ошибка , страница не дала текста для " + a}))
      << Joined();
  const auto error = std::find(Log().begin(), Log().end(), "Ошибка , страница не дала текста для " + a);
  ASSERT_NE(error, Log().end());
  EXPECT_EQ(*std::next(error), "обработан файл " + a);
  EXPECT_TRUE(test::NamesIn(pages).empty());
}

}  // namespace
}  // namespace vornel
