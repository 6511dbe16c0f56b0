// The Debian package as an administrator and a user meet it: built by CPack
// from this build, installed with apt-get, used by an ordinary account that
// follows the README's steps, and removed again. It changes the machine, so
// it runs as root only (as in CI), and whatever happens it removes the
// package and the account it made.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/installed_copy.h"
#include "tests/support/test_support.h"

namespace vornel {
namespace {

namespace fs = std::filesystem;
using test::Exists;
using test::RunLimited;
using test::TempDir;

bool PackageInstalled() {
  std::string status;
  return RunLimited({"dpkg-query", "-W", "-f=${Status}", "vornel"}, &status, 60) == 0 &&
         status.find("install ok installed") != std::string::npos;
}

int Apt(const std::vector<std::string>& arguments, std::string& output) {
  std::vector<std::string> argv = {"apt-get", "-y", "-q", "-o", "DPkg::Lock::Timeout=120"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return RunLimited(argv, &output, 300, {"DEBIAN_FRONTEND=noninteractive"});
}

// The package names of a "Depends" field, without versions.
std::vector<std::string> PackageNames(const std::string& field) {
  std::vector<std::string> names;
  std::string name;
  bool inName = true;
  for (const char c : field + ",") {
    if (c == ',' || c == '|') {
      if (!name.empty()) names.push_back(name);
      name.clear();
      inName = true;
    } else if (c == ' ' || c == '(' || c == '\n') {
      inName = name.empty();
    } else if (inName) {
      name += c;
    }
  }
  return names;
}

// Takes the package and the account off the machine again, also when the
// test fails half-way.
class MachineCleanUp {
 public:
  explicit MachineCleanUp(std::string account) : account_(std::move(account)) {}
  ~MachineCleanUp() {
    std::string output;
    if (PackageInstalled()) Apt({"purge", "vornel"}, output);
    RunLimited({"userdel", "-f", "-r", account_}, &output, 60);
  }
  MachineCleanUp(const MachineCleanUp&) = delete;
  MachineCleanUp& operator=(const MachineCleanUp&) = delete;

 private:
  std::string account_;
};

// The README's first steps, as the new user: a first start that makes the
// working folder, a page recognised with the settings of a first start (the
// working folder as hot folder, the installed engine, which hands its page to
// the installed relay), then a page in a hot folder given relative to the
// working folder.
constexpr const char* kUserSteps = R"steps(set -e
cd
render() {
  convert -density 300 -units PixelsPerInch -background white -fill black \
    -font DejaVu-Sans -pointsize 12 label:"$1" -bordercolor white -border 60 -alpha off "$2"
}
vornel-watch --once
stat -c 'mode=%a' ~/.local/state/vornel
render 'Hello from the first start.' ~/.local/state/vornel/first.png
vornel-watch --once
echo "first=$(cat ~/.local/state/vornel/first.txt)"
cd ~/.local/state/vornel
mkdir scans
render 'Hello from the hot folder.' scans/hello.png
printf 'EditDirImg.Text=%s\r\nEditCmdFR.Text=%s\r\n' scans "'/usr/bin/vornel-ocr-engine' %ImgF%" > ops.txt
vornel-watch --once
echo "text=$(cat scans/hello.txt)"
)steps";

TEST(DebianPackage, InstallsRunsForAnOrdinaryUserAndIsRemovedCleanly) {
  if (geteuid() != 0) GTEST_SKIP() << "installing a package needs root; it runs as root in CI";
  if (PackageInstalled()) GTEST_SKIP() << "a vornel package is installed on this machine; it is left alone";
  const auto started = std::chrono::steady_clock::now();
  TempDir folder;
  fs::permissions(folder.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
  std::string output;

  ASSERT_EQ(RunLimited({"cpack", "-G", "DEB", "--config", test::BuildDir() + "/CPackConfig.cmake", "-B",
                        folder.path()},
                       &output, 300),
            0)
      << output;
  std::string package;
  for (const auto& entry : fs::directory_iterator(folder.path())) {
    const std::string name = entry.path().filename();
    if (name.rfind("vornel_", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".deb") {
      package = entry.path();
    }
  }
  ASSERT_FALSE(package.empty()) << output;

  // The run-time packages: the libraries read from the programs, the
  // programs the pipeline runs named.
  std::string depends;
  ASSERT_EQ(RunLimited({"dpkg-deb", "-f", package, "Depends"}, &depends, 60), 0) << depends;
  const std::vector<std::string> names = PackageNames(depends);
  for (const char* needed : {"libqt6widgets6", "libgumbo1", "libsodium23", "libpam0g", "tesseract-ocr",
                             "tesseract-ocr-eng", "tesseract-ocr-rus", "xdg-utils", "mailcap",
                             "qt6-translations-l10n"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), needed), names.end()) << needed << " in: " << depends;
  }

  const std::string account = "vornelpkg" + std::to_string(getpid());
  MachineCleanUp cleanUp(account);
  ASSERT_EQ(Apt({"install", "--no-install-recommends", package}, output), 0) << output;
  ASSERT_TRUE(Exists("/usr/bin/vornel-watch"));
  ASSERT_EQ(RunLimited({"useradd", "-m", "-s", "/bin/sh", account}, &output, 60), 0) << output;

  const std::string home = "/home/" + account;
  ASSERT_EQ(RunLimited({"runuser", "-u", account, "--", "env", "-i", "HOME=" + home, "USER=" + account,
                        "LOGNAME=" + account, "PATH=/usr/bin:/bin", "LANG=C.UTF-8", "TMPDIR=" + home,
                        "/bin/sh", "-c", kUserSteps},
                       &output, 300),
            0)
      << output;
  EXPECT_NE(output.find("mode=700\n"), std::string::npos) << output;
  EXPECT_NE(output.find("first=Hello from the first start."), std::string::npos) << output;
  EXPECT_NE(output.find("text=Hello from the hot folder."), std::string::npos) << output;

  ASSERT_EQ(Apt({"purge", "vornel"}, output), 0) << output;
  for (const char* path : {"/usr/bin/Vornel", "/usr/bin/vornel-watch", "/usr/lib/vornel",
                           "/usr/lib/systemd/user/vornel-watch.service", "/usr/share/applications/vornel.desktop"}) {
    EXPECT_FALSE(Exists(path)) << path;
  }
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count();
  std::printf("package built, installed, used and removed in %lld s\n", static_cast<long long>(seconds));
}

}  // namespace
}  // namespace vornel
