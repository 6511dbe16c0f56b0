// The install rules as a user meets them: `cmake --install` into a fresh
// prefix, the installed tree checked file by file, its programs run from
// there, and its launcher, service and manual pages checked by the tools that
// read them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/installed_copy.h"
#include "tests/support/test_support.h"

namespace vornel {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::RunLimited;
using test::TempDir;

bool OnPath(const std::string& program) {
  return test::RunProgram({"/bin/sh", "-c", "command -v " + program + " >/dev/null"}) == 0;
}

class InstallTree : public ::testing::Test {
 protected:
  InstallTree() : user(root.path()) {}

  void SetUp() override {
    std::string output;
    ASSERT_EQ(RunLimited({"cmake", "--install", test::BuildDir(), "--prefix", prefix}, &output), 0) << output;
  }

  // Runs an installed program with nothing of the build in its environment.
  int RunInstalled(const std::vector<std::string>& argv, std::string& output) {
    return RunLimited(argv, &output, 60, {"LD_LIBRARY_PATH", "PATH=" + prefix + "/bin:/usr/bin:/bin"});
  }

  TempDir root;
  test::OrdinaryUser user;
  std::string prefix = root / "usr";
};

TEST_F(InstallTree, ProgramsLibrariesLauncherServiceAndManualPagesAndNothingElse) {
  const std::vector<std::string> expected = {
      "bin/ASSOC",
      "bin/FTYPE",
      "bin/Vornel",
      "bin/vornel-ocr-engine",
      "bin/vornel-watch",
      "lib/systemd/user/vornel-watch.service",
      "lib/vornel/libvornel_core.so",
      "lib/vornel/libvornel_ui.so",
      "share/applications/vornel.desktop",
      "share/icons/hicolor/scalable/apps/vornel.svg",
      "share/man/man1/vornel-ocr-engine.1",
      "share/man/man1/vornel-watch.1",
  };
  EXPECT_EQ(test::FilesUnder(prefix), expected);

  // The programs find the libraries in lib/vornel/, the libraries each other
  // beside them; nothing points back into the build.
  struct Case {
    std::string file;
    std::string runPath;
  };
  const std::vector<Case> cases = {
      {"bin/Vornel", "$ORIGIN/../lib/vornel"},
      {"bin/vornel-watch", "$ORIGIN/../lib/vornel"},
      {"bin/vornel-ocr-engine", "$ORIGIN/../lib/vornel"},
      {"bin/FTYPE", "$ORIGIN/../lib/vornel"},
      {"bin/ASSOC", "$ORIGIN/../lib/vornel"},
      {"lib/vornel/libvornel_core.so", "$ORIGIN"},
      {"lib/vornel/libvornel_ui.so", "$ORIGIN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string dynamic;
    ASSERT_EQ(RunLimited({"readelf", "-d", prefix + "/" + c.file}, &dynamic, 60), 0) << dynamic;
    // A run path of either kind: the sanitizer build writes the old kind.
    const bool found = dynamic.find("Library runpath: [" + c.runPath + "]") != std::string::npos ||
                       dynamic.find("Library rpath: [" + c.runPath + "]") != std::string::npos;
    EXPECT_TRUE(found) << dynamic;
  }
}

TEST_F(InstallTree, InstalledProgramsRunAndTheWindowWorksInTheUsersWorkingFolder) {
  for (const std::string program : {"vornel-watch", "vornel-ocr-engine"}) {
    std::string output;
    EXPECT_EQ(RunInstalled({prefix + "/bin/" + program, "--help"}, output), 0) << program << "\n" << output;
    EXPECT_NE(output.find("Usage: " + program), std::string::npos) << output;
  }
  // The window loads its library from lib/vornel/ and, its program folder
  // not being the user's, works in the user's working folder.
  user.CannotWriteInto(prefix + "/bin");
  const std::string state = root / "state";
  user.OwnFolder(state);
  user.OwnFolder(root / "home");
  std::string output;
  const std::string folder = test::WindowFolder(
      user, prefix + "/bin/Vornel", state + "/vornel",
      {"LD_LIBRARY_PATH", "DISPLAY", "WAYLAND_DISPLAY", "HOME=" + root / "home", "XDG_STATE_HOME=" + state},
      output);
  EXPECT_EQ(folder, state + "/vornel") << output;
}

TEST_F(InstallTree, LauncherServiceAndManualPagesPassTheirCheckers) {
  const std::string desktop = prefix + "/share/applications/vornel.desktop";
  const std::string unit = prefix + "/lib/systemd/user/vornel-watch.service";
  std::string output;

  // The launcher starts the window; it is not the "HtmForVornel" entry that
  // takes ".htm" files, so it claims no file types.
  const std::string entry = ReadFile(desktop);
  EXPECT_NE(entry.find("\nExec=Vornel\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nIcon=vornel\n"), std::string::npos) << entry;
  EXPECT_EQ(entry.find("MimeType"), std::string::npos) << entry;
  EXPECT_EQ(RunLimited({"desktop-file-validate", desktop}, &output, 60), 0) << output;
  EXPECT_EQ(output, "");

  // The unit names the runner where this install put it.
  EXPECT_NE(ReadFile(unit).find("\nExecStart=" + prefix + "/bin/vornel-watch\n"), std::string::npos)
      << ReadFile(unit);

  for (const std::string page : {"vornel-watch.1", "vornel-ocr-engine.1"}) {
    EXPECT_EQ(RunLimited({"groff", "-man", "-ww", "-z", prefix + "/share/man/man1/" + page}, &output, 60), 0)
        << page;
    EXPECT_EQ(output, "") << page;
  }

  // The service manager's own check, with the installed manual page that the
  // unit names as its documentation. It needs a runtime folder of its own.
  if (!OnPath("systemd-analyze")) GTEST_SKIP() << "systemd-analyze is not installed: the unit is not verified";
  const std::string runtime = root / "runtime";
  fs::create_directory(runtime);
  fs::permissions(runtime, fs::perms::owner_all);
  const int verified = RunLimited({"systemd-analyze", "--user", "verify", unit}, &output, 120,
                                  {"XDG_RUNTIME_DIR=" + runtime, "MANPATH=" + prefix + "/share/man"});
  if (verified != 0 && output.find("Failed to initialize manager") != std::string::npos) {
    GTEST_SKIP() << "systemd-analyze cannot run here, the unit is not verified: " << output;
  }
  EXPECT_EQ(verified, 0) << output;
  EXPECT_EQ(output, "");
}

}  // namespace
}  // namespace vornel
