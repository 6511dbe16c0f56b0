// Starting commands under another account: a throwaway user with a password
// is created for each test (root only; skipped with the reason otherwise),
// and what the child writes shows who ran it and with which environment.

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "pipeline/engine_runner.h"
#include "pipeline/headless_front_end.h"
#include "pipeline/hot_folder.h"
#include "pipeline/page_acceptance.h"
#include "pipeline/workspace.h"
#include "platform/fs.h"
#include "platform/logon.h"
#include "process/hidden_run.h"
#include "tests/process/process_test_support.h"
#include "tests/support/test_support.h"
#include "text/utf16.h"

namespace vornel::test {
namespace {

std::string CurrentUserName() {
  const passwd* entry = getpwuid(geteuid());
  return entry ? entry->pw_name : "";
}

// Changes the current directory for the lifetime of the object.
class ScopedDirectory {
 public:
  explicit ScopedDirectory(const std::string& path) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
  }
  ~ScopedDirectory() { std::filesystem::current_path(old_); }

 private:
  std::filesystem::path old_;
};

TEST(OtherAccountTest, EmptyUserNameRunsAsTheCurrentUserIgnoringDomainAndPassword) {
  TempDir dir;
  HeadlessFrontEnd frontEnd;
  frontEnd.CurrentSettings().otherAccountDomain = "WORKGROUP";
  frontEnd.CurrentSettings().otherAccountPassword = "not anybody's password";

  EXPECT_TRUE(RunHidden("id -un > '" + (dir / "who") + "'", 120, frontEnd, frontEnd).Succeeded());

  EXPECT_EQ(ReadFile(dir / "who"), CurrentUserName() + "\n");
  EXPECT_TRUE(frontEnd.CurrentRun().log.empty());
}

TEST(OtherAccountTest, WithoutRootTheStartFailsAsNotImplemented) {
  // A child process gives up root (when it has it) and reports by exit code.
  TempDir dir;
  const std::string marker = dir / "ran";
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (geteuid() == 0 && setuid(65534) != 0) _exit(10);
    if (CanStartAsOtherUser()) _exit(11);
    HeadlessFrontEnd frontEnd;
    frontEnd.CurrentSettings().otherAccountUser = CurrentUserName();
    const HiddenRunOutcome outcome = RunHidden("touch '" + marker + "'", 120, frontEnd, frontEnd);
    if (outcome.end != HiddenRunEnd::CouldNotStart) _exit(12);
    if (outcome.startError != "starting a program as another account is not available here") _exit(13);
    frontEnd.CurrentSettings().otherAccountUser = "root";
    frontEnd.CurrentSettings().otherAccountPassword = "secret";
    if (RunHidden("touch '" + marker + "'", 120, frontEnd, frontEnd).Succeeded()) _exit(14);
    if (!frontEnd.CurrentRun().log.empty()) _exit(15);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10 setuid, 11 available, 12 started, 13 reason, 14 RunHidden "
                                       "succeeded, 15 logged";
  EXPECT_FALSE(Exists(marker));
}

TEST(OtherAccountTest, Utf16LengthCountsUnitsNotBytes) {
  ScopedEnv ansi("VORNEL_ANSI_CODEPAGE", "UTF-8");
  struct Case {
    std::string text;
    std::size_t units;
  };
  const Case cases[] = {
      {"", 0},
      {"abc", 3},
      {"\xD1\x8F\xD1\x8F", 2},           // two Cyrillic letters, four bytes
      {"\xF0\x9F\x98\x80", 2},           // one character beyond the basic plane
      {"a\xE2\x82\xAC" "b", 3},           // euro sign: three bytes, one unit
      {"\xFF" "a", 2},                    // an invalid byte still takes a place
      {"\xD1" "a\x8F", 3},               // so does a broken sequence, byte by byte
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(Utf16Length(c.text), c.units);
  }
}

// Runs a user-administration command. Tests running side by side may hold
// the lock on the user database for a moment, which these commands report as
// a failure instead of waiting: try again for a few seconds.
int RunAdminCommand(const std::vector<std::string>& argv, std::string& output) {
  int code = -1;
  for (int attempt = 0; attempt < 50; ++attempt) {
    output.clear();
    code = RunProgram(argv, {}, {}, &output);
    if (code == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return code;
}

// A user created for one test and deleted after it.
class ThrowawayAccountTest : public testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0)
      GTEST_SKIP() << "needs root: only root may start a process as another user (CI runs as root)";
    user_ = "vornelt" + std::to_string(getpid());
    password_ = "Pw-" + std::to_string(getpid()) + "-secret";
    std::string output;
    ASSERT_EQ(RunAdminCommand({"useradd", "-m", "-s", "/bin/sh", user_}, output), 0) << output;
    created_ = true;
    SetPassword(password_);
    const passwd* entry = getpwnam(user_.c_str());
    ASSERT_NE(entry, nullptr);
    uid_ = entry->pw_uid;
    gid_ = entry->pw_gid;
    home_ = entry->pw_dir;
    // The account writes its answers here.
    chmod(dir_.path().c_str(), 0777);
  }

  void TearDown() override {
    if (!created_) return;
    std::string output;
    RunAdminCommand({"userdel", "-r", user_}, output);
  }

  void SetPassword(const std::string& password) {
    std::string output;
    const std::string script = "printf '%s:%s\\n' \"$1\" \"$2\" | chpasswd";
    ASSERT_EQ(RunAdminCommand({"sh", "-c", script, "sh", user_, password}, output), 0) << output;
  }

  HeadlessFrontEnd& LoggedOnFrontEnd(const std::string& password) {
    frontEnd_.CurrentSettings().otherAccountUser = user_;
    frontEnd_.CurrentSettings().otherAccountDomain = "WORKGROUP";
    frontEnd_.CurrentSettings().otherAccountPassword = password;
    return frontEnd_;
  }

  // Any process, running or zombie, whose real user is the account.
  bool AccountHasProcesses() const {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
      const std::string status = ReadFile(entry.path().string() + "/status");
      const auto at = status.find("\nUid:\t");
      if (at != std::string::npos && std::stoul(status.substr(at + 6)) == uid_) return true;
    }
    return false;
  }

  TempDir dir_;
  HeadlessFrontEnd frontEnd_;
  std::string user_;
  std::string password_;
  std::string home_;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  bool created_ = false;
};

TEST_F(ThrowawayAccountTest, RightPasswordRunsTheCommandAsTheAccountWithItsLoginEnvironment) {
  ScopedEnv tmp("TMPDIR", dir_.path().c_str());
  HeadlessFrontEnd& frontEnd = LoggedOnFrontEnd(password_);
  const std::string command = "id -un > '" + (dir_ / "who") + "'; id -G > '" + (dir_ / "groups") +
                              "'; printf '%s|%s|%s|%s|%s' \"$HOME\" \"$USER\" \"$LOGNAME\" "
                              "\"${TMPDIR-unset}\" \"$SHELL\" > '" +
                              (dir_ / "env") + "'";

  EXPECT_TRUE(RunHidden(command, 120, frontEnd, frontEnd).Succeeded());

  EXPECT_TRUE(frontEnd.CurrentRun().log.empty());
  EXPECT_EQ(ReadFile(dir_ / "who"), user_ + "\n");
  // None of root's groups: only the account's own.
  EXPECT_EQ(ReadFile(dir_ / "groups"), std::to_string(gid_) + "\n");
  EXPECT_EQ(ReadFile(dir_ / "env"), home_ + "|" + user_ + "|" + user_ + "|unset|/bin/sh");
}

TEST_F(ThrowawayAccountTest, FailedLogonReturnsFalseLogsNothingAndStartsNothing) {
  struct Case {
    const char* name;
    std::string user;
    std::string password;
  };
  const Case cases[] = {
      {"wrong password", user_, password_ + "x"},
      {"empty password", user_, ""},
      {"unknown user", user_ + "x", password_},
      {"user name of blanks", "  ", password_},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessFrontEnd frontEnd;
    frontEnd.CurrentSettings().otherAccountUser = c.user;
    frontEnd.CurrentSettings().otherAccountPassword = c.password;
    const std::string marker = dir_ / "ran";

    EXPECT_FALSE(RunHidden("touch '" + marker + "'; exec sleep 30", 120, frontEnd, frontEnd).Succeeded());

    EXPECT_TRUE(frontEnd.CurrentRun().log.empty());
    EXPECT_FALSE(Exists(marker));
    EXPECT_FALSE(AccountHasProcesses());
  }
}

TEST_F(ThrowawayAccountTest, CommandLineBeyond512UnitsIsPassedEmptyAndNotStarted) {
  ScopedEnv ansi("VORNEL_ANSI_CODEPAGE", "UTF-8");
  const std::string who = dir_ / "who";
  const std::string head = "id -un > '" + who + "' #";
  auto padded = [&](const std::string& unit, std::size_t units, const std::string& tail = "") {
    std::string text = head;
    while (Utf16Length(text) + Utf16Length(tail) < units) text += unit;
    return text + tail;
  };
  struct Case {
    const char* name;
    std::string command;
    bool runs;
  };
  const Case cases[] = {
      {"512 ASCII characters", padded("x", 512), true},
      {"513 ASCII characters", padded("x", 513), false},
      {"512 units in about 1000 bytes of Cyrillic", padded("\xD1\x8F", 512), true},
      {"511 units and one character of two units", padded("x", 513, "\xF0\x9F\x98\x80"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(who);
    HeadlessFrontEnd& frontEnd = LoggedOnFrontEnd(password_);
    frontEnd.CurrentRun().log.clear();

    EXPECT_EQ(RunHidden(c.command, 120, frontEnd, frontEnd).Succeeded(), c.runs);

    EXPECT_TRUE(frontEnd.CurrentRun().log.empty());
    EXPECT_EQ(ReadFile(who), c.runs ? user_ + "\n" : "");
  }
}

TEST_F(ThrowawayAccountTest, StartsInOurDirectoryWhenTheAccountMayEnterItElseAtHome) {
  TempDir open;
  chmod(open.path().c_str(), 0777);
  TempDir closed;  // 0700 and root's: the account cannot enter it
  for (const auto& [where, expected] :
       {std::pair{open.path(), open.path()}, std::pair{closed.path(), home_}}) {
    SCOPED_TRACE(where);
    ScopedDirectory inside(where);
    std::filesystem::remove(dir_ / "pwd");
    HeadlessFrontEnd& frontEnd = LoggedOnFrontEnd(password_);
    EXPECT_TRUE(RunHidden("pwd > '" + (dir_ / "pwd") + "'", 120, frontEnd, frontEnd).Succeeded());
    EXPECT_EQ(ReadFile(dir_ / "pwd"), expected + "\n");
  }
}

TEST_F(ThrowawayAccountTest, ProcessOfTheAccountThatOutlivesItsLimitIsKilledAndReaped) {
  const std::string command = RecordPidThen(dir_ / "pid", "sleep 30");
  HeadlessFrontEnd& frontEnd = LoggedOnFrontEnd(password_);

  EXPECT_FALSE(RunHidden(command, 0, frontEnd, frontEnd).Succeeded());

  EXPECT_EQ(frontEnd.CurrentRun().log, std::vector<std::string>{"Terminate Process " + command});
  const int pid = PidFromFile(dir_ / "pid");
  ASSERT_GT(pid, 0);
  EXPECT_EQ(ProcessStateOf(pid), 0);
  EXPECT_FALSE(AccountHasProcesses());
}

// The account's login sets a temporary folder of its own (its profile
// does): the engine started as it writes there, and its pages are accepted
// from there by default, beside the system's.
TEST_F(ThrowawayAccountTest, EnginePagesAreAcceptedFromTheAccountsOwnTemporaryFolder) {
  const std::string own = home_ + "/tmp";
  std::filesystem::create_directories(own);
  ASSERT_EQ(chown(own.c_str(), uid_, gid_), 0);
  WriteFile(home_ + "/.profile", "TMPDIR=\"$HOME/tmp\"\nexport TMPDIR\n");
  HeadlessFrontEnd& frontEnd = LoggedOnFrontEnd(password_);
  frontEnd.CurrentSettings().enginePageFolders.clear();

  EXPECT_EQ(EnginePageFolders(frontEnd.CurrentSettings()), (std::vector<std::string>{own, "/tmp"}));
  EXPECT_TRUE(RunHidden("printf %s \"$TMPDIR\" > '" + (dir_ / "tmp") + "'", 120, frontEnd, frontEnd).Succeeded());
  EXPECT_EQ(ReadFile(dir_ / "tmp"), own);
  WriteFile(own + "/FR1.htm", "<p>page</p>");
  EXPECT_EQ(CheckPageOrigin(frontEnd.CurrentSettings(), own + "/FR1.htm").refusal, "");
}

// A start under the account that fails says why, in the system's words, on
// a line after the one that names the batch file.
TEST_F(ThrowawayAccountTest, FailedEngineStartSaysWhyInTheLog) {
  const std::string hot = dir_ / "hot";
  std::filesystem::create_directories(hot);
  WriteFile(hot + "/a.png", "scan");
  const Workspace workspace = WorkspaceIn(dir_ / "own/");
  std::filesystem::create_directories(dir_ / "own");
  HeadlessFrontEnd& frontEnd = LoggedOnFrontEnd(password_ + "x");
  frontEnd.CurrentSettings().hotFolder = hot;
  frontEnd.CurrentSettings().engineCommand = "true %ImgF%";
  frontEnd.CurrentSettings().imageSettleSeconds = 0;
  frontEnd.CurrentSettings().limitSeconds = 5;
  HiddenEngineRunner engine;
  RunOnce(frontEnd, workspace, engine);
  const std::vector<std::string> expected = {
      "Ошибка , не могу запустить " + workspace.engineBatchFile,
      "причина: logon failed for " + user_ + ": Authentication failure",
      "обработан файл " + hot + "/a.png"};
  EXPECT_EQ(frontEnd.CurrentRun().log, expected);
}

}  // namespace
}  // namespace vornel::test
