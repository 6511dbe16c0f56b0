// The relay as a black box: the real executable, copied into a folder of its
// own, started from another current directory without a display.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/locked_file.h"
#include "platform/run_lock.h"
#include "tests/support/test_support.h"

namespace vornel {
namespace {

using test::Exists;
using test::ReadFile;
using test::TempDir;

class Relay : public ::testing::Test {
 protected:
  void SetUp() override {
    program = test::InstallPrograms(root / "prog", {"Vornel"});
    std::filesystem::create_directory(root / "elsewhere");
    test::WriteFile(root / "page one.htm", "<p>x</p>");
  }

  int Run(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {program + "Vornel"};
    argv.insert(argv.end(), args.begin(), args.end());
    // No display and no session bus: the relay must not need them.
    return test::RunProgram(argv, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}, root / "elsewhere");
  }

  std::string flag() const { return program + "Flag.txt"; }

  TempDir root;
  std::string program;
};

// One relay writes the single line; a later one adds its line and wipes
// none that was not read yet.
TEST_F(Relay, ExistingFileIsWrittenIntoTheProgramFolderAfterLinesNotReadYet) {
  EXPECT_EQ(Run({root / "page one.htm", "extra", "arguments"}), 0);
  EXPECT_EQ(ReadFile(flag()), root / "page one.htm" + "\r\n");
  EXPECT_FALSE(Exists(root / "elsewhere/Flag.txt"));
  test::WriteFile(flag(), "a page not read yet\r\n");
  EXPECT_EQ(Run({root / "page one.htm"}), 0);
  EXPECT_EQ(ReadFile(flag()), "a page not read yet\r\n" + root / "page one.htm" + "\r\n");
}

// The engine of a slot passes its number on to the opener and the relay
// it starts; the relay writes that slot's hand-off file. The value is
// outside input: anything but a slot's number gives "Flag.txt".
TEST_F(Relay, TheEngineSlotOfItsEnvironmentChoosesTheHandOffFile) {
  const struct {
    const char* value;  // nullptr: not set
    const char* file;
  } cases[] = {
      {nullptr, "Flag.txt"}, {"1", "Flag.txt"},  {"2", "Flag2.txt"}, {"64", "Flag64.txt"},
      {"", "Flag.txt"},      {"0", "Flag.txt"},  {"65", "Flag.txt"}, {"02", "Flag.txt"},
      {"-2", "Flag.txt"},    {"+2", "Flag.txt"}, {" 2", "Flag.txt"}, {"2x", "Flag.txt"},
      {"../2", "Flag.txt"},  {"99999999999999999999", "Flag.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(not set)");
    const std::string variable = c.value ? std::string("VORNEL_ENGINE_SLOT=") + c.value : "VORNEL_ENGINE_SLOT";
    EXPECT_EQ(test::RunProgram({program + "Vornel", root / "page one.htm"}, {"DISPLAY", variable},
                               root / "elsewhere"),
              0);
    std::vector<std::string> handOffs;
    for (const auto& name : test::NamesIn(program)) {
      if (name.rfind("Flag", 0) == 0) handOffs.push_back(name);
    }
    EXPECT_EQ(handOffs, std::vector<std::string>{c.file});
    EXPECT_EQ(ReadFile(program + c.file), root / "page one.htm" + "\r\n");
    std::filesystem::remove(program + c.file);
  }
}

TEST_F(Relay, NothingIsWrittenForMissingFilesFoldersFifosOrDevices) {
  // A FIFO would block the copy that reads the page; a device is no page.
  ASSERT_EQ(mkfifo((root / "pipe.htm").c_str(), 0600), 0);
  const std::vector<std::string> cases = {root / "missing.htm", root.path(), root / "elsewhere/",
                                          (root / "page").c_str(), root / "pipe.htm", "/dev/null"};
  for (const auto& argument : cases) {
    EXPECT_EQ(Run({argument}), 0) << argument;
    EXPECT_FALSE(Exists(flag())) << argument;
  }
}

// The relay must not load the window toolkit: it has to run without a
// display and end at once.
TEST_F(Relay, NeverLoadsTheWindowLibrary) {
  std::string trace;
  const int rc = test::RunProgram({program + "Vornel", root / "page one.htm"}, {"LD_DEBUG=libs", "DISPLAY"},
                                  root / "elsewhere", &trace);
  EXPECT_EQ(rc, 0);
  EXPECT_NE(trace.find("libvornel_core"), std::string::npos) << "the trace shows no library at all";
  EXPECT_EQ(trace.find("libQt6"), std::string::npos);
  EXPECT_EQ(trace.find("libvornel_ui"), std::string::npos);
}

// An empty argument (a shortcut's empty "%1") counts as none: the window
// opens. It is still open when the bound ends the run (timeout's 124).
TEST_F(Relay, AnEmptyArgumentOpensTheWindow) {
  std::string trace;
  const int rc = test::RunProgram({"timeout", "-s", "TERM", "10", program + "Vornel", ""},
                                  {"LD_DEBUG=libs", "QT_QPA_PLATFORM=offscreen"}, root / "elsewhere", &trace);
  EXPECT_EQ(rc, 124);
  EXPECT_NE(trace.find("libvornel_ui"), std::string::npos);
  EXPECT_FALSE(Exists(flag()));
}

// The running copy has another current directory: a relative path would name
// nothing there (or another file), so it is handed over resolved against the
// relay's own.
TEST_F(Relay, RelativePathIsWrittenResolvedAgainstTheRelaysFolder) {
  test::WriteFile(root / "elsewhere/rel page.htm", "x");
  std::filesystem::create_directory(root / "elsewhere/sub");
  for (const std::string relative : {"rel page.htm", "./rel page.htm", "sub/../rel page.htm"}) {
    std::filesystem::remove(flag());
    EXPECT_EQ(Run({relative}), 0);
    EXPECT_EQ(ReadFile(flag()), root / "elsewhere/" + relative + "\r\n");
  }
}

// Another process holds "Flag.txt" (a watcher reading it): the relay retries
// and writes once the lock is gone.
TEST_F(Relay, WaitsForALockedFlagAndWritesItWhenReleased) {
  test::WriteFile(flag(), "old\r\n");
  test::LockHeldByAnotherProcess reader(flag(), /*exclusive=*/false, 900);
  ASSERT_TRUE(reader.Locked());
  EXPECT_EQ(Run({root / "page one.htm"}), 0);
  EXPECT_EQ(ReadFile(flag()), "old\r\n" + root / "page one.htm" + "\r\n");
}

// A reader polling while relays write never sees an empty or partial file,
// whether the relay creates "Flag.txt" (the watcher deleted the last one) or
// adds its line to an existing one.
TEST_F(Relay, AReaderNeverSeesAnEmptyOrHalfWrittenFlag) {
  std::string longName(200, 'n');
  test::WriteFile(root / (longName + ".htm"), "x");
  const std::string expected = root / (longName + ".htm") + "\r\n";
  const pid_t writer = fork();
  if (writer == 0) {
    for (int i = 0; i < 60; ++i) {
      if (i % 2 == 0) unlink(flag().c_str());
      Run({root / (longName + ".htm")});
    }
    _exit(0);
  }
  int seen = 0;
  int status = 0;
  while (waitpid(writer, &status, WNOHANG) == 0) {
    std::string bytes;
    if (ReadWholeFile(flag(), bytes)) {
      // One whole line or two.
      EXPECT_TRUE(bytes == expected || bytes == expected + expected) << bytes.size();
      if (bytes == expected) ++seen;
    }
  }
  EXPECT_GT(seen, 0);
}

// Started without a display the window cannot open: one line says so and
// names the program for runs without a window.
TEST_F(Relay, WithoutADisplayTheWindowSaysSoAndNamesTheWatcher) {
  std::string output;
  const int rc = test::RunProgram({program + "Vornel"}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"},
                                  root / "elsewhere", &output);
  EXPECT_EQ(rc, 1) << output;
  EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
  EXPECT_NE(output.find("no display"), std::string::npos) << output;
  EXPECT_NE(output.find("vornel-watch"), std::string::npos) << output;
  EXPECT_FALSE(Exists(flag()));
}

// The relay beside a stand-in for the application ".htm" had before the
// program took it over: a desktop entry whose program records each page it
// was asked to open. The engine writes its pages into a folder of its own,
// named in "ops.txt".
class RelayForTheUser : public Relay {
 protected:
  void SetUp() override {
    Relay::SetUp();
    std::filesystem::create_directories(root / "data/applications");
    std::filesystem::create_directories(engine);
    const std::string standIn = root / "stand-in";
    test::WriteFile(standIn, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened + "'\n");
    std::filesystem::permissions(standIn, std::filesystem::perms::owner_all);
    test::WriteFile(root / "data/applications/standin.desktop",
                    "[Desktop Entry]\nType=Application\nName=Stand-in\nExec=" + standIn + " %f\n");
    test::WriteFile(program + "ops.txt", "EnginePageFolders=" + engine + "\r\n");
    test::WriteFile(enginePage, "<p>the engine's</p>");
  }

  int RunRelay(const std::string& page) {
    return test::RunProgram({program + "Vornel", page},
                            {"DISPLAY", "WAYLAND_DISPLAY", "XDG_DATA_HOME=" + root / "data",
                             "XDG_DATA_DIRS=" + root / "no-system-data"},
                            root / "elsewhere");
  }

  // The pages the stand-in was asked to open, once count of them came.
  std::vector<std::string> Opened(std::size_t count) {
    for (int i = 0; i < 500 && Lines(ReadFile(opened)).size() < count; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return Lines(ReadFile(opened));
  }

  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      start = end + 1;
    }
    return lines;
  }

  std::string engine = root / "engine";
  std::string enginePage = root / "engine/FR1.htm";
  std::string userPage = root / "page one.htm";
  std::string opened = root / "opened.txt";
};

TEST_F(RelayForTheUser, PagesNoRunWaitsForOrThatCannotBeTheEnginesOpenWithTheSavedApplication) {
  struct Case {
    std::string name;
    bool runWaits;
    std::string saved;  // "OldAssosHtm.txt", empty: none
    bool enginesPage;
    bool opened;
    bool handedOver;
  };
  const std::vector<Case> cases = {
      {"no run, saved, user's page", false, ".htm=standin\r\n", false, true, false},
      {"no run, saved, engine's page", false, ".htm=standin\r\n", true, true, false},
      {"no run, nothing saved", false, "", false, false, true},
      {"no run, own type saved", false, ".htm=HtmForVornel\r\n", false, false, true},
      // While a run waits, the runner judges every page: the relay hands it
      // over, and the runner opens the user's own.
      {"run waits, saved, user's page", true, ".htm=standin\r\n", false, false, true},
      {"run waits, saved, engine's page", true, ".htm=standin\r\n", true, false, true},
      {"run waits, nothing saved, user's page", true, "", false, false, true},
      {"run waits, nothing saved, engine's page", true, "", true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(flag());
    std::filesystem::remove(opened);
    std::filesystem::remove(program + "OldAssosHtm.txt");
    if (!c.saved.empty()) test::WriteFile(program + "OldAssosHtm.txt", c.saved);
    RunLock run;
    if (c.runWaits) {
      int holder = 0;
      std::string error;
      ASSERT_EQ(run.Take(program + "Vornel.lock", holder, error), RunLock::Result::Taken) << error;
    }
    const std::string page = c.enginesPage ? enginePage : userPage;
    EXPECT_EQ(RunRelay(page), 0);
    EXPECT_EQ(Exists(flag()), c.handedOver);
    if (c.handedOver) {
      EXPECT_EQ(ReadFile(flag()), page + "\r\n");
    }
    if (c.opened) {
      EXPECT_EQ(Opened(1), std::vector<std::string>{page});
    } else {
      EXPECT_FALSE(Exists(opened));
    }
  }
}

// A flood of relays while a run waits: every page is in "Flag.txt" once,
// none wiped by another, for the runner to judge; none is opened by a relay.
TEST_F(RelayForTheUser, FloodOfRelaysLosesNoPageWhileARunWaits) {
  test::WriteFile(program + "OldAssosHtm.txt", ".htm=standin\r\n");
  RunLock run;
  int holder = 0;
  std::string error;
  ASSERT_EQ(run.Take(program + "Vornel.lock", holder, error), RunLock::Result::Taken) << error;
  std::vector<std::string> enginePages;
  std::vector<std::string> userPages;
  for (int i = 0; i < 60; ++i) {
    enginePages.push_back(engine + "/FR" + std::to_string(i) + ".htm");
    userPages.push_back(root / ("user " + std::to_string(i) + ".htm"));
    test::WriteFile(enginePages.back(), "<p>engine</p>");
    test::WriteFile(userPages.back(), "<p>user</p>");
  }
  std::vector<std::thread> relays;
  for (std::size_t i = 0; i < enginePages.size(); ++i) {
    relays.emplace_back([&, i] { RunRelay(enginePages[i]); });
    relays.emplace_back([&, i] { RunRelay(userPages[i]); });
  }
  for (auto& relay : relays) relay.join();

  std::vector<std::string> handed = Lines(ReadFile(flag()));
  std::sort(handed.begin(), handed.end());
  std::vector<std::string> all = enginePages;
  all.insert(all.end(), userPages.begin(), userPages.end());
  std::sort(all.begin(), all.end());
  EXPECT_EQ(handed, all);
  EXPECT_FALSE(Exists(opened));
}

}  // namespace
}  // namespace vornel
