/*
 * Finds the account's home and freedesktop.org base folders on Linux, and reads and creates the
 * secret files under them. Environment values and system paths go through ProgramName on the way
 * in and SystemName on the way out. ReadSecretFile opens without following a final link and then
 * checks the open descriptor itself, so type, owner and mode are judged on the very file that gets
 * read. CreateSecretFile makes the folder with CreatePrivateFolder, then publishes fully written
 * content by hard link, so the final name appears complete or not at all.
 */
#include "platform/user_config.h"
#include "platform/user_config_system.h"

#include "platform/descriptor_posix.h"
#include "platform/system_names_posix.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace vornel {
namespace {

std::string ErrorText(int code) { return SystemErrorText(code); }

// $variable when it holds an absolute path, else "<home><homeRelative>";
// without trailing separators.
std::string XdgBaseFolder(const char* variable, const char* homeRelative) {
  const char* xdg = std::getenv(variable);
  std::string base;
  // Only a value beginning with '/' counts. An unset, empty or relative one falls back to the
  // home, and an empty home gives a bare "/.config".
  if (xdg && xdg[0] == '/') {
    base = ProgramName(xdg);
  } else {
    base = AccountHomeFolder() + homeRelative;
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base;
}

}  // namespace

SecretRead ReadSecretFile(const std::string& path, std::string& secret, std::string& error) {
  // O_NOFOLLOW: a link could point anywhere, so it is not taken as the secret.
  Descriptor fd(open(SystemName(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  // Only ENOENT means missing, which lets LoadOrCreateUserSecret create the file. Any other
  // failure is a refusal, including the error O_NOFOLLOW gives for a link at the final name.
  if (fd.get() < 0) {
    const int code = errno;
    if (code == ENOENT) return SecretRead::kMissing;
    error = "cannot open \"" + path + "\": " + ErrorText(code);
    return SecretRead::kRefused;
  }
  struct stat info {};
  if (fstat(fd.get(), &info) != 0) {
    error = "cannot examine \"" + path + "\": " + ErrorText(errno);
    return SecretRead::kRefused;
  }
  if (!S_ISREG(info.st_mode)) {
    error = "\"" + path + "\" is not a regular file";
    return SecretRead::kRefused;
  }
  if (info.st_uid != geteuid()) {
    error = "\"" + path + "\" is not owned by the current user";
    return SecretRead::kRefused;
  }
  const mode_t mode = info.st_mode & 07777;
  // Only readable by others besides (a copy made under the umask, an
  // archive unpacked): made private again rather than dropped with what it
  // protects. Any other mode is refused: others may have changed it.
  if ((mode & ~mode_t{S_IRGRP | S_IROTH}) == 0600 && mode != 0600 && fchmod(fd.get(), 0600) != 0) {
    error = "\"" + path + "\" must have mode 0600 and cannot be changed: " + ErrorText(errno);
    return SecretRead::kRefused;
  }
  if ((mode & ~mode_t{S_IRGRP | S_IROTH}) != 0600) {
    error = "\"" + path + "\" must have mode 0600 (others could change it); remove it or make it 0600";
    return SecretRead::kRefused;
  }
  std::string content;
  // Reads through the descriptor that was checked, not the path again, so a file put at the name
  // after the checks is not what gets read.
  if (!ReadToEnd(fd.get(), content)) {
    error = "cannot read \"" + path + "\": " + ErrorText(errno);
    return SecretRead::kRefused;
  }
  secret = std::move(content);
  return SecretRead::kRead;
}

std::string AccountHomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && *home) return ProgramName(home);
  // HOME wins even when it differs from the account database, which is asked only when HOME is
  // unset or empty.
  if (const passwd* entry = getpwuid(geteuid()); entry && entry->pw_dir) return ProgramName(entry->pw_dir);
  return {};
}

bool ExportAccountHome() {
  const std::string home = AccountHomeFolder();
  if (home.empty()) return false;
  const char* current = std::getenv("HOME");
  // A HOME that is already set and non-empty is left alone and counts as success; setenv runs only
  // otherwise.
  return (current && *current) || setenv("HOME", SystemName(home).c_str(), 1) == 0;
}

std::string XdgConfigHome() { return XdgBaseFolder("XDG_CONFIG_HOME", "/.config"); }

std::string XdgDataHome() { return XdgBaseFolder("XDG_DATA_HOME", "/.local/share"); }

std::string XdgStateHome() { return XdgBaseFolder("XDG_STATE_HOME", "/.local/state"); }

std::vector<std::string> XdgDataDirs() {
  const char* variable = std::getenv("XDG_DATA_DIRS");
  const std::string list = variable && *variable ? ProgramName(variable) : "/usr/local/share:/usr/share";
  std::vector<std::string> folders;
  std::size_t start = 0;
  // The <= also lets an empty last field be examined, so "/a:" yields "/a" and then an empty field
  // that is dropped. Relative entries are dropped too, so a list holding none that is absolute
  // gives an empty result without falling back to the defaults.
  while (start <= list.size()) {
    const auto end = list.find(':', start);
    std::string folder = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (!folder.empty() && folder[0] == '/') folders.push_back(folder);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return folders;
}

std::string UserConfigFolder() { return XdgConfigHome() + "/vornel/"; }

std::string UserStateFolder() { return XdgStateHome() + "/vornel/"; }

std::string UserDocumentsFolder() { return {}; }

bool CreatePrivateFolder(const std::string& folder, std::string& error) {
  std::string path;
  std::size_t from = 0;
  while (from < folder.size()) {
    // The search starts past the separator the previous piece ended on. For "/a/b/" the pieces are
    // "/a", "/a/b" and "/a/b/".
    std::size_t next = folder.find('/', from + 1);
    if (next == std::string::npos) next = folder.size();
    path = folder.substr(0, next);
    from = next;
    if (path.empty() || path == "/") continue;
    // The size - 1 makes the piece before a trailing separator count as last, so with "/a/b/" the
    // folder "/a/b" gets mode 0700. EEXIST is accepted, so an existing folder keeps its mode.
    const bool last = from >= folder.size() - 1;
    if (mkdir(SystemName(path).c_str(), last ? 0700 : 0755) != 0 && errno != EEXIST) {
      error = "cannot create folder \"" + path + "\": " + ErrorText(errno);
      return false;
    }
  }
  struct stat info {};
  // stat follows links, so a link to a folder passes this check.
  if (stat(SystemName(folder).c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    error = "\"" + folder + "\" is not a folder";
    return false;
  }
  return true;
}

bool CreateSecretFile(const std::string& folder, const std::string& path, const std::string& fresh,
                      std::string& error) {
  if (!CreatePrivateFolder(folder, error)) return false;
  // The content is written under a private name and then linked to the final
  // name: the file never shows up half-written, and when two processes race
  // the link of the second one fails and it reads what the first one wrote.
  std::string temporary = SystemName(path) + ".XXXXXX";
  // mkstemp replaces the six X's in place and creates the file exclusively, so temporary then
  // holds the real name used below.
  const int rawFd = mkstemp(temporary.data());
  if (rawFd < 0) {
    error = "cannot create a file in \"" + folder + "\": " + ErrorText(errno);
    return false;
  }
  Descriptor fd(rawFd);
  TemporaryFile cleanup(temporary);
  // The fsync comes before the link, so the content is on disk before the final name can point at
  // it.
  if (fchmod(fd.get(), 0600) != 0 || !WriteAll(fd.get(), fresh) || fsync(fd.get()) != 0) {
    error = "cannot write \"" + ProgramName(temporary) + "\": " + ErrorText(errno);
    return false;
  }
  // link never replaces an existing name. EEXIST means another process published first and counts
  // as success, so the caller goes on to read that file.
  if (link(temporary.c_str(), SystemName(path).c_str()) != 0 && errno != EEXIST) {
    error = "cannot create \"" + path + "\": " + ErrorText(errno);
    return false;
  }
  return true;
}

}  // namespace vornel
