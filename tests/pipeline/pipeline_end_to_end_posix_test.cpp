// The whole road of an image with real parts: a program folder of its own
// holding the installed programs, the ".htm" association made by the real
// FTYPE and ASSOC commands in a temporary HOME, the test engine opening its
// page through the system's opener, the real relay writing "Flag.txt", and
// vornel-watch as the black box that runs the pipeline from "ops.txt".
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/process.h"
#include "platform/shell.h"
#include "tests/pipeline/watch_process.h"
#include "tests/support/test_support.h"

namespace vornel {
namespace {

using test::Exists;
using test::Lines;
using test::ProgramRun;
using test::ProgramStart;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

namespace fs = std::filesystem;

// True once a vornel-watch of the copy under testRoot has put a watch on a
// folder: files made after that reach it as notices, not only through its
// first listing.
bool WatcherIsWatching(const fs::path& testRoot) {
  std::error_code error;
  const std::string root = fs::canonical(testRoot, error).string() + "/";
  for (const auto& process : fs::directory_iterator("/proc", error)) {
    const std::string exe = fs::read_symlink(process.path() / "exe", error).string();
    if (error || fs::path(exe).filename() != "vornel-watch" || exe.rfind(root, 0) != 0) continue;
    for (const auto& descriptor : fs::directory_iterator(process.path() / "fd", error)) {
      if (fs::read_symlink(descriptor.path(), error).string() != "anon_inode:inotify") continue;
      const std::string info = ReadFile(process.path() / "fdinfo" / descriptor.path().filename());
      if (info.find("inotify wd:") != std::string::npos) return true;
    }
  }
  return false;
}

// True while a live process carries the variable in its environment: every
// process a run started (the engine, its opener, the relay) inherits it.
bool ProcessWithVariableLives(const std::string& variable) {
  std::error_code error;
  for (const auto& process : fs::directory_iterator("/proc", error)) {
    std::ifstream in(process.path() / "environ", std::ios::binary);
    std::string entry;
    while (std::getline(in, entry, '\0')) {
      if (entry == variable) return true;
    }
  }
  return false;
}

// Waits until no process of the run is left, or 20 s have passed; true when
// none is. Waiting on that, not on a set time, shows that nothing can still
// come from one.
bool RunProcessesEnded(const std::string& variable) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (ProcessWithVariableLives(variable)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

struct Settings {
  std::string hotFolder;
  std::string command;
  std::string archiveFolder;
  bool deleteImages = false;
  bool archive = false;
  bool divideArchive = false;
  bool skipArchivedPages = false;
  int maxWait = 3;
  int settleSeconds = 1;
  int engineSlots = 0;  // 0: no "EngineSlots" line
};

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

std::string CollapseBlanks(const std::string& text) {
  std::string collapsed;
  for (char c : text)
    if (c != ' ' || collapsed.empty() || collapsed.back() != ' ') collapsed += c;
  return collapsed;
}

std::vector<std::string> LinesStartingWith(const std::vector<std::string>& lines,
                                           const std::string& prefix) {
  std::vector<std::string> found;
  for (const auto& line : lines)
    if (StartsWith(line, prefix)) found.push_back(line);
  return found;
}

class PipelineEndToEnd : public ::testing::Test {
 protected:
  PipelineEndToEnd() {
    program = test::InstallPrograms(root / "program",
                                    {"Vornel", "FTYPE", "ASSOC", "vornel-test-engine", "vornel-watch"});
    for (const auto& folder : {home, config, data, engineTemp, hot}) fs::create_directories(folder);
    environment = {"HOME=" + home,       "XDG_CONFIG_HOME=" + config, "XDG_DATA_HOME=" + data,
                   "TMPDIR=" + engineTemp, "DISPLAY",                 "WAYLAND_DISPLAY",
                   "XDG_CURRENT_DESKTOP", "VORNEL_TEST_ENGINE_ARGLOG=" + argLog};
    Associate();
    settings.hotFolder = hot;
    settings.command = EngineCommand();
    settings.archiveFolder = root / "archive";
  }

  // (1) and (3) of the association buttons, as their batch lines run them.
  void Associate() {
    for (const auto& line : {"FTYPE HtmForVornel=" + *QuoteArgument(program + "Vornel") + " %1",
                             std::string("ASSOC .htm=HtmForVornel")}) {
      ProgramStart start;
      start.argv = {"/bin/sh", "-c", "PATH=" + *QuoteArgument(program) + ":$PATH; " + line};
      start.env = environment;
      start.cwd = program;
      const ProgramRun run = test::RunBounded(start);
      ASSERT_EQ(run.exitCode, 0) << line << "\n" << run.out << run.err;
    }
  }

  std::string EngineCommand() const { return *QuoteArgument(program + "vornel-test-engine") + " %ImgF%"; }

  void WriteSettings() const {
    const auto flag = [](bool on) { return std::string(on ? "1" : "0"); };
    std::string ops;
    for (const auto& line : {"EditDirImg.Text=" + settings.hotFolder, "EditCmdFR.Text=" + settings.command,
                             "EditPathSaveHtml.Text=" + settings.archiveFolder,
                             "CheckBoxDelImg.Checked=" + flag(settings.deleteImages),
                             "CBoxSaveHtml.Checked=" + flag(settings.archive),
                             "CkBoxDivDir.Checked=" + flag(settings.divideArchive),
                             "CBoxTestDirPage.Checked=" + flag(settings.skipArchivedPages),
                             "SpinEditMaxWait.Value=" + std::to_string(settings.maxWait),
                             std::string("EditDomain.Text="), std::string("EditUserName.Text="),
                             std::string("EditPassword.Text="),
                             "ImageSettleSeconds=" + std::to_string(settings.settleSeconds)}) {
      ops += line + "\r\n";
    }
    if (settings.engineSlots > 0) ops += "EngineSlots=" + std::to_string(settings.engineSlots) + "\r\n";
    WriteFile(program + "ops.txt", ops);
  }

  // Runs vornel-watch from another folder than its own, as a script would.
  ProgramRun Watch(std::vector<std::string> arguments, std::vector<std::string> extraEnv = {},
                   std::function<bool(const std::string&)> stopWhen = {}, long timeoutMs = 30000) {
    WriteSettings();
    ProgramStart start;
    start.argv = {program + "vornel-watch"};
    start.argv.insert(start.argv.end(), arguments.begin(), arguments.end());
    start.env = environment;
    start.env.insert(start.env.end(), extraEnv.begin(), extraEnv.end());
    start.cwd = root.path();
    start.timeoutMs = timeoutMs;
    start.stopWhen = std::move(stopWhen);
    return test::RunBounded(start);
  }

  // The arguments the engine received, one list per run.
  std::vector<std::vector<std::string>> EngineRuns() const {
    std::vector<std::vector<std::string>> runs(1);
    for (const auto& line : Lines(ReadFile(argLog))) {
      if (line.empty()) {
        runs.push_back({});
      } else {
        runs.back().push_back(line);
      }
    }
    runs.pop_back();
    return runs;
  }

  // Writes a page of the user's own and returns how the user opens it
  // through the association: the relay with its path.
  ProgramStart UsersPage(const std::string& page) {
    fs::create_directories(fs::path(page).parent_path());
    WriteFile(page, "<p>my letter</p>");
    ProgramStart open;
    open.argv = {program + "Vornel", page};
    open.env = environment;
    open.cwd = root.path();
    return open;
  }

  std::string Image(const std::string& name, const std::string& firstLine) {
    const std::string path = hot + "/" + name;
    WriteFile(path, firstLine + "\n");
    return path;
  }

  TempDir root;
  std::string program;
  std::string home = root / "home";
  std::string config = root / "config";
  std::string data = root / "data";
  std::string engineTemp = root / "engine-temp";
  std::string hot = root / "hot";
  std::string argLog = root / "engine-args.txt";
  std::vector<std::string> environment;
  Settings settings;
};

TEST_F(PipelineEndToEnd, ImagesInTextOut) {
  struct Case {
    bool archive;
    bool deleteImages;
  };
  for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
    SCOPED_TRACE(std::string(c.archive ? "archive" : "no archive") + ", " +
                 (c.deleteImages ? "delete" : "keep"));
    fs::remove_all(hot);
    fs::remove_all(settings.archiveFolder);
    fs::remove(argLog);
    fs::create_directories(hot);
    // Made out of name order, so that the file system's order is not it.
    const std::string c_ = Image("c.tif", "gamma");
    const std::string b = Image("b.jpg", "beta");
    const std::string a = Image("a.jpg", "alpha");
    settings.archive = c.archive;
    settings.deleteImages = c.deleteImages;

    const ProgramRun run = Watch({"--once"}, {"VORNEL_TEST_ENGINE_PICTURES=2"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const auto log = Lines(run.out);
    EXPECT_EQ(LinesStartingWith(log, "обработан файл "),
              (std::vector<std::string>{"обработан файл " + a, "обработан файл " + b,
                                        "обработан файл " + c_}))
        << run.out;
    EXPECT_TRUE(LinesStartingWith(log, "Ошибка").empty()) << run.out;
    EXPECT_TRUE(LinesStartingWith(log, " ОШИБКА").empty()) << run.out;
    EXPECT_TRUE(LinesStartingWith(log, "  ОШИБКА").empty()) << run.out;
    EXPECT_EQ(EngineRuns(), (std::vector<std::vector<std::string>>{{a}, {b}, {c_}}));

    for (const auto& [image, word] : {std::pair{a, "alpha"}, {b, "beta"}, {c_, "gamma"}}) {
      const std::string name = fs::path(image).filename();
      const std::string text = ReadFile(fs::path(image).replace_extension(".txt"));
      EXPECT_NE(text.find("Page of " + name), std::string::npos) << text;
      EXPECT_NE(text.find(word), std::string::npos) << text;
      EXPECT_EQ(Exists(image), !c.deleteImages);
      if (c.archive) {
        // The archive folder holds the page, its pictures and its text.
        const std::string folder = settings.archiveFolder + "/" + fs::path(image).stem().string();
        const auto files = test::NamesIn(folder);
        ASSERT_EQ(files.size(), 4u) << folder;
        EXPECT_EQ(fs::path(files[0]).extension(), ".htm");
        EXPECT_EQ(files[1], files[0] + ".txt");
        EXPECT_EQ(ReadFile(folder + "/" + files[1]), text);
        EXPECT_EQ(ReadFile(folder + "/" + files[2]), "picture 1\n");
        EXPECT_EQ(ReadFile(folder + "/" + files[3]), "picture 2\n");
      }
    }
    EXPECT_EQ(Exists(settings.archiveFolder), c.archive);
    // Each page with its two pictures was removed from the engine's folder.
    EXPECT_EQ(LinesStartingWith(log, " Удалил ").size(), 3u);
    EXPECT_EQ(LinesStartingWith(log, "  Удалил ").size(), 6u);
    EXPECT_EQ(LinesStartingWith(log, " Copy  ").size(), c.archive ? 3u : 0u);
    EXPECT_TRUE(test::NamesIn(engineTemp).empty());
    EXPECT_FALSE(Exists(program + "Flag.txt"));
  }
}

TEST_F(PipelineEndToEnd, EngineHangingPastItsLimitIsKilled) {
  const std::string image = Image("a.jpg", "alpha");
  settings.maxWait = 1;
  const ProgramRun run =
      Watch({"--once"}, {"VORNEL_TEST_ENGINE_MODE=hang", "VORNEL_TEST_ENGINE_DELAY_MS=20000"});
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  const std::string batch = program + "FRCMD.bat";
  EXPECT_EQ(Lines(run.out), (std::vector<std::string>{"Terminate Process " + BatchCommandLine(batch),
                                                      "Ошибка , программа распознавания файла " + image +
                                                          " работала дольше 1 с и завершена, файл не удалён",
                                                      "обработан файл " + image}));
  EXPECT_LT(run.elapsedMs, 10000);
  EXPECT_FALSE(Exists(hot + "/a.txt"));
}

TEST_F(PipelineEndToEnd, StopDuringAnEngineRunEndsAfterThatImage) {
  const std::string a = Image("a.jpg", "alpha");
  Image("b.jpg", "beta");
  settings.maxWait = 20;
  // STOP once the engine has started on the first image.
  const ProgramRun run = Watch({}, {"VORNEL_TEST_ENGINE_MODE=hang", "VORNEL_TEST_ENGINE_DELAY_MS=3000"},
                               [&](const std::string&) { return Exists(argLog); });
  ASSERT_TRUE(run.signalSent);
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(Lines(run.out), (std::vector<std::string>{
                                "Ошибка , работа остановлена: программа распознавания файла " + a +
                                    " завершена, файл не удалён",
                                "обработан файл " + a}));
  EXPECT_EQ(EngineRuns(), (std::vector<std::vector<std::string>>{{a}}));
  EXPECT_LT(run.elapsedMs, 10000);
}

TEST_F(PipelineEndToEnd, VanishedImagesAreSkippedAndCaseTwinsAreTwoImages) {
  // Two files on this file system, so two images with two texts.
  const std::string upper = Image("A.JPG", "upper");
  const std::string lower = Image("a.jpg", "lower");
  Image("b.jpg", "beta");
  const std::string c = Image("c.jpg", "gamma");
  // The engine's run for A.JPG removes b.jpg before its turn.
  settings.command = EngineCommand() + "; rm -f " + *QuoteArgument(hot + "/b.jpg");
  const ProgramRun run = Watch({"--once"});
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_EQ(LinesStartingWith(Lines(run.out), "обработан файл "),
            (std::vector<std::string>{"обработан файл " + upper, "обработан файл " + lower,
                                      "обработан файл " + c}));
  EXPECT_EQ(EngineRuns(), (std::vector<std::vector<std::string>>{{upper}, {lower}, {c}}));
  const std::string upperText = ReadFile(hot + "/A.txt");
  const std::string lowerText = ReadFile(hot + "/a.txt");
  EXPECT_NE(upperText.find("upper"), std::string::npos) << upperText;
  EXPECT_EQ(upperText.find("lower"), std::string::npos) << upperText;
  EXPECT_NE(lowerText.find("lower"), std::string::npos) << lowerText;
  EXPECT_FALSE(Exists(hot + "/b.txt"));
}

TEST_F(PipelineEndToEnd, NamesReachTheEngineIntactAndRunNothing) {
  const std::vector<std::string> names = {
      "with  blanks .jpg",
      "double\"quote.jpg",
      "single'quote.jpg",
      "dollar$HOME${PATH}.jpg",
      "$(touch pwned-dollar).jpg",
      "back`touch pwned-backquote`tick.jpg",
      "semi;touch pwned-semicolon;.jpg",
      "per%cent%ImgF%%1.jpg",
      "amp&touch pwned-ampersand&.jpg",
      "pipe|touch pwned-pipe>redirect.jpg",
      "star*?[a].jpg",
      "кириллица и пробел.jpg",
      "-dash.jpg",
      "mixed 'a' \"b\" $c `d` ;e %f &g \\h.jpg",
  };
  std::vector<std::vector<std::string>> expected;
  for (const auto& name : names) Image(name, "text of " + name);
  std::vector<std::string> sorted = names;
  std::sort(sorted.begin(), sorted.end());
  for (const auto& name : sorted) expected.push_back({hot + "/" + name});

  const ProgramRun run = Watch({"--once"});
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  auto received = EngineRuns();
  std::sort(received.begin(), received.end());
  EXPECT_EQ(received, expected);
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    const std::string text = ReadFile(fs::path(hot + "/" + name).replace_extension(".txt"));
    // The page is HTML: a run of blanks renders as one.
    const std::string shown = CollapseBlanks(name);
    EXPECT_NE(text.find("Page of " + shown), std::string::npos) << text;
    EXPECT_NE(text.find("text of " + shown), std::string::npos) << text;
  }
  EXPECT_EQ(LinesStartingWith(Lines(run.out), "обработан файл ").size(), names.size());
  for (const auto& folder : {program, hot + "/", root.path() + "/", engineTemp + "/", home + "/"}) {
    for (const auto& file : test::NamesIn(folder)) {
      // The images' own names hold "pwned" further in; a command would make
      // a file that starts with it.
      EXPECT_FALSE(StartsWith(file, "pwned")) << folder << file;
      EXPECT_NE(file, "redirect.jpg");
    }
  }
}

TEST_F(PipelineEndToEnd, FolderTypedWithTrailingSeparatorDoublesIt) {
  Image("a.jpg", "alpha");
  settings.hotFolder = hot + "/";
  const ProgramRun run = Watch({"--once"});
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  const std::string doubled = hot + "//a.jpg";
  EXPECT_EQ(Lines(run.out).back(), "обработан файл " + doubled);
  EXPECT_EQ(EngineRuns(), (std::vector<std::vector<std::string>>{{doubled}}));
  EXPECT_NE(ReadFile(hot + "/a.txt").find("alpha"), std::string::npos);
}

// An engine that outlives its image, in its batch's session: killed at the
// limit, or when its image's wait ends, so its page never reaches the next
// image (which used to take it for its own and lose its scan).
TEST_F(PipelineEndToEnd, EngineLeftRunningIsKilledWithItsSession) {
  struct Case {
    std::string name;
    std::string firstLine;  // of a.jpg: a's page would come at 4 s
    std::string error;      // a's error line
  };
  const std::string batch = program + "FRCMD.bat";
  const std::vector<Case> cases = {
      {"working past the limit", "slow 4000",
       "Ошибка , программа распознавания файла " + hot + "/a.jpg работала дольше 3 с и завершена, файл не удалён"},
      {"handing over after the wait", "delay 4000", "Ошибка , нет страницы за 3 с для " + hot + "/a.jpg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(hot);
    fs::create_directories(hot);
    const std::string a = Image("a.jpg", c.firstLine);
    const std::string b = Image("b.jpg", "delay 1500");
    settings.maxWait = 3;
    settings.deleteImages = true;
    const ProgramRun run = Watch({"--once"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(Exists(a));
    EXPECT_FALSE(Exists(hot + "/a.txt"));
    EXPECT_FALSE(Exists(b));
    const std::string text = ReadFile(hot + "/b.txt");
    EXPECT_NE(text.find("Page of b.jpg"), std::string::npos) << text;
    EXPECT_EQ(text.find("Page of a.jpg"), std::string::npos) << text;
    const auto errors = LinesStartingWith(Lines(run.out), "Ошибка");
    EXPECT_EQ(errors, std::vector<std::string>{c.error}) << run.out;
    // Nothing is left to hand over later: once no process of the run lives,
    // no page can come.
    EXPECT_TRUE(RunProcessesEnded("VORNEL_TEST_ENGINE_ARGLOG=" + argLog));
    EXPECT_FALSE(Exists(program + "Flag.txt"));
  }
}

TEST_F(PipelineEndToEnd, LoopPollsAMissingFolderUntilStoppedAndSaysSo) {
  settings.hotFolder = root / "not-yet";
  const std::string missing = "Ошибка , нет папки " + settings.hotFolder;
  int polls = 0;
  const ProgramRun run = Watch({}, {}, [&](const std::string&) { return ++polls == 10; });
  EXPECT_TRUE(run.signalSent);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // Once, however many passes found it missing.
  EXPECT_EQ(Lines(run.out), std::vector<std::string>{missing});
  const ProgramRun once = Watch({"--once"});
  EXPECT_EQ(once.exitCode, 0) << once.err;
  EXPECT_EQ(Lines(once.out), std::vector<std::string>{missing});

  // A folder that appears while the loop runs is picked up.
  const std::string later = root / "not-yet";
  bool created = false;
  const ProgramRun second = Watch({}, {}, [&](const std::string& out) {
    if (!created && out.find(missing) != std::string::npos) {
      fs::create_directories(later);
      WriteFile(later + "/late.png", "late\n");
      created = true;
    }
    return out.find("обработан файл ") != std::string::npos;
  });
  EXPECT_EQ(second.exitCode, 0) << second.err;
  const auto log = Lines(second.out);
  ASSERT_GE(log.size(), 3u) << second.out;
  EXPECT_EQ(log[0], missing);
  EXPECT_EQ(log[1], "появилась папка " + later);
  EXPECT_EQ(log.back(), "обработан файл " + later + "/late.png");
  EXPECT_NE(ReadFile(later + "/late.txt").find("late"), std::string::npos);
}

TEST_F(PipelineEndToEnd, CommandLineOfTheRunner) {
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::string inOut;
    std::string inErr;
  };
  const std::vector<Case> cases = {
      {{"--help"}, 0, "--once", ""},
      {{"--bogus"}, 2, "", "unknown argument \"--bogus\""},
      {{"--once", "extra"}, 2, "", "unknown argument \"extra\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    const ProgramRun run = Watch(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_NE(run.out.find(c.inOut), std::string::npos) << run.out;
    EXPECT_NE(run.err.find(c.inErr), std::string::npos) << run.err;
  }
}

// Pages that come by the real opener and relay but cannot be this image's
// result: a user's own page opened through the association during the wait
// (it lies outside the engine's folders), one written before the engine
// started, a FIFO (which the relay does not hand over). What reaches the
// hand-off is judged by the runner and logged; nothing is converted or
// deleted, and the run goes on to the end of the wait.
TEST_F(PipelineEndToEnd, HandedPagesThatAreNotThisImagesAreRefused) {
  const std::string user = root / "user";
  fs::create_directories(user);
  const std::string relay = *QuoteArgument(program + "Vornel");
  const std::string engineFifo = engineTemp + "/FR-fifo.htm";
  struct Case {
    std::string name;
    std::string command;  // the "engine"
    std::string refusal;  // in the error line; empty: no line (nothing handed)
  };
  // Pages handed over by hand, and the other refusals, are in
  // hand_off_test.cpp; here they come by the real opener and relay.
  const std::vector<Case> cases = {
      {"user's page opened with the association", "xdg-open " + *QuoteArgument(user + "/report.htm"),
       " не из папки программы распознавания, жду страницу для "},
      {"page older than the engine", "cd " + *QuoteArgument(engineTemp) + " && " + relay + " old.htm",
       " пришла от прежнего файла, жду страницу для "},
      {"FIFO given to the relay", relay + " " + *QuoteArgument(engineFifo), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(user);
    fs::create_directories(user);
    const std::vector<std::string> userFiles = {user + "/report.htm", user + "/report.png",
                                                user + "/report_photo.jpg", user + "/report 2019.bmp",
                                                user + "/.htm", user + "/scan.png"};
    for (const auto& path : userFiles) WriteFile(path, "<p>the user's</p>");
    WriteFile(engineTemp + "/old.htm", "<p>an old page</p>");
    fs::last_write_time(engineTemp + "/old.htm", fs::file_time_type::clock::now() - std::chrono::hours(1));
    fs::remove(engineFifo);
    ASSERT_EQ(mkfifo(engineFifo.c_str(), 0600), 0);
    const std::string image = Image("a.jpg", "alpha");
    settings.command = c.command;
    settings.deleteImages = true;
    // Long enough for the opener's route on a loaded machine.
    settings.maxWait = 5;
    const ProgramRun run = Watch({"--once"}, {}, {}, 20000);
    EXPECT_FALSE(run.timedOut);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const auto errors = LinesStartingWith(Lines(run.out), "Ошибка");
    if (c.refusal.empty()) {
      EXPECT_EQ(errors, std::vector<std::string>{"Ошибка , нет страницы за 5 с для " + image});
    } else {
      ASSERT_EQ(errors.size(), 2u) << run.out;
      EXPECT_NE(errors[0].find(c.refusal + image), std::string::npos) << errors[0];
      EXPECT_EQ(errors[1], "Ошибка , нет страницы за 5 с для " + image);
    }
    EXPECT_EQ(Lines(run.out).back(), "обработан файл " + image);
    EXPECT_TRUE(Exists(image));
    EXPECT_FALSE(Exists(hot + "/a.txt"));
    for (const auto& path : userFiles) EXPECT_TRUE(Exists(path)) << path;
    EXPECT_TRUE(Exists(engineTemp + "/old.htm"));
    fs::remove(engineFifo);
  }
}

// The relay hands over the absolute path of a page given relative to the
// engine's own folder, so the runner in its own folder finds it.
TEST_F(PipelineEndToEnd, PageHandedWithARelativePathIsTaken) {
  const std::string image = Image("a.jpg", "alpha");
  settings.command = "cd " + *QuoteArgument(engineTemp) + " && printf '<p>relative</p>' > FR1.htm && " +
                     *QuoteArgument(program + "Vornel") + " FR1.htm";
  const ProgramRun run = Watch({"--once"});
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_EQ(ReadFile(hot + "/a.txt"), "relative\r\n");
  EXPECT_TRUE(LinesStartingWith(Lines(run.out), "Ошибка").empty()) << run.out;
}

// The wait ends when the engine is done, whatever its exit status: a batch
// that ends with 1 kills nothing, and the page a process it started hands
// over 6 s later is taken; once nothing of the engine runs, the wait ends
// after the grace of 5 s, long before the limit.
TEST_F(PipelineEndToEnd, TheWaitEndsWhenTheEngineIsDoneWhateverItsExitStatus) {
  struct Case {
    std::string name;
    std::string command;
    std::string text;   // of a.txt; empty: none written
    std::string error;  // the error line before the image path; empty: none
  };
  const std::string page = engineTemp + "/FR1.htm";
  const std::vector<Case> cases = {
      {"late page from what a failing batch started",
       "( sleep 6; printf '<p>late</p>' > " + *QuoteArgument(page) + "; " + *QuoteArgument(program + "Vornel") +
           " " + *QuoteArgument(page) + " ) >/dev/null 2>&1 & exit 1",
       "late\r\n", ""},
      {"nothing left running", "exit 0", "", "Ошибка , нет страницы за 5 с для "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(hot);
    fs::create_directories(hot);
    const std::string image = Image("a.jpg", "alpha");
    settings.command = c.command;
    settings.maxWait = 60;
    const ProgramRun run = Watch({"--once"}, {}, {}, 30000);
    EXPECT_FALSE(run.timedOut);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(ReadFile(hot + "/a.txt"), c.text);
    const auto errors = LinesStartingWith(Lines(run.out), "Ошибка");
    if (c.error.empty()) {
      EXPECT_TRUE(errors.empty()) << run.out;
    } else {
      EXPECT_EQ(errors, std::vector<std::string>{c.error + image}) << run.out;
    }
  }
}

// The hot folder is the program folder (the default without "ops.txt"): an
// image whose text would overwrite one of the program's own files (the
// hand-off file of a slot in use among them) is refused and kept; the
// others are recognised, and the next run, with several images in the
// engine at once, still works. A slot's name is the program's only while
// the run has that slot.
TEST_F(PipelineEndToEnd, ProgramsOwnFilesAreNeverAScansText) {
  settings.hotFolder = program.substr(0, program.size() - 1);
  settings.deleteImages = true;
  WriteFile(program + "OldAssosHtm.txt", ".htm=htmlfile\r\n");
  const std::vector<std::string> alwaysOwn = {"ops.png", "OldAssosHtm.png", "Flag.png", "NameForm.jpg",
                                              "OPS.bmp", "defass.png"};
  const struct {
    int slots;
    std::vector<std::string> ownSlots;  // refused too
    std::vector<std::string> scans;     // recognised
  } cases[] = {
      // "FRCMD2.png" gives "FRCMD2.txt", not the slot's batch file.
      {1, {}, {"scan.png", "FRCMD2.png", "Flag2.png", "flag64.JPG"}},
      {3, {"Flag2.png", "flag3.JPG"}, {"scan.png", "FRCMD2.png", "Flag4.png", "flag64.JPG"}},
  };
  for (const auto& name : alwaysOwn) WriteFile(program + name, "scan of " + name + "\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.slots) + " slots");
    settings.engineSlots = c.slots;
    WriteSettings();
    const std::string ops = ReadFile(program + "ops.txt");
    std::vector<std::string> own = alwaysOwn;
    own.insert(own.end(), c.ownSlots.begin(), c.ownSlots.end());
    for (const auto& name : c.ownSlots) WriteFile(program + name, "scan of " + name + "\n");
    for (const auto& name : c.scans) WriteFile(program + name, "a real " + name + "\n");
    ProgramStart start;
    start.argv = {program + "vornel-watch", "--once"};
    start.env = environment;
    start.cwd = root.path();
    const ProgramRun run = test::RunBounded(start);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    for (const auto& name : own) {
      EXPECT_TRUE(Exists(program + name)) << name;
      EXPECT_NE(run.out.find("Ошибка , текст файла " + program + name + " заменил бы файл программы "),
                std::string::npos)
          << name << "\n" << run.out;
    }
    EXPECT_EQ(LinesStartingWith(Lines(run.out), "Ошибка").size(), own.size()) << run.out;
    EXPECT_EQ(ReadFile(program + "ops.txt"), ops);
    EXPECT_EQ(ReadFile(program + "OldAssosHtm.txt"), ".htm=htmlfile\r\n");
    EXPECT_FALSE(Exists(program + "NameForm.txt"));
    EXPECT_FALSE(Exists(program + "defass.txt"));
    for (const auto& name : c.scans) {
      const std::string stem = name.substr(0, name.rfind('.'));
      EXPECT_NE(ReadFile(program + stem + ".txt").find("a real " + name), std::string::npos) << name;
      EXPECT_FALSE(Exists(program + name)) << name;
    }
    for (const auto& name : c.scans) fs::remove(program + name.substr(0, name.rfind('.')) + ".txt");
  }
}

// One run per program folder: a second runner is refused with the process
// that holds the folder; a holder that was killed leaves nothing in the way.
TEST_F(PipelineEndToEnd, OneRunPerProgramFolder) {
  for (int i = 0; i < 4; ++i) Image("s" + std::to_string(i) + ".jpg", "delay 500");
  settings.deleteImages = true;
  ProgramRun second;
  bool secondRan = false;
  const ProgramRun first = Watch({}, {}, [&](const std::string& out) {
    if (out.empty()) return false;
    if (!secondRan) {
      secondRan = true;
      ProgramStart start;
      start.argv = {program + "vornel-watch", "--once"};
      start.env = environment;
      start.cwd = root.path();
      second = test::RunBounded(start);
    }
    return true;
  });
  ASSERT_TRUE(secondRan);
  EXPECT_EQ(second.exitCode, 1) << second.out << second.err;
  EXPECT_EQ(second.out, "");
  EXPECT_NE(second.err.find("уже работает другая копия (процесс "), std::string::npos) << second.err;
  // Every text the first runner wrote is its own image's.
  for (int i = 0; i < 4; ++i) {
    const std::string text = hot + "/s" + std::to_string(i) + ".txt";
    if (Exists(text)) {
      EXPECT_NE(ReadFile(text).find("Page of s" + std::to_string(i) + ".jpg"), std::string::npos);
    }
  }

  // A holder killed outright (its bound passes: SIGKILL).
  Image("k.jpg", "hang");
  const ProgramRun killed =
      Watch({}, {"VORNEL_TEST_ENGINE_MODE=hang", "VORNEL_TEST_ENGINE_DELAY_MS=3000"}, {}, 1500);
  EXPECT_TRUE(killed.timedOut);
  const ProgramRun after = Watch({"--once"});
  EXPECT_EQ(after.exitCode, 0) << after.out << after.err;
  EXPECT_NE(after.out.find("обработан файл "), std::string::npos) << after.out;
}

// An X display of our own (Xvfb), for the opener's route with a display and
// no desktop environment.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    for (int number = 90 + getpid() % 400; number < 990 && name_.empty(); number += 7) {
      if (Exists("/tmp/.X" + std::to_string(number) + "-lock")) continue;
      std::string error;
      if (!xvfb_.Start("exec Xvfb :" + std::to_string(number) + " -nolisten tcp -noreset", error)) return;
      const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
      for (int waited = 0; waited < 200 && !Exists(socket); ++waited) {
        if (xvfb_.WaitFor(50) != WaitResult::TimedOut) break;
      }
      if (Exists(socket)) name_ = ":" + std::to_string(number);
    }
  }
  ~VirtualDisplay() {
    KillProcessSession(xvfb_.Pid());
    xvfb_.WaitFor(5000);
  }
  const std::string& name() const { return name_; }

 private:
  ChildProcess xvfb_;
  std::string name_;
};

// With a display and no desktop environment the opener runs the desktop
// entry itself, and reads only a plain program path: whatever the program
// folder's name, the entry reaches the relay and the image gets its text.
TEST_F(PipelineEndToEnd, HandOffWithADisplayAndNoDesktopWhateverTheFolderName) {
  const VirtualDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  environment.push_back("DISPLAY=" + display.name());
  for (const std::string folder : {"my Vornel", "it's \"quoted\"", "50% off", "Программа"}) {
    SCOPED_TRACE(folder);
    program = test::InstallPrograms(root / folder,
                                    {"Vornel", "FTYPE", "ASSOC", "vornel-test-engine", "vornel-watch"});
    Associate();
    fs::remove_all(hot);
    fs::create_directories(hot);
    const std::string image = Image("a.jpg", "alpha");
    settings.command = EngineCommand();
    settings.maxWait = 30;
    const ProgramRun run = Watch({"--once"}, {}, {}, 60000);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(ReadFile(hot + "/a.txt").find("alpha"), std::string::npos) << run.out;
    EXPECT_TRUE(LinesStartingWith(Lines(run.out), "Ошибка").empty()) << run.out;
  }
}

// Whole files only: a scanner or a network copy writes for seconds, and the
// loop must neither hand the half-written file to the engine nor delete it.
TEST_F(PipelineEndToEnd, ASlowWriterIsTakenOnceWhenWholeWithItsFullText) {
  const std::string image = hot + "/slow.jpg";
  constexpr int kChunks = 30;
  settings.deleteImages = true;
  bool engineRanEarly = false;
  bool imageGoneEarly = false;
  std::thread writer([&] {
    // The loop is running by then.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::ofstream out(image, std::ios::binary);
    out << "slow " << std::flush;
    for (int i = 0; i < kChunks; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      out << std::string(1024, 'x') << std::flush;
      engineRanEarly = engineRanEarly || Exists(argLog);
      imageGoneEarly = imageGoneEarly || !Exists(image);
    }
    out << "END\n";
  });
  const std::string handled = "обработан файл " + image;
  const ProgramRun run = Watch({}, {}, [&](const std::string& out) {
    return out.find(handled) != std::string::npos;
  }, 60000);
  writer.join();
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_FALSE(engineRanEarly);
  EXPECT_FALSE(imageGoneEarly);
  EXPECT_EQ(LinesStartingWith(Lines(run.out), "обработан файл "), std::vector<std::string>{handled});
  EXPECT_EQ(EngineRuns(), (std::vector<std::vector<std::string>>{{image}}));
  const std::string text = ReadFile(hot + "/slow.txt");
  EXPECT_EQ(std::count(text.begin(), text.end(), 'x'), kChunks * 1024);
  EXPECT_NE(text.find("END"), std::string::npos);
  // Deleted once its text was whole.
  EXPECT_FALSE(Exists(image));
}

TEST_F(PipelineEndToEnd, ImagesWithAFinishedWriterAreTakenAtOnceOthersAfterTheSettleTime) {
  // Long enough that an image taken within the run was not waited for.
  settings.settleSeconds = 30;
  const std::string present = Image("present.jpg", "present");
  const std::string moved = hot + "/moved.jpg";
  const std::string written = hot + "/written.png";
  bool arrived = false;
  const ProgramRun run = Watch({}, {}, [&](const std::string& out) {
    if (!arrived && WatcherIsWatching(root.path())) {
      WriteFile(root / "moved.jpg", "moved\n");
      fs::rename(root / "moved.jpg", moved);
      WriteFile(written, "written\n");
      arrived = true;
    }
    return LinesStartingWith(Lines(out), "обработан файл ").size() == 2;
  }, 25000);
  ASSERT_TRUE(run.signalSent) << run.out << run.err;
  auto handled = LinesStartingWith(Lines(run.out), "обработан файл ");
  std::sort(handled.begin(), handled.end());
  EXPECT_EQ(handled, (std::vector<std::string>{"обработан файл " + moved, "обработан файл " + written}));
  EXPECT_NE(ReadFile(hot + "/moved.txt").find("moved"), std::string::npos);
  EXPECT_NE(ReadFile(hot + "/written.txt").find("written"), std::string::npos);
  EXPECT_FALSE(Exists(hot + "/present.txt"));
  EXPECT_LT(run.elapsedMs, 30000);

  // Found by a listing only, an image waits for the settle time; 0 takes
  // it at once.
  for (const int settle : {2, 0}) {
    SCOPED_TRACE(settle);
    fs::remove(hot + "/present.txt");
    settings.settleSeconds = settle;
    const ProgramRun once = Watch({"--once"});
    ASSERT_EQ(once.exitCode, 0) << once.out << once.err;
    EXPECT_EQ(LinesStartingWith(Lines(once.out), "обработан файл "),
              (std::vector<std::string>{"обработан файл " + moved, "обработан файл " + present,
                                        "обработан файл " + written}));
    EXPECT_NE(ReadFile(hot + "/present.txt").find("present"), std::string::npos);
    if (settle > 0) {
      EXPECT_GE(once.elapsedMs, settle * 1000);
    }
  }
}

TEST_F(PipelineEndToEnd, AWatchThatLostItsNoticesStillFindsEveryImage) {
  // While the loop waits for a's page, far more happens in the hot folder
  // than the system keeps notices for; b and c arrive after the overflow.
  const std::string a = Image("a.jpg", "delay 4000");
  settings.maxWait = 30;
  long limit = 16384;
  std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> limit;
  bool flooded = false;
  const ProgramRun run = Watch({}, {}, [&](const std::string& out) {
    if (!flooded && Exists(argLog)) {
      for (long i = 0; i <= limit / 2 + 1; ++i) {
        WriteFile(hot + "/noise.dat", "x");
        fs::remove(hot + "/noise.dat");
      }
      for (const char* name : {"b.jpg", "c.jpg"}) {
        WriteFile(root / name, std::string(name) + "\n");
        fs::rename(root / name, hot + "/" + name);
      }
      flooded = true;
    }
    return LinesStartingWith(Lines(out), "обработан файл ").size() == 3;
  }, 60000);
  ASSERT_TRUE(run.signalSent) << run.out << run.err;
  EXPECT_EQ(LinesStartingWith(Lines(run.out), "обработан файл "),
            (std::vector<std::string>{"обработан файл " + a, "обработан файл " + hot + "/b.jpg",
                                      "обработан файл " + hot + "/c.jpg"}));
  for (const char* name : {"a", "b", "c"}) EXPECT_TRUE(Exists(hot + "/" + name + ".txt")) << name;
}

TEST_F(PipelineEndToEnd, AHotFolderReplacedRenamedOrRemovedIsWatchedAnew) {
  // Each step, run once the image before it was handled, makes the hot
  // folder anew in another way and puts one image into the new folder.
  const std::string parent = root / "parent";
  settings.hotFolder = parent + "/hot";
  const std::string folder = settings.hotFolder;
  fs::create_directories(folder);
  WriteFile(folder + "/a.jpg", "a\n");
  const std::vector<std::function<void()>> steps = {
      [&] { fs::rename(folder, parent + "/renamed"); },
      [&] { fs::remove_all(folder); },
      // Nothing tells the watch that a folder above its own was renamed.
      [&] { fs::rename(parent, root / "parent-renamed"); },
  };
  const std::vector<std::string> names = {"a.jpg", "b.jpg", "c.jpg", "d.jpg"};
  std::size_t done = 0;
  const ProgramRun run = Watch({}, {}, [&](const std::string& out) {
    const std::size_t handled = LinesStartingWith(Lines(out), "обработан файл ").size();
    if (handled == done + 1 && done < steps.size()) {
      steps[done]();
      fs::create_directories(folder);
      WriteFile(folder + "/" + names[done + 1], names[done + 1] + "\n");
      ++done;
    }
    return handled == names.size();
  }, 60000);
  ASSERT_TRUE(run.signalSent) << run.out << run.err;
  std::vector<std::string> expected;
  for (const auto& name : names) expected.push_back("обработан файл " + folder + "/" + name);
  EXPECT_EQ(LinesStartingWith(Lines(run.out), "обработан файл "), expected);
  EXPECT_NE(ReadFile(folder + "/d.txt").find("d.jpg"), std::string::npos);
  EXPECT_TRUE(Exists(root / "parent-renamed/renamed/a.txt"));
}

// While the engine works on an image, what stands at its path may change:
// the hot folder moved away and made anew with a scan of the same name, or a
// scan saved over the image. The old image's text must not land on the new
// file's name, and only the file handed to the engine may be deleted; a new
// scan is a new image.
TEST_F(PipelineEndToEnd, AFolderOrImageReplacedDuringItsEngineRunKeepsEveryScan) {
  struct Case {
    std::string name;
    std::function<void()> replace;  // run once the engine has started
    std::string why;                // what the error line says changed
  };
  const std::string done = root / "hot.done";
  const auto newScan = [&] {
    WriteFile(root / "new.jpg", "new scan\n");
    fs::rename(root / "new.jpg", hot + "/a.jpg");
  };
  const std::vector<Case> cases = {
      {"folder rotated away",
       [&] {
         fs::rename(hot, done);
         fs::create_directories(hot);
         newScan();
       },
       "папка " + hot + "/ заменена другой или убрана"},
      {"scan saved over the image", newScan, "файл заменён другим"},
  };
  settings.deleteImages = true;
  settings.maxWait = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(hot);
    fs::remove_all(done);
    fs::remove(argLog);
    fs::create_directories(hot);
    const std::string image = Image("a.jpg", "slow 1500");
    bool replaced = false;
    // The loop: the new scan is an image of its own, taken after the old.
    const ProgramRun run = Watch({}, {}, [&](const std::string& out) {
      if (!replaced && Exists(argLog)) {
        c.replace();
        replaced = true;
      }
      return LinesStartingWith(Lines(out), "обработан файл ").size() == 2;
    }, 30000);
    ASSERT_TRUE(run.signalSent) << run.out << run.err;
    // The loop looks at the folder while the engine works: it may see the
    // moment the folder was gone, and says so.
    std::vector<std::string> errors = LinesStartingWith(Lines(run.out), "Ошибка");
    std::erase(errors, "Ошибка , нет папки " + hot);
    ASSERT_EQ(errors.size(), 1u) << run.out;
    EXPECT_TRUE(StartsWith(errors[0], "Ошибка , " + c.why + " во время распознавания " + image +
                                          ": текст не записан, ничего не удалено, страница оставлена "))
        << errors[0];
    // The new scan got its own text, not the old one's, and only then went.
    const std::string text = ReadFile(hot + "/a.txt");
    EXPECT_NE(text.find("new scan"), std::string::npos) << text;
    EXPECT_EQ(text.find("slow 1500"), std::string::npos) << text;
    EXPECT_FALSE(Exists(hot + "/a.jpg"));
    EXPECT_EQ(EngineRuns(), (std::vector<std::vector<std::string>>{{image}, {image}}));
    if (c.name == "folder rotated away") {
      // The old image stays with the folder it was moved with.
      EXPECT_EQ(ReadFile(done + "/a.jpg"), "slow 1500\n");
      EXPECT_FALSE(Exists(done + "/a.txt"));
    }
  }
}

// A handled image is a file, not a name: a scanner that saves under a name
// already handled in this run brings a new image, whether the old one was
// deleted, is saved over, or is written anew in place.
TEST_F(PipelineEndToEnd, ANewScanUnderAHandledNameIsANewImage) {
  struct Case {
    std::string name;
    bool deleteImages;
    std::function<void(const std::string& path)> saveSecond;
  };
  const std::vector<Case> cases = {
      {"after the first was deleted", true,
       [&](const std::string& path) {
         WriteFile(root / "second.jpg", "second\n");
         fs::rename(root / "second.jpg", path);
       }},
      {"saved over the first", false,
       [&](const std::string& path) {
         WriteFile(root / "second.jpg", "second\n");
         fs::rename(root / "second.jpg", path);
       }},
      {"written anew in place", false, [&](const std::string& path) { WriteFile(path, "second\n"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(hot);
    fs::create_directories(hot);
    settings.deleteImages = c.deleteImages;
    const std::string image = Image("a.jpg", "first");
    bool saved = false;
    const ProgramRun run = Watch({}, {}, [&](const std::string& out) {
      const std::size_t handled = LinesStartingWith(Lines(out), "обработан файл ").size();
      if (!saved && handled == 1) {
        c.saveSecond(image);
        saved = true;
      }
      return handled == 2;
    }, 20000);
    ASSERT_TRUE(run.signalSent) << run.out << run.err;
    EXPECT_EQ(LinesStartingWith(Lines(run.out), "обработан файл "),
              (std::vector<std::string>{"обработан файл " + image, "обработан файл " + image}));
    const std::string text = ReadFile(hot + "/a.txt");
    EXPECT_NE(text.find("second"), std::string::npos) << text;
    EXPECT_EQ(Exists(image), !c.deleteImages);
  }
}

// Two scans with one stem would share one text file: with deletion on, the
// first text would be written over and both scans deleted. Each then keeps
// its text under its whole name; a scan alone keeps the usual name.
TEST_F(PipelineEndToEnd, ScansSharingAStemEachKeepTheirText) {
  settings.deleteImages = true;
  const std::vector<std::string> shared = {"a.jpg", "a.png", "B.JPG", "B.jpg"};
  for (const auto& name : shared) Image(name, "scan " + name);
  Image("c.jpg", "scan c.jpg");
  const ProgramRun run = Watch({"--once"});
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_TRUE(LinesStartingWith(Lines(run.out), "Ошибка").empty()) << run.out;
  for (const auto& name : shared) {
    SCOPED_TRACE(name);
    const std::string text = ReadFile(hot + "/" + name + ".txt");
    EXPECT_NE(text.find("scan " + name), std::string::npos) << text;
    EXPECT_FALSE(Exists(hot + "/" + name));
  }
  EXPECT_NE(ReadFile(hot + "/c.txt").find("scan c.jpg"), std::string::npos);
  EXPECT_EQ(test::NamesIn(hot), (std::vector<std::string>{"B.JPG.txt", "B.jpg.txt", "a.jpg.txt", "a.png.txt",
                                                          "c.txt"}));

  // One handled and deleted earlier in the run still has its text: a scan
  // of the same stem that comes later writes its own.
  fs::remove_all(hot);
  fs::create_directories(hot);
  const std::string first = Image("d.jpg", "scan d.jpg");
  bool second = false;
  const ProgramRun loop = Watch({}, {}, [&](const std::string& out) {
    const std::size_t handled = LinesStartingWith(Lines(out), "обработан файл ").size();
    if (!second && handled == 1) {
      WriteFile(root / "d.png", "scan d.png\n");
      fs::rename(root / "d.png", hot + "/d.png");
      second = true;
    }
    return handled == 2;
  }, 20000);
  ASSERT_TRUE(loop.signalSent) << loop.out << loop.err;
  EXPECT_NE(ReadFile(hot + "/d.txt").find("scan d.jpg"), std::string::npos);
  EXPECT_NE(ReadFile(hot + "/d.png.txt").find("scan d.png"), std::string::npos);
  EXPECT_EQ(test::NamesIn(hot), (std::vector<std::string>{"d.png.txt", "d.txt"}));
}

// Under a locale whose character set is not UTF-8, a name is the locale's
// bytes on disk, in "ops.txt" and on the terminal. Every name here is made in
// those bytes: the hot folder, the image and the engine's temporary folder
// (so the page path the relay gets, and "Flag.txt", hold them too).
TEST_F(PipelineEndToEnd, NamesInTheLocalesCharacterSetFromFolderToText) {
  struct Case {
    const char* locale;
    std::string folder;     // "Сканы"
    std::string image;      // "лист 1.png"
    std::string text;       // "лист 1.txt"
    std::string temporary;  // "Временные"
    std::string handled;    // "обработан файл "
    std::string deleted;    // " Удалил "
    std::string pageOf;     // "Page of лист 1.png"
  };
  const Case cases[] = {
      {"ru_RU.CP1251", "\xD1\xEA\xE0\xED\xFB", "\xEB\xE8\xF1\xF2 1.png", "\xEB\xE8\xF1\xF2 1.txt",
       "\xC2\xF0\xE5\xEC\xE5\xED\xED\xFB\xE5", "\xEE\xE1\xF0\xE0\xE1\xEE\xF2\xE0\xED \xF4\xE0\xE9\xEB ",
       " \xD3\xE4\xE0\xEB\xE8\xEB ", "Page of \xEB\xE8\xF1\xF2 1.png"},
      {"ru_RU.KOI8-R", "\xF3\xCB\xC1\xCE\xD9", "\xCC\xC9\xD3\xD4 1.png", "\xCC\xC9\xD3\xD4 1.txt",
       "\xF7\xD2\xC5\xCD\xC5\xCE\xCE\xD9\xC5", "\xCF\xC2\xD2\xC1\xC2\xCF\xD4\xC1\xCE \xC6\xC1\xCA\xCC ",
       " \xF5\xC4\xC1\xCC\xC9\xCC ", "Page of \xCC\xC9\xD3\xD4 1.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    ASSERT_TRUE(test::LocaleInstalled(c.locale)) << c.locale << " is missing: setup.sh makes it";
    const std::string folder = root / c.folder;
    const std::string temporary = root / c.temporary;
    fs::create_directories(folder);
    fs::create_directories(temporary);
    const std::string image = folder + "/" + c.image;
    WriteFile(image, "alpha\n");
    settings.hotFolder = folder;
    settings.deleteImages = true;
    std::replace(environment.begin(), environment.end(), "TMPDIR=" + engineTemp, "TMPDIR=" + temporary);

    const ProgramRun run = Watch({"--once"}, {std::string("LC_ALL=") + c.locale});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    // The engine's page, handed over through the relay, is deleted; then
    // the image is done.
    const auto log = Lines(run.out);
    ASSERT_EQ(log.size(), 3u) << run.out;
    // In the engine run's own folder in the temporary folder.
    EXPECT_TRUE(StartsWith(log[0], c.deleted + temporary + "/vornel-run-")) << log[0];
    EXPECT_TRUE(StartsWith(log[1], "  Path+MaskImg=" + temporary + "/vornel-run-")) << log[1];
    EXPECT_EQ(log[2], c.handled + image);
    const std::string text = ReadFile(folder + "/" + c.text);
    EXPECT_NE(text.find(c.pageOf), std::string::npos) << text;
    EXPECT_NE(text.find("alpha"), std::string::npos) << text;
    EXPECT_FALSE(Exists(image));
    EXPECT_TRUE(test::NamesIn(temporary).empty());

    // Two engines at once: each slot's folder is made and removed in the
    // temporary folder of the locale's name.
    WriteFile(folder + "/a.png", "alpha\n");
    WriteFile(folder + "/b.png", "beta\n");
    settings.engineSlots = 2;
    const ProgramRun slots = Watch({"--once"}, {std::string("LC_ALL=") + c.locale});
    settings.engineSlots = 0;
    ASSERT_EQ(slots.exitCode, 0) << slots.out << slots.err;
    EXPECT_NE(ReadFile(folder + "/a.txt").find("alpha"), std::string::npos) << slots.out << slots.err;
    EXPECT_NE(ReadFile(folder + "/b.txt").find("beta"), std::string::npos);
    EXPECT_TRUE(test::NamesIn(temporary).empty());
    std::replace(environment.begin(), environment.end(), "TMPDIR=" + temporary, "TMPDIR=" + engineTemp);
  }
}

}  // namespace
}  // namespace vornel

namespace vornel {
namespace {

// The process ids of the vornel-watch copies installed under testRoot.
std::vector<int> WatcherIds(const fs::path& testRoot) {
  std::vector<int> ids;
  std::error_code error;
  const std::string root = fs::canonical(testRoot, error).string() + "/";
  for (const auto& process : fs::directory_iterator("/proc", error)) {
    const std::string exe = fs::read_symlink(process.path() / "exe", error).string();
    if (error || fs::path(exe).filename() != "vornel-watch" || exe.rfind(root, 0) != 0) continue;
    ids.push_back(std::stoi(process.path().filename().string()));
  }
  return ids;
}

// The process id of the test's vornel-watch once it watches its folder; 0
// before.
int WatchingWatcher(const fs::path& testRoot) {
  const std::vector<int> ids = WatcherIds(testRoot);
  return ids.size() == 1 && WatcherIsWatching(testRoot) ? ids.front() : 0;
}

// Several images in the engine at once: each slot's engine runs on one
// core with a temporary folder of its own and tells its relay its slot;
// every image gets the text of its own page, whether the relay kept the
// slot (and wrote the slot's hand-off file) or an opener lost it (and the
// page came in "Flag.txt"). One slot is the one-at-a-time run as before.
TEST_F(PipelineEndToEnd, SeveralImagesInTheEngineAtOnceEachGetTheirOwnText) {
  const struct {
    int slots;
    bool openerKeepsTheSlot;
  } cases[] = {{3, true}, {3, false}, {1, true}};
  const std::string envLog = root / "engine-env.txt";
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.slots) + (c.openerKeepsTheSlot ? " slots, slot kept" : " slots, slot lost"));
    fs::remove_all(hot);
    fs::create_directories(hot);
    for (const auto& name : {"FRCMD.bat", "FRCMD2.bat", "FRCMD3.bat"}) fs::remove(program + name);
    fs::remove(envLog);
    // "a.jpg" and "a.png" share a stem: each keeps its own text.
    const std::vector<std::string> images = {Image("a.jpg", "slow 400"), Image("a.png", "slow 400"),
                                             Image("b.jpg", "slow 400"), Image("c.tif", "slow 400")};
    settings.engineSlots = c.slots;
    settings.deleteImages = true;
    settings.command = "echo \"$VORNEL_ENGINE_SLOT $OMP_THREAD_LIMIT $TMPDIR\" >> " + *QuoteArgument(envLog) +
                       "; " + (c.openerKeepsTheSlot ? "" : "env -u VORNEL_ENGINE_SLOT ") + EngineCommand();

    const ProgramRun run = Watch({"--once"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const auto log = Lines(run.out);
    EXPECT_TRUE(LinesStartingWith(log, "Ошибка").empty()) << run.out;
    std::vector<std::string> handled = LinesStartingWith(log, "обработан файл ");
    std::sort(handled.begin(), handled.end());
    EXPECT_EQ(handled, (std::vector<std::string>{"обработан файл " + images[0], "обработан файл " + images[1],
                                                 "обработан файл " + images[2], "обработан файл " + images[3]}))
        << run.out;
    for (const auto& [text, name] : {std::pair{hot + "/a.jpg.txt", "a.jpg"}, {hot + "/a.png.txt", "a.png"},
                                     {hot + "/b.txt", "b.jpg"}, {hot + "/c.txt", "c.tif"}}) {
      const std::string content = ReadFile(text);
      EXPECT_NE(content.find(std::string("Page of ") + name), std::string::npos) << text << ": " << content;
    }
    for (const auto& image : images) EXPECT_FALSE(Exists(image)) << image;

    // What each engine was given: a new folder of its own in a folder of
    // the run, both with names nobody can guess, whatever the slot.
    std::vector<int> slotsUsed;
    std::set<std::string> folders;
    for (const auto& line : Lines(ReadFile(envLog))) {
      const std::string slot = line.substr(0, line.find(' '));
      if (c.slots == 1) {
        EXPECT_EQ(slot, "") << line;
      } else {
        slotsUsed.push_back(std::stoi(slot));
        EXPECT_EQ(line.substr(slot.size(), 3), " 1 ") << line;
      }
      const std::string temporary = line.substr(line.rfind(' ') + 1);
      ASSERT_EQ(temporary.rfind(engineTemp + "/vornel-run-", 0), 0u) << line;
      const std::string inRun = temporary.substr(engineTemp.size() + 12);
      ASSERT_EQ(inRun.find("/engine-"), 32u) << line;
      EXPECT_EQ(inRun.size(), 32u + 8u + 32u) << line;
      folders.insert(temporary);
    }
    EXPECT_EQ(folders.size(), 4u);
    std::sort(slotsUsed.begin(), slotsUsed.end());
    slotsUsed.erase(std::unique(slotsUsed.begin(), slotsUsed.end()), slotsUsed.end());
    if (c.slots > 1) {
      EXPECT_EQ(slotsUsed, (std::vector<int>{1, 2, 3}));
    }
    EXPECT_EQ(Lines(ReadFile(envLog)).size(), 4u);
    // Each slot its batch file; one slot only "FRCMD.bat", as before.
    EXPECT_TRUE(Exists(program + "FRCMD.bat"));
    EXPECT_EQ(Exists(program + "FRCMD2.bat"), c.slots > 1);
    EXPECT_EQ(Exists(program + "FRCMD3.bat"), c.slots > 1);
    for (const auto& name : test::NamesIn(program)) EXPECT_NE(name.rfind("Flag", 0), 0u) << name;
    // The engines' folders went with their pages.
    EXPECT_TRUE(test::NamesIn(engineTemp).empty());
  }
}

// A page that a relay hands in another slot's file is never taken for that
// slot's image: slot 1's engine below tells its relay slot 2 and slot 2's
// tells it slot 1. The page of slot 1's image, handed in slot 2's file, is
// refused there; that of slot 2's image, handed in "Flag.txt", still
// reaches its own image by the folder it lies in.
// With several engines at once, the limit and STOP act on each image in the
// engine as they do on the one image of a single engine.
TEST_F(PipelineEndToEnd, WithSeveralEnginesTheLimitAndStopActOnEachImage) {
  settings.engineSlots = 3;
  {
    SCOPED_TRACE("limit");
    const std::string a = Image("a.jpg", "alpha");
    const std::string b = Image("b.jpg", "beta");
    settings.maxWait = 1;
    const ProgramRun run =
        Watch({"--once"}, {"VORNEL_TEST_ENGINE_MODE=hang", "VORNEL_TEST_ENGINE_DELAY_MS=20000"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    // Started in the pass's order: "a.jpg" in the first slot, "b.jpg" in the second.
    std::vector<std::string> expected;
    for (const auto& [batch, image] : {std::pair{program + "FRCMD.bat", a}, {program + "FRCMD2.bat", b}}) {
      expected.push_back("Terminate Process " + BatchCommandLine(batch));
      expected.push_back("Ошибка , программа распознавания файла " + image +
                         " работала дольше 1 с и завершена, файл не удалён");
      expected.push_back("обработан файл " + image);
    }
    std::vector<std::string> lines = Lines(run.out);
    std::sort(lines.begin(), lines.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(lines, expected) << run.out;
    EXPECT_LT(run.elapsedMs, 10000);
    EXPECT_FALSE(Exists(hot + "/a.txt"));
    EXPECT_FALSE(Exists(hot + "/b.txt"));
    fs::remove(a);
    fs::remove(b);
    fs::remove(argLog);
  }
  {
    SCOPED_TRACE("STOP");
    const std::vector<std::string> images = {Image("c.jpg", "gamma"), Image("d.jpg", "delta"),
                                             Image("e.jpg", "epsilon"), Image("f.jpg", "zeta")};
    settings.maxWait = 20;
    settings.deleteImages = true;
    // STOP once the three engines have started.
    const ProgramRun run = Watch({}, {"VORNEL_TEST_ENGINE_MODE=hang", "VORNEL_TEST_ENGINE_DELAY_MS=3000"},
                                 [&](const std::string&) { return EngineRuns().size() == 3; });
    ASSERT_TRUE(run.signalSent);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_FALSE(run.timedOut);
    // The stop ends the program and the engines with it.
    EXPECT_EQ(LinesStartingWith(Lines(run.out), "обработан файл ").size(), 3u) << run.out;
    for (int i = 0; i < 3; ++i) {
      EXPECT_NE(run.out.find("Ошибка , работа остановлена: программа распознавания файла " + images[i] +
                             " завершена, файл не удалён\n"),
                std::string::npos)
          << run.out;
    }
    std::vector<std::vector<std::string>> runs = EngineRuns();
    std::sort(runs.begin(), runs.end());
    EXPECT_EQ(runs, (std::vector<std::vector<std::string>>{{images[0]}, {images[1]}, {images[2]}}));
    // No engine gave a page: every image stays, the fourth was never started.
    for (const auto& image : images) EXPECT_TRUE(Exists(image)) << image;
    EXPECT_LT(run.elapsedMs, 10000);
  }
}

// In a temporary folder that other accounts share, a folder or link made
// ahead under a slot's name is never the slot's: whoever made it could change
// the pages in it. The slot makes a new folder of its own, for its account
// alone, and nothing reaches the other one.
TEST_F(PipelineEndToEnd, ASlotFolderMadeAheadByAnotherIsNeverUsed) {
  settings.engineSlots = 2;
  settings.deleteImages = true;
  const std::string elsewhere = root / "neighbour";
  fs::create_directories(elsewhere);
  std::string openFolder;
  bool prepared = false;
  const ProgramRun run = Watch({}, {}, [&](const std::string& out) {
    if (!prepared) {
      // Once the watcher runs, its slots' names are known: a link for the
      // first, a folder open to all for the second, then two scans.
      const int pid = WatchingWatcher(root.path());
      if (pid == 0) return false;
      const std::string name = engineTemp + "/vornel-" + std::to_string(pid) + "-";
      fs::create_directory_symlink(elsewhere, name + "1");
      openFolder = name + "2";
      fs::create_directory(openFolder);
      fs::permissions(openFolder, fs::perms::all);
      Image("a.jpg", "alpha");
      Image("b.jpg", "slow 500");
      prepared = true;
      return false;
    }
    return LinesStartingWith(Lines(out), "обработан файл ").size() == 2;
  });
  ASSERT_TRUE(run.signalSent) << run.out << run.err;
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_TRUE(LinesStartingWith(Lines(run.out), "Ошибка").empty()) << run.out;
  EXPECT_NE(ReadFile(hot + "/a.txt").find("Page of a.jpg"), std::string::npos);
  EXPECT_NE(ReadFile(hot + "/b.txt").find("Page of b.jpg"), std::string::npos);
  // Nothing of the run went through the link or into the open folder, and
  // neither was removed with the run's empty folders.
  ASSERT_TRUE(fs::is_directory(elsewhere));
  EXPECT_TRUE(fs::is_empty(elsewhere));
  EXPECT_TRUE(fs::is_directory(openFolder));
  for (const auto& entry : fs::directory_iterator(engineTemp)) {
    if (entry.path().filename().string().rfind("vornel-", 0) == 0 && fs::is_directory(entry.symlink_status())) {
      EXPECT_TRUE(fs::is_empty(entry.path())) << entry.path();
    }
  }
}

TEST_F(PipelineEndToEnd, APageHandedInAnotherSlotsFileIsRefusedThere) {
  const std::string a = Image("a.jpg", "alpha");
  const std::string b = Image("b.jpg", "slow 1500");
  settings.engineSlots = 2;
  settings.deleteImages = true;
  settings.command = "VORNEL_ENGINE_SLOT=$((3 - VORNEL_ENGINE_SLOT)) " + EngineCommand();
  const ProgramRun run = Watch({"--once"});
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  const auto log = Lines(run.out);
  const std::vector<std::string> refused = LinesStartingWith(log, "Ошибка , страница ");
  ASSERT_EQ(refused.size(), 1u) << run.out;
  EXPECT_NE(refused[0].find(" от другого файла в работе, жду страницу для " + b), std::string::npos) << run.out;
  // Slot 1's image waited in vain and is kept.
  const std::vector<std::string> noPage = LinesStartingWith(log, "Ошибка , нет страницы за ");
  ASSERT_EQ(noPage.size(), 1u) << run.out;
  EXPECT_NE(noPage[0].find(" с для " + a), std::string::npos) << run.out;
  EXPECT_TRUE(Exists(a));
  EXPECT_FALSE(Exists(hot + "/a.txt"));
  EXPECT_NE(ReadFile(hot + "/b.txt").find("Page of b.jpg"), std::string::npos);
  EXPECT_FALSE(Exists(b));
}

// In a loop, a scan that arrives while an earlier one is still in the
// engine starts in a free slot at once: it does not wait for the rest of
// the pass. The earlier one here works until the run is stopped.
TEST_F(PipelineEndToEnd, ALoopStartsANewScanInAFreeSlotWhileTheLastPassRuns) {
  const std::string slow = Image("a-slow.jpg", "slow 90000");
  settings.engineSlots = 2;
  settings.maxWait = 120;
  std::string arrived;
  const ProgramRun run = Watch({}, {}, [&](const std::string& out) {
    if (arrived.empty() && !EngineRuns().empty()) arrived = Image("b-new.jpg", "new scan");
    return !arrived.empty() && out.find("обработан файл " + arrived) != std::string::npos;
  }, 60000);
  EXPECT_FALSE(run.timedOut) << run.out;
  ASSERT_FALSE(arrived.empty());
  EXPECT_NE(ReadFile(hot + "/b-new.txt").find("new scan"), std::string::npos) << run.out;
  // The slow scan was still in the engine then: the stop ended it, and it
  // is kept with no text.
  EXPECT_LT(run.out.find("обработан файл " + arrived), run.out.find("обработан файл " + slow)) << run.out;
  EXPECT_NE(run.out.find("Ошибка , работа остановлена: программа распознавания файла " + slow +
                         " завершена, файл не удалён"),
            std::string::npos)
      << run.out;
  EXPECT_TRUE(Exists(slow));
  EXPECT_FALSE(Exists(hot + "/a-slow.txt"));
}

// The runner killed outright with every slot busy, then started again:
// every image ends with its own text, or is still there.
TEST_F(PipelineEndToEnd, KilledWithImagesInTheEngineARestartLosesNoImage) {
  std::vector<std::string> images;
  for (int i = 0; i < 5; ++i) images.push_back(Image("s" + std::to_string(i) + ".jpg", "slow 1500"));
  settings.engineSlots = 3;
  settings.deleteImages = true;
  bool killed = false;
  const ProgramRun first = Watch({}, {}, [&](const std::string&) {
    if (!killed && EngineRuns().size() >= 3) {
      for (const int id : WatcherIds(root.path())) kill(id, SIGKILL);
      killed = true;
    }
    return false;
  });
  ASSERT_TRUE(killed);
  EXPECT_FALSE(first.timedOut);
  const ProgramRun after = Watch({"--once"});
  ASSERT_EQ(after.exitCode, 0) << after.out << after.err;
  for (const auto& image : images) {
    const std::string text = fs::path(image).replace_extension(".txt");
    if (Exists(text)) {
      EXPECT_NE(ReadFile(text).find("Page of " + fs::path(image).filename().string()), std::string::npos)
          << text;
    } else {
      EXPECT_TRUE(Exists(image)) << image;
    }
  }
  // The restart gave every image still there its text.
  for (const auto& image : images) EXPECT_TRUE(Exists(fs::path(image).replace_extension(".txt"))) << image << after.out;
}

// A page must prove itself to be its own engine run's: its run's token or
// its run's own folder. Where it lies in the temporary folder and when it
// was written prove nothing.
TEST_F(PipelineEndToEnd, ALateHelpersPageNeverBecomesTheNextImagesText) {
  for (const int slots : {1, 2}) {
    SCOPED_TRACE("slots " + std::to_string(slots));
    fs::remove_all(hot);
    fs::create_directories(hot);
    // a's engine ends at once; a helper it left outside its session writes
    // a's page while b's engine works.
    const std::string a = Image("a.jpg", "late page 3000");
    const std::string b = Image("b.jpg", "slow 2500");
    settings.maxWait = 2;
    settings.settleSeconds = 0;
    settings.engineSlots = slots;
    const ProgramRun run = Watch({"--once"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string text = ReadFile(fs::path(b).replace_extension(".txt"));
    EXPECT_EQ(text.find("Page of a.jpg"), std::string::npos) << text << run.out;
    EXPECT_FALSE(Exists(fs::path(a).replace_extension(".txt"))) << run.out;
  }
}

TEST_F(PipelineEndToEnd, AKilledRunsEngineIsEndedAtTheNextStartAndItsPageNeverTaken) {
  const std::string a = Image("a.jpg", "slow 4000");
  bool killed = false;
  const ProgramRun first = Watch({}, {"VORNEL_TEST_RUN_MARK=killed-run"}, [&](const std::string&) {
    if (!killed && EngineRuns().size() >= 1) {
      for (const int id : WatcherIds(root.path())) kill(id, SIGKILL);
      killed = true;
    }
    return false;
  });
  ASSERT_TRUE(killed);
  // The user takes that scan away and puts in the next.
  fs::remove(a);
  const std::string b = Image("b.jpg", "slow 6000");
  settings.maxWait = 10;
  const ProgramRun after = Watch({"--once"});
  ASSERT_EQ(after.exitCode, 0) << after.out << after.err;
  const std::string text = ReadFile(fs::path(b).replace_extension(".txt"));
  EXPECT_NE(text.find("Page of b.jpg"), std::string::npos) << text << after.out;
  EXPECT_EQ(text.find("Page of a.jpg"), std::string::npos) << text << after.out;
  EXPECT_FALSE(ProcessWithVariableLives("VORNEL_TEST_RUN_MARK=killed-run"));
  // Nothing of either run is left in the temporary folder.
  EXPECT_EQ(test::NamesIn(engineTemp), std::vector<std::string>{}) << after.out;
}

// The paths that the lines of the log name as the place where a page was
// left: "... страница оставлена PATH" or "... оставлена в PATH, файл ...".
std::vector<std::string> KeptPages(const std::string& out) {
  std::vector<std::string> pages;
  for (const std::string& line : LinesStartingWith(Lines(out), "Ошибка")) {
    for (const std::string marker : {"страница оставлена ", "страница с рисунками оставлена в "}) {
      const std::size_t at = line.find(marker);
      if (at == std::string::npos) continue;
      const std::string rest = line.substr(at + marker.size());
      pages.push_back(rest.substr(0, rest.find(", файл ")));
    }
  }
  return pages;
}

// A page the log says was left where the engine wrote it is there once the
// run has ended, and stays through the next start, also after a run that
// was killed: the folder of its engine run is kept, inside the run's own
// folder, which stays private to the account.
TEST_F(PipelineEndToEnd, APageTheLogSaysWasLeftIsThereAfterTheRun) {
  struct Case {
    std::string name;
    std::function<void()> prepare;  // makes storing the page fail
    std::string suffix;             // added to the engine command
  };
  const std::string newScan = root / "new.jpg";
  const std::vector<Case> cases = {
      {"the archive folder cannot be made",
       [&] {
         settings.archive = true;
         WriteFile(settings.archiveFolder + "/a", "a file where the image's archive folder goes\n");
       },
       ""},
      {"a scan saved over the image during its engine run", [] {},
       "; printf 'new scan\\n' > " + *QuoteArgument(newScan) + " && mv " + *QuoteArgument(newScan) + " " +
           *QuoteArgument(hot + "/a.jpg")},
  };
  for (const Case& c : cases) {
    for (const bool killed : {false, true}) {
      SCOPED_TRACE(c.name + (killed ? ", run killed" : ", run ended"));
      fs::remove_all(hot);
      fs::create_directories(hot);
      fs::remove_all(settings.archiveFolder);
      fs::create_directories(settings.archiveFolder);
      fs::remove(argLog);
      settings.archive = false;
      settings.command = EngineCommand() + c.suffix;
      settings.settleSeconds = 0;
      settings.maxWait = 60;
      c.prepare();
      Image("a.jpg", "alpha");
      ProgramRun run;
      if (killed) {
        // Killed while the engine works on the next image.
        Image("b.jpg", "slow 30000");
        bool sent = false;
        run = Watch({}, {"VORNEL_TEST_ENGINE_PICTURES=1"}, [&](const std::string& out) {
          if (!sent && !KeptPages(out).empty() && EngineRuns().size() >= 2) {
            for (const int id : WatcherIds(root.path())) kill(id, SIGKILL);
            sent = true;
          }
          return false;
        });
        ASSERT_TRUE(sent) << run.out;
        fs::remove(hot + "/b.jpg");
      } else {
        run = Watch({"--once"}, {"VORNEL_TEST_ENGINE_PICTURES=1"});
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
      }
      const std::vector<std::string> pages = KeptPages(run.out);
      ASSERT_FALSE(pages.empty()) << run.out;
      // The next start, which cleans up after a run that died.
      const ProgramRun next = Watch({"--once"});
      ASSERT_EQ(next.exitCode, 0) << next.out << next.err;
      for (const std::string& page : pages) {
        EXPECT_NE(ReadFile(page).find("Page of a.jpg"), std::string::npos) << page << "\n" << run.out;
        EXPECT_EQ(ReadFile(fs::path(page).replace_extension().string() + "_1.png"), "picture 1\n") << page;
        const fs::perms runFolder = fs::status(fs::path(page).parent_path().parent_path()).permissions();
        EXPECT_EQ(runFolder & (fs::perms::group_all | fs::perms::others_all), fs::perms::none) << page;
      }
    }
  }
}

TEST_F(PipelineEndToEnd, AStopSignalEndsEveryEngineOfTheRunAndKeepsTheirImages) {
  for (const int slots : {1, 3}) {
    SCOPED_TRACE("slots " + std::to_string(slots));
    fs::remove_all(hot);
    fs::create_directories(hot);
    fs::remove(argLog);
    std::vector<std::string> images;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) images.push_back(Image(name, "slow 30000"));
    settings.engineSlots = slots;
    settings.maxWait = 60;
    settings.deleteImages = true;
    const std::string mark = "VORNEL_TEST_RUN_MARK=stopped-" + std::to_string(slots);
    const ProgramRun run = Watch({}, {mark}, [&](const std::string&) {
      return EngineRuns().size() >= static_cast<std::size_t>(slots);
    });
    ASSERT_TRUE(run.signalSent);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    // Ended with the runner, not when their own work would be done.
    EXPECT_FALSE(ProcessWithVariableLives(mark)) << run.out;
    for (const auto& image : images) EXPECT_TRUE(Exists(image)) << image;
    EXPECT_FALSE(LinesStartingWith(Lines(run.out), "Ошибка , работа остановлена: программа распознавания файла ")
                     .empty())
        << run.out;
    EXPECT_EQ(test::NamesIn(engineTemp), std::vector<std::string>{}) << run.out;
  }
}

// The relay reads no settings while a run waits: the runner judges every
// page with the settings it works with and says why it refused one.
TEST_F(PipelineEndToEnd, TheRunnerJudgesEveryHandedPageAndSaysWhy) {
  const std::string mine = root / "mine";
  const std::string userPage = mine + "/letter.htm";
  const ProgramStart open = UsersPage(userPage);
  const std::string a = Image("a.jpg", "slow 2500");
  settings.maxWait = 10;
  bool handed = false;
  const ProgramRun run = Watch({"--once"}, {}, [&](const std::string&) {
    if (!handed && EngineRuns().size() >= 1) {
      // The user opens a page of their own while the engine works, and the
      // settings are saved meanwhile with page folders of another engine.
      test::RunBounded(open);
      std::ofstream(program + "ops.txt", std::ios::app) << "EnginePageFolders=" << mine << "\r\n";
      handed = true;
    }
    return false;
  });
  ASSERT_TRUE(handed);
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_FALSE(LinesStartingWith(Lines(run.out), "Ошибка , страница " + userPage + " не из папки программы распознавания")
                   .empty())
      << run.out;
  EXPECT_NE(ReadFile(fs::path(a).replace_extension(".txt")).find("Page of a.jpg"), std::string::npos) << run.out;
}

// A page of the user's own, opened through the association while an engine
// works, is refused with a line and opened for the user with the
// application ".htm" had before the program took it over (saved by button
// (2)): here a stand-in that records the path it was given.
TEST_F(PipelineEndToEnd, AUsersPageOpenedDuringAnEngineWaitOpensWithTheSavedApplication) {
  const std::string opened = root / "opened.txt";
  const std::string standIn = root / "stand-in";
  WriteFile(standIn, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> " + *QuoteArgument(opened) + "\n");
  fs::permissions(standIn, fs::perms::owner_all);
  fs::create_directories(data + "/applications");
  WriteFile(data + "/applications/standin.desktop",
            "[Desktop Entry]\nType=Application\nName=Stand-in\nExec=" + standIn + " %f\n");
  WriteFile(program + "OldAssosHtm.txt", ".htm=standin\r\n");
  const std::string userPage = root / "mine/my letter.htm";
  const ProgramStart open = UsersPage(userPage);
  const std::string a = Image("a.jpg", "alpha");
  settings.maxWait = 20;
  // The engine writes its page only once the user's page is handed over.
  const std::string handedOver = root / "handed over";
  bool handed = false;
  const ProgramRun run = Watch({"--once"}, {"VORNEL_TEST_ENGINE_WAIT_FOR=" + handedOver}, [&](const std::string&) {
    if (!handed && EngineRuns().size() >= 1) {
      test::RunBounded(open);
      WriteFile(handedOver, "");
      handed = true;
    }
    return false;
  });
  ASSERT_TRUE(handed);
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_EQ(LinesStartingWith(Lines(run.out), "Ошибка , страница " + userPage + " не из папки программы распознавания")
                .size(),
            1u)
      << run.out;
  // The application runs on its own: it may write after the run has ended.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!Exists(opened) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(Lines(ReadFile(opened)), std::vector<std::string>{userPage});
  EXPECT_EQ(ReadFile(userPage), "<p>my letter</p>");
  EXPECT_NE(ReadFile(fs::path(a).replace_extension(".txt")).find("Page of a.jpg"), std::string::npos) << run.out;
}

// A text that could not be written (here its file is held by a reader that
// locks it) keeps its image, and a loop run writes it once the cause has
// passed: after a wait, not at every pass, with the line said once.
TEST_F(PipelineEndToEnd, ATextThatCouldNotBeWrittenIsWrittenOnceTheCauseHasPassed) {
  const std::string a = Image("a.jpg", "alpha");
  const std::string text = hot + "/a.txt";
  WriteFile(text, "");
  const int reader = open(text.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  struct flock lock {};
  lock.l_type = F_RDLCK;
  lock.l_whence = SEEK_SET;
  ASSERT_EQ(fcntl(reader, F_OFD_SETLK, &lock), 0);
  settings.deleteImages = true;
  settings.settleSeconds = 0;
  bool released = false;
  const ProgramRun run = Watch({}, {}, [&](const std::string& out) {
    if (!released && out.find("Ошибка , не могу сохранить") != std::string::npos) {
      close(reader);
      released = true;
    }
    return released && ReadFile(text).find("Page of a.jpg") != std::string::npos;
  });
  if (!released) close(reader);
  ASSERT_TRUE(released) << run.out;
  EXPECT_FALSE(run.timedOut) << run.out;
  EXPECT_EQ(LinesStartingWith(Lines(run.out), "Ошибка , не могу сохранить "),
            std::vector<std::string>{"Ошибка , не могу сохранить " + hot + "/a"})
      << run.out;
  EXPECT_NE(ReadFile(text).find("alpha"), std::string::npos);
  EXPECT_FALSE(Exists(a));
}

// The engine's own output is never a scan: with the hot folder as its
// temporary folder, its pages and pictures go into a folder of its run,
// and the log says once what that folder is.
TEST_F(PipelineEndToEnd, AHotFolderThatIsTheEnginesTemporaryFolderNeverFeedsItself) {
  const std::string a = Image("a.jpg", "alpha");
  const std::string b = Image("b.jpg", "beta");
  settings.settleSeconds = 0;
  std::vector<std::string> env = environment;
  std::erase_if(environment, [](const std::string& entry) { return entry.rfind("TMPDIR=", 0) == 0; });
  environment.push_back("TMPDIR=" + hot);
  long handledAt = 0;
  const auto started = std::chrono::steady_clock::now();
  const ProgramRun run = Watch({}, {"VORNEL_TEST_ENGINE_PICTURES=2"}, [&](const std::string& out) {
    const long now = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    if (handledAt == 0 && LinesStartingWith(Lines(out), "обработан файл ").size() >= 2) handledAt = now;
    // A few loop passes after both images, for anything the engine wrote.
    return handledAt > 0 && now - handledAt > 3000;
  });
  environment = env;
  ASSERT_TRUE(run.signalSent) << run.out;
  EXPECT_EQ(EngineRuns(), (std::vector<std::vector<std::string>>{{a}, {b}})) << run.out;
  EXPECT_EQ(LinesStartingWith(Lines(run.out), "Ошибка , горячая папка ").size(), 1u) << run.out;
  EXPECT_NE(ReadFile(hot + "/a.txt").find("alpha"), std::string::npos);
  EXPECT_NE(ReadFile(hot + "/b.txt").find("beta"), std::string::npos);
}

}  // namespace
}  // namespace vornel
