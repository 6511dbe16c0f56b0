// The relay as a black box: the real executable, copied into a folder of its
// own, started from another current directory without a display.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/locked_file.h"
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

TEST_F(Relay, ExistingFileIsWrittenIntoTheProgramFolderReplacingAnOlderFlag) {
  test::WriteFile(flag(), "an older and longer hand-off\r\nsecond line\r\n");
  EXPECT_EQ(Run({root / "page one.htm", "extra", "arguments"}), 0);
  EXPECT_EQ(ReadFile(flag()), root / "page one.htm" + "\r\n");
  EXPECT_FALSE(Exists(root / "elsewhere/Flag.txt"));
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
  EXPECT_EQ(ReadFile(flag()), root / "page one.htm" + "\r\n");
}

// A reader polling while relays write never sees an empty or partial file,
// whether the relay creates "Flag.txt" (the watcher deleted the last one) or
// replaces an existing one.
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
      EXPECT_EQ(bytes.size(), expected.size());
      if (bytes == expected) ++seen;
    }
  }
  EXPECT_GT(seen, 0);
}

}  // namespace
}  // namespace vornel
