// An installed copy: the programs in a folder the user may not write to. Its
// own files go to the user's working folder, and the relay, the headless
// runner and the window agree on that folder. Real copies of the programs,
// run as an ordinary user.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/shell.h"
#include "tests/support/installed_copy.h"
#include "tests/support/test_support.h"

namespace vornel {
namespace {

namespace fs = std::filesystem;
using test::Exists;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

class InstalledCopy : public ::testing::Test {
 protected:
  InstalledCopy() : user(root.path()) {
    program = test::InstallPrograms(root / "program",
                                    {"ASSOC", "FTYPE", "Vornel", "vornel-test-engine", "vornel-watch"});
    programFiles = test::NamesIn(program);
    user.CannotWriteInto(program);
    for (const auto& folder : {home, config, data, engineTemp, elsewhere}) user.OwnFolder(folder);
    environment = {"HOME=" + home, "XDG_CONFIG_HOME=" + config, "XDG_DATA_HOME=" + data,
                   "XDG_STATE_HOME",  "TMPDIR=" + engineTemp,     "DISPLAY",
                   "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP"};
    test::WriteFile(page, "<p>x</p>");
  }

  int Run(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {},
          std::string* output = nullptr) const {
    std::vector<std::string> env = environment;
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    return user.Run(argv, env, elsewhere, output);
  }

  TempDir root;
  test::OrdinaryUser user;
  std::string program;
  std::vector<std::string> programFiles;
  std::string home = root / "home";
  std::string config = root / "config";
  std::string data = root / "data";
  std::string engineTemp = root / "engine-temp";
  std::string elsewhere = root / "elsewhere";
  std::string page = root / "page.htm";
  std::string working = home + "/.local/state/vornel/";
  std::vector<std::string> environment;
};

TEST_F(InstalledCopy, RelayWritesTheHandOffIntoTheUsersWorkingFolder) {
  struct Case {
    const char* name;
    std::string stateHome;  // empty: XDG_STATE_HOME unset
    std::string expected;   // the working folder
  };
  const std::vector<Case> cases = {
      {"state home set", root / "state", root / "state/vornel/"},
      {"state home unset", "", working},
      {"relative state home is ignored", "state", working},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    user.OwnFolder(c.expected);
    const std::string state = c.stateHome.empty() ? "XDG_STATE_HOME" : "XDG_STATE_HOME=" + c.stateHome;
    EXPECT_EQ(Run({program + "Vornel", page}, {state}), 0);
    EXPECT_EQ(ReadFile(c.expected + "Flag.txt"), page + "\r\n");
    fs::remove(c.expected + "Flag.txt");
  }
  // Without a running copy's folder the relay makes none: nobody would read it.
  fs::remove_all(working);
  EXPECT_EQ(Run({program + "Vornel", page}), 0);
  EXPECT_FALSE(Exists(working));
  EXPECT_EQ(test::NamesIn(program), programFiles);
}

TEST_F(InstalledCopy, RunnerCreatesThePrivateWorkingFolderAndMeetsTheRelayThere) {
  // First start: the folder is made, private, and is the hot folder too.
  std::string output;
  ASSERT_EQ(Run({program + "vornel-watch", "--once"}, {}, &output), 0) << output;
  struct stat info {};
  ASSERT_EQ(stat(working.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700u);
  // It names the engine beside the installed program, and why.
  EXPECT_NE(output.find(test::OwnEngineFirstStartLine(program)), std::string::npos) << output;

  // The association, as the buttons (1) and (3) make it, run from the program folder.
  for (const auto& line : {"FTYPE HtmForVornel=" + *QuoteArgument(program + "Vornel") + " %1",
                           std::string("ASSOC .htm=HtmForVornel")}) {
    ASSERT_EQ(Run({"/bin/sh", "-c", "PATH=" + *QuoteArgument(program) + ":$PATH; " + line}, {}, &output), 0)
        << line << "\n"
        << output;
  }
  // A relative hot folder is taken relative to the working folder.
  user.OwnFolder(working + "scans");
  WriteFile(working + "scans/page one.png", "Hello from the hot folder\n");
  WriteFile(working + "ops.txt", "EditDirImg.Text=scans\r\nEditCmdFR.Text=" +
                                     *QuoteArgument(program + "vornel-test-engine") +
                                     " %ImgF%\r\nSpinEditMaxWait.Value=60\r\n");
  ASSERT_EQ(Run({program + "vornel-watch", "--once"}, {}, &output), 0) << output;

  EXPECT_NE(ReadFile(working + "scans/page one.txt").find("Hello from the hot folder"), std::string::npos)
      << output;
  // With "ops.txt" there, not a first start: the engine is not named.
  EXPECT_EQ(output.find("Программа распознавания"), std::string::npos) << output;
  EXPECT_TRUE(Exists(working + "FRCMD.bat"));
  EXPECT_FALSE(Exists(working + "Flag.txt"));
  EXPECT_EQ(test::NamesIn(program), programFiles);
}

TEST_F(InstalledCopy, WindowWorksInTheUsersWorkingFolder) {
  user.OwnFolder(root / "state");
  std::vector<std::string> env = environment;
  env.push_back("XDG_STATE_HOME=" + root / "state");
  std::string output;
  const std::string folder = test::WindowFolder(user, program + "Vornel", root / "state/vornel", env, output);
  EXPECT_EQ(folder, root / "state/vornel") << output;
  struct stat info {};
  ASSERT_EQ(stat((root / "state/vornel").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700u);
  EXPECT_EQ(test::NamesIn(program), programFiles);
}

}  // namespace
}  // namespace vornel
