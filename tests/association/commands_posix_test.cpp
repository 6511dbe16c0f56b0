// FTYPE and ASSOC as the batch files run them: the real programs in a
// private desktop, checked against what the real xdg-mime reads.
#include <gtest/gtest.h>
#include <unistd.h>

#include "association/freedesktop/desktop_entry.h"
#include "association/freedesktop/file_type_commands.h"
#include "tests/association/association_env.h"

namespace vornel {
namespace {

using test::Exists;
using test::ReadFile;
using test::WriteFile;

class FileTypeCommands : public ::testing::Test {
 protected:
  // Runs one of the commands; returns its exit code, output in out.
  int Run(const std::string& command, const std::vector<std::string>& args, std::string* out = nullptr) {
    std::vector<std::string> argv = {env.program + command};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string output;
    const int code = test::RunProgram(argv, {}, {}, &output);
    if (out) *out = output;
    return code;
  }

  std::string entry(const std::string& type) const { return env.home + "/.local/share/applications/" + type + ".desktop"; }
  std::string mailcap() const { return env.home + "/.mailcap"; }

  test::AssociationEnvironment env;
};

TEST_F(FileTypeCommands, FtypeWritesTheFileTypeAndReadsItBack) {
  std::string out;
  EXPECT_EQ(Run("FTYPE", {"HtmForVornel=/opt/my tools/Vornel", "%1"}, &out), 0);
  EXPECT_EQ(out, "HtmForVornel='/opt/my tools/Vornel' %1\n");
  // The entry runs the program through a link with a plain path.
  const std::string link = env.home + "/.local/share/vornel/HtmForVornel";
  EXPECT_EQ(DesktopEntryValue(ReadFile(entry("HtmForVornel")), "Exec"), link + " %f");
  EXPECT_EQ(std::filesystem::read_symlink(link), "/opt/my tools/Vornel");
  EXPECT_EQ(Run("FTYPE", {"HtmForVornel"}, &out), 0);
  EXPECT_EQ(out, "HtmForVornel='/opt/my tools/Vornel' %1\n");
  EXPECT_EQ(Run("FTYPE", {"Second=", "/bin/viewer", "--x", "%1"}), 0);
  EXPECT_EQ(Run("FTYPE", {}, &out), 0);
  EXPECT_NE(out.find("HtmForVornel='/opt/my tools/Vornel' %1\n"), std::string::npos);
  EXPECT_NE(out.find("Second=/bin/viewer --x %1\n"), std::string::npos);
  // "TYPE=" alone deletes the type, and the link with it.
  EXPECT_EQ(Run("FTYPE", {"Second="}), 0);
  EXPECT_FALSE(Exists(entry("Second")));
  EXPECT_EQ(Run("FTYPE", {"HtmForVornel=/opt/plain/Vornel", "%1"}), 0);
  EXPECT_EQ(DesktopEntryValue(ReadFile(entry("HtmForVornel")), "Exec"), "/opt/plain/Vornel %f");
  EXPECT_FALSE(std::filesystem::is_symlink(link));
}

TEST_F(FileTypeCommands, FtypeRefusesUnknownTypesForeignEntriesAndNamesOutsideItsFolder) {
  std::string out;
  EXPECT_NE(Run("FTYPE", {"Missing"}, &out), 0);
  EXPECT_EQ(out, "File type 'Missing' not found or no open command associated with it.\n");
  // The system's own entries are not file types FTYPE made.
  EXPECT_NE(Run("FTYPE", {"browser"}), 0);
  std::filesystem::create_directories(env.home + "/.local/share/applications");
  WriteFile(entry("foreign"), "[Desktop Entry]\nExec=/bin/true %f\n");
  EXPECT_NE(Run("FTYPE", {"foreign="}), 0);
  EXPECT_TRUE(Exists(entry("foreign")));
  for (const std::string bad : {"../../escape=/bin/true", "a/b=/bin/true", "=/bin/true", "x y=/bin/true"}) {
    EXPECT_NE(Run("FTYPE", {bad, "%1"}), 0) << bad;
  }
  EXPECT_FALSE(Exists(env.home + "/.local/escape.desktop"));
  EXPECT_NE(Run("FTYPE", {"T=/opt/two\nlines", "%1"}), 0);
  EXPECT_FALSE(Exists(entry("T")));
}

TEST_F(FileTypeCommands, AssocShowsTheDefaultOrSaysThereIsNone) {
  std::string out;
  EXPECT_EQ(Run("ASSOC", {".htm"}, &out), 0);
  EXPECT_EQ(out, ".htm=browser\n");
  EXPECT_EQ(Run("ASSOC", {".HTML"}, &out), 0);
  EXPECT_EQ(out, ".HTML=browser\n");
  EXPECT_EQ(Run("ASSOC", {}, &out), 0);
  EXPECT_EQ(out, ".htm=browser\n");
  EXPECT_NE(Run("ASSOC", {".xyz"}, &out), 0);
  EXPECT_EQ(out, "File association not found for extension .xyz\n");

  std::filesystem::remove(env.system + "/applications/mimeapps.list");
  std::filesystem::remove(env.system + "/applications/browser.desktop");
  EXPECT_NE(Run("ASSOC", {".htm"}, &out), 0);
  EXPECT_EQ(out, "File association not found for extension .htm\n");
  EXPECT_EQ(Run("ASSOC", {}, &out), 0);
  EXPECT_EQ(out, "");
}

TEST_F(FileTypeCommands, AssocAppliesOurTypeWithItsMailcapEntryAndTheSystemTypeRemovesBoth) {
  WriteFile(mailcap(), "text/plain; less %s; needsterminal\n");
  ASSERT_EQ(Run("FTYPE", {"HtmForVornel=" + env.program + "Vornel", "%1"}), 0);
  std::string out;
  EXPECT_EQ(Run("ASSOC", {".htm=HtmForVornel"}, &out), 0);
  EXPECT_EQ(out, ".htm=HtmForVornel\n");
  EXPECT_EQ(env.QueryDefault(), "HtmForVornel.desktop\n");
  EXPECT_EQ(ReadFile(mailcap()).find("text/html; "), 0u);
  EXPECT_NE(ReadFile(mailcap()).find("x-vornel-filetype=HtmForVornel\ntext/plain; less %s; needsterminal\n"),
            std::string::npos);

  // Another type: the user's default moves, and a type FTYPE did not make
  // has no mailcap entry of ours.
  EXPECT_EQ(Run("ASSOC", {".htm=browser"}), 0);
  EXPECT_EQ(env.QueryDefault(), "browser.desktop\n");
  EXPECT_EQ(ReadFile(mailcap()), "text/plain; less %s; needsterminal\n");

  EXPECT_EQ(Run("ASSOC", {".htm=HtmForVornel"}), 0);
  EXPECT_EQ(Run("ASSOC", {".htm=htmlfile"}), 0);
  EXPECT_EQ(ReadFile(env.home + "/.config/mimeapps.list"), "\n[Default Applications]\n");
  EXPECT_EQ(ReadFile(mailcap()), "text/plain; less %s; needsterminal\n");
  EXPECT_EQ(env.QueryDefault(), "browser.desktop\n");
}

TEST_F(FileTypeCommands, ANewCommandForATypeInForceReachesTheMailcapToo) {
  ASSERT_EQ(Run("FTYPE", {"HtmForVornel=/opt/old/Vornel", "%1"}), 0);
  ASSERT_EQ(Run("ASSOC", {".htm=HtmForVornel"}), 0);
  ASSERT_EQ(Run("FTYPE", {"HtmForVornel=/opt/new/Vornel", "%1"}), 0);
  EXPECT_EQ(ReadFile(mailcap()).find("/opt/old/"), std::string::npos);
  EXPECT_NE(ReadFile(mailcap()).find("\"/opt/new/Vornel\""), std::string::npos);
  ASSERT_EQ(Run("FTYPE", {"HtmForVornel="}), 0);
  EXPECT_FALSE(Exists(mailcap()));
}

TEST_F(FileTypeCommands, AssocRefusesWhatItCannotDo) {
  std::string out;
  EXPECT_NE(Run("ASSOC", {".htm=../x"}), 0);
  EXPECT_NE(Run("ASSOC", {".htm=x;y"}), 0);
  EXPECT_NE(Run("ASSOC", {".pdf=HtmForVornel"}), 0);
  EXPECT_NE(Run("ASSOC", {".htm", "extra"}), 0);
  EXPECT_FALSE(Exists(env.home + "/.config/mimeapps.list"));
  // A list that cannot be read is not overwritten.
  std::filesystem::create_directories(env.home + "/.config/mimeapps.list");
  EXPECT_NE(Run("ASSOC", {".htm=HtmForVornel"}), 0);
}

// Without HOME the commands use the account's home folder as the system
// knows it, and refuse to run for an account that has none, instead of
// writing under the root folder. The accounts are real: "nobody", whose
// home is "/nonexistent", and a user id the system has no entry for.
TEST(FileTypeCommandsWithoutHome, TheAccountsHomeIsUsedOrTheCommandRefuses) {
  if (geteuid() != 0) GTEST_SKIP() << "running a command as another account needs root";
  const struct {
    const char* what;
    std::string command;
    std::vector<std::string> arguments;
    std::string uid;
    std::string expected;  // in the output
  } cases[] = {
      {"FTYPE, account with a home", "FTYPE", {"HtmForVornel=/bin/true", "%1"}, "65534",
       "/nonexistent/.local/share/applications"},
      {"ASSOC, account with a home", "ASSOC", {".htm=HtmForVornel"}, "65534", "/nonexistent/.config"},
      {"FTYPE, account unknown", "FTYPE", {"HtmForVornel=/bin/true", "%1"}, "54321", kNoHomeFolder},
      {"ASSOC, account unknown", "ASSOC", {".htm=HtmForVornel"}, "54321", kNoHomeFolder},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string output;
    std::vector<std::string> argv = {"setpriv", "--reuid=" + c.uid, "--regid=" + c.uid, "--clear-groups",
                                     test::BuildBinDir() + "/" + c.command};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const int code = test::RunProgram(
        argv, {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "DISPLAY", "WAYLAND_DISPLAY"}, "/", &output);
    EXPECT_NE(code, 0);
    EXPECT_NE(output.find(c.expected), std::string::npos) << output;
    EXPECT_EQ(output.find(" /.config"), std::string::npos) << output;
    EXPECT_EQ(output.find(" /.local"), std::string::npos) << output;
  }
  EXPECT_FALSE(test::Exists("/.local/share/applications/HtmForVornel.desktop"));
}

}  // namespace
}  // namespace vornel
