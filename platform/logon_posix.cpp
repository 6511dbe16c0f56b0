#include "platform/logon.h"

#include <grp.h>
#include <pwd.h>
#include <security/pam_appl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/paths.h"
#include "platform/run_command.h"
#include "platform/system_names_posix.h"

namespace vornel {
namespace {

void FreeResponses(pam_response* responses, int count) {
  for (int i = 0; i < count; ++i) {
    if (responses[i].resp) {
      explicit_bzero(responses[i].resp, std::strlen(responses[i].resp));
      std::free(responses[i].resp);
    }
  }
  std::free(responses);
}

// Answers PAM's questions: the password for every hidden prompt. There is no
// one to ask anything else, so a visible prompt (another user name, a new
// password) ends the conversation; messages are dropped.
int Converse(int count, const pam_message** messages, pam_response** responses, void* data) {
  if (count <= 0) return PAM_CONV_ERR;
  const auto* password = static_cast<const std::string*>(data);
  auto* replies = static_cast<pam_response*>(
      std::calloc(static_cast<std::size_t>(count), sizeof(pam_response)));
  if (!replies) return PAM_BUF_ERR;
  for (int i = 0; i < count; ++i) {
    switch (messages[i]->msg_style) {
      case PAM_PROMPT_ECHO_OFF:
        replies[i].resp = strdup(password->c_str());
        if (!replies[i].resp) {
          FreeResponses(replies, count);
          return PAM_BUF_ERR;
        }
        break;
      case PAM_ERROR_MSG:
      case PAM_TEXT_INFO:
        break;
      default:
        FreeResponses(replies, count);
        return PAM_CONV_ERR;
    }
  }
  *responses = replies;
  return PAM_SUCCESS;
}

// Ends the PAM transaction on every path.
class PamTransaction {
 public:
  PamTransaction(const std::string& user, const std::string& password) {
    conversation_.conv = Converse;
    conversation_.appdata_ptr = const_cast<std::string*>(&password);
    status_ = pam_start(kLogonPamService, user.c_str(), &conversation_, &handle_);
  }
  ~PamTransaction() {
    if (handle_) pam_end(handle_, status_);
  }
  PamTransaction(const PamTransaction&) = delete;
  PamTransaction& operator=(const PamTransaction&) = delete;

  bool Run(int (*step)(pam_handle_t*, int)) {
    status_ = step(handle_, PAM_SILENT | PAM_DISALLOW_NULL_AUTHTOK);
    return status_ == PAM_SUCCESS;
  }
  bool Started() const { return status_ == PAM_SUCCESS && handle_; }
  std::string ErrorText() const {
    return handle_ ? ProgramName(pam_strerror(handle_, status_)) : "PAM cannot start";
  }
  // The user name after authentication (a module may map the one given).
  std::string User() const {
    const void* item = nullptr;
    if (pam_get_item(handle_, PAM_USER, &item) != PAM_SUCCESS || !item) return {};
    return static_cast<const char*>(item);
  }

 private:
  pam_conv conversation_{};
  pam_handle_t* handle_ = nullptr;
  int status_ = PAM_SUCCESS;
};

bool LookUpAccount(const std::string& user, LoginAccount& account, std::string& error) {
  passwd entry{};
  passwd* found = nullptr;
  std::string buffer(16384, '\0');
  int rc;
  while ((rc = getpwnam_r(user.c_str(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE)
    buffer.resize(buffer.size() * 2);
  if (rc != 0 || !found) {
    error = "no such account: " + user;
    return false;
  }
  account.name = entry.pw_name;
  account.uid = entry.pw_uid;
  account.gid = entry.pw_gid;
  account.home = entry.pw_dir ? ProgramName(entry.pw_dir) : "";
  account.shell = entry.pw_shell ? entry.pw_shell : "";

  std::vector<gid_t> groups(64);
  int count = static_cast<int>(groups.size());
  while (getgrouplist(entry.pw_name, entry.pw_gid, groups.data(), &count) < 0) {
    groups.resize(static_cast<std::size_t>(count) > groups.size() ? static_cast<std::size_t>(count)
                                                                    : groups.size() * 2);
    count = static_cast<int>(groups.size());
  }
  account.groups.assign(groups.begin(), groups.begin() + count);
  return true;
}

}  // namespace

bool CanStartAsOtherUser() { return geteuid() == 0; }

std::string OtherAccountTemporaryFolder(const std::string& user, const std::string&) {
  static std::mutex guard;
  static std::map<std::string, std::string> known;
  const std::lock_guard<std::mutex> lock(guard);
  LoginAccount account;
  std::string error;
  const bool found = !user.empty() && LookUpAccount(user, account, error);
  // Known again while the account and its home folder stay the same (a
  // profile written anew changes the folder's time).
  struct stat home {};
  std::string key = user;
  if (found && stat(SystemName(account.home).c_str(), &home) == 0) {
    key += "|" + std::to_string(account.uid) + "|" + std::to_string(home.st_ino) + "|" +
           std::to_string(home.st_mtim.tv_sec) + "." + std::to_string(home.st_mtim.tv_nsec);
  }
  if (const auto cached = known.find(key); cached != known.end()) return cached->second;
  std::string folder = SystemTemporaryFolder();
  // Only root can log in as another account, and only then can an engine
  // run as it. runuser's login goes through the account's PAM session and
  // its login shell, so whatever sets TMPDIR at a login (pam_env,
  // pam_tmpdir, the profile) is seen. What the profile prints comes before
  // the last line.
  if (found && CanStartAsOtherUser()) {
    CommandResult result;
    if (RunCommand({"/usr/sbin/runuser", "-l", account.name, "-c", "printf '\\n%s' \"${TMPDIR-}\""}, 10000,
                   result, error) &&
        result.exitCode == 0) {
      const std::string value = result.output.substr(result.output.rfind('\n') + 1);
      if (!value.empty() && value[0] == '/') folder = ProgramName(value);
    }
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  known[key] = folder;
  return folder;
}

bool LogOnAccount(const std::string& user, const std::string& password, LoginAccount& account,
                  std::string& error) {
  // PAM would ask for a missing user name; there is no one to answer.
  if (user.empty()) {
    error = "no user name";
    return false;
  }
  PamTransaction pam(user, password);
  if (!pam.Started() || !pam.Run(pam_authenticate) || !pam.Run(pam_acct_mgmt)) {
    error = "logon failed for " + user + ": " + pam.ErrorText();
    return false;
  }
  const std::string name = pam.User();
  return LookUpAccount(name.empty() ? user : name, account, error);
}

}  // namespace vornel
