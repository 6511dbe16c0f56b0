/*
 * Implements the installed-copy helpers for Linux: finding the build tree, running commands under
 * a time bound, listing installed files and acting as an ordinary user. When the tests run as
 * root, OrdinaryUser works as the account with id kNobody: it opens the temporary root to others,
 * hands folders over with chown and puts setpriv before each command. Under any other account it
 * only removes write permission from folders. WindowFolder uses OrdinaryUser::Run to start the
 * window under a shell script and reads back the working directory the script prints.
 */
#include "tests/support/installed_copy.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace vornel::test {
namespace {

// This id serves as both user and group id, for chown and for setpriv.
constexpr uid_t kNobody = 65534;

}  // namespace

// BuildBinDir is the program folder, and the build tree is its parent.
std::string BuildDir() { return fs::path(BuildBinDir()).parent_path().string(); }

int RunLimited(const std::vector<std::string>& argv, std::string* output, int limitSeconds,
               const std::vector<std::string>& env, const std::string& cwd) {
  // The output is cleared first because RunProgram appends to it rather than replacing it.
  if (output) output->clear();
  return RunProgram(argv, env, cwd, output, limitSeconds);
}

std::vector<std::string> FilesUnder(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code ignored;
  // Errors are ignored, so a missing folder gives an empty list instead of throwing. Folders are
  // left out of the list but still walked into.
  for (auto it = fs::recursive_directory_iterator(folder, ignored); it != fs::recursive_directory_iterator();
       it.increment(ignored)) {
    if (!it->is_directory()) files.push_back(fs::relative(it->path(), folder).string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

OrdinaryUser::OrdinaryUser(const std::string& root) : asNobody_(geteuid() == 0) {
  // Mode 0755 lets the other account enter the temporary root, which mkdtemp creates private to
  // its owner.
  if (asNobody_) chmod(root.c_str(), 0755);
}

void OrdinaryUser::CannotWriteInto(const std::string& folder) const {
  // As root the folder stays owned by root, so 0755 already denies nobody write access. As the
  // user itself, write must come off the owner bits.
  chmod(folder.c_str(), asNobody_ ? 0755 : 0555);
}

void OrdinaryUser::OwnFolder(const std::string& folder) const {
  std::vector<fs::path> made;
  // The missing folders are gathered, deepest first, before anything is created. Only these new
  // folders are handed over, and existing parents keep their owner.
  for (fs::path path = folder; !path.empty() && !fs::exists(path); path = path.parent_path()) {
    made.push_back(path);
  }
  fs::create_directories(folder);
  for (const auto& path : made) Own(path);
}

void OrdinaryUser::Own(const std::string& path) const {
  // This does nothing unless the tests run as root.
  if (asNobody_ && chown(path.c_str(), kNobody, kNobody) != 0) {
    throw std::runtime_error("cannot hand " + path + " over to nobody");
  }
}

int OrdinaryUser::Run(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                      const std::string& cwd, std::string* output, int limitSeconds) const {
  std::vector<std::string> command;
  if (asNobody_) {
    const std::string id = std::to_string(kNobody);
    // setpriv switches to the uid and gid and drops supplementary groups before running the
    // command. The "--" ends its options, so argv is passed unchanged.
    command = {"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups", "--"};
  }
  command.insert(command.end(), argv.begin(), argv.end());
  return RunLimited(command, output, limitSeconds, env, cwd);
}

std::string WindowFolder(const OrdinaryUser& user, const std::string& program, const std::string& expected,
                         const std::vector<std::string>& env, std::string& output) {
  // Polls the window's current directory for up to a minute, then ends it.
  const std::string script =
      "\"$1\" & pid=$!\n"
      "i=0\n"
      "while [ $i -lt 600 ] && kill -0 $pid 2>/dev/null; do\n"
      "  [ \"$(readlink /proc/$pid/cwd)\" = \"$2\" ] && break\n"
      "  sleep 0.1; i=$((i + 1))\n"
      "done\n"
      "folder=$(readlink /proc/$pid/cwd)\n"
      "kill $pid 2>/dev/null; wait $pid\n"
      "echo \"folder=$folder\"\n";
  std::vector<std::string> windowEnv = env;
  windowEnv.push_back("QT_QPA_PLATFORM=offscreen");
  // The script gets program as $1 and expected as $2, with "window" as $0. It polls 600 times at
  // 0.1 s.
  user.Run({"/bin/sh", "-c", script, "window", program, expected}, windowEnv, {}, &output, 120);
  // rfind takes the last marker, after anything the program printed itself. The 7 is the length of
  // "folder=".
  const auto at = output.rfind("folder=");
  if (at == std::string::npos) return {};
  std::string folder = output.substr(at + 7);
  while (!folder.empty() && folder.back() == '\n') folder.pop_back();
  return folder;
}

}  // namespace vornel::test
