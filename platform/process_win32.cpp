#include "platform/process.h"

#include <windows.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>
#include <cwchar>

#include "platform/environment_block_win32.h"
#include "platform/handle_win32.h"
#include "platform/logon_win32.h"
#include "platform/wide_win32.h"

namespace vornel {
namespace {

// The exit code a process gets when it is terminated at its limit.
constexpr UINT kTerminatedExitCode = 4;

// The job of every child we started, by the child's process id: the child and
// everything it starts belong to it, so the whole of it can be ended later,
// also after the ChildProcess is gone (an engine the batch left running).
// The child's own handle is kept too, which keeps its id from being reused.
// Entries whose processes have all ended are dropped at the next start. The
// jobs end their processes when this program ends.
class Sessions {
 public:
  static Sessions& Instance() {
    static Sessions sessions;
    return sessions;
  }

  void Add(int pid, HANDLE process, HANDLE job) {
    const std::lock_guard<std::mutex> lock(guard_);
    for (auto entry = sessions_.begin(); entry != sessions_.end();) {
      if (entry->second.Running() == 0) {
        entry = sessions_.erase(entry);
      } else {
        ++entry;
      }
    }
    Session& session = sessions_[pid];
    session.process.Reset(process);
    session.job.Reset(job);
  }

  // Terminates the session of pid with exit code 4; the number of processes
  // it held.
  // The number of processes the session of pid still holds.
  int RunningIn(int pid) {
    const std::lock_guard<std::mutex> lock(guard_);
    const auto entry = sessions_.find(pid);
    return entry == sessions_.end() ? 0 : entry->second.Running();
  }

  int Terminate(int pid) {
    const std::lock_guard<std::mutex> lock(guard_);
    const auto entry = sessions_.find(pid);
    if (entry == sessions_.end()) return 0;
    const Session& session = entry->second;
    const int count = session.Running();
    if (count == 0) return 0;
    if (session.job.Valid()) TerminateJobObject(session.job.get(), kTerminatedExitCode);
    else if (session.process.Valid()) TerminateProcess(session.process.get(), kTerminatedExitCode);
    return count;
  }

 private:
  struct Session {
    Handle process;
    Handle job;  // invalid when the process could not join one
    int Running() const {
      if (job.Valid()) {
        JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info{};
        if (QueryInformationJobObject(job.get(), JobObjectBasicAccountingInformation, &info,
                                      sizeof info, nullptr))
          return static_cast<int>(info.ActiveProcesses);
      }
      // An invalid handle must not reach the calls: its value names this
      // very process.
      if (!process.Valid()) return 0;
      return WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT ? 1 : 0;
    }
  };

  std::mutex guard_;
  std::map<int, Session> sessions_;
};

// A job whose processes end when its last handle closes: nothing we started
// outlives this program.
HANDLE NewJob() {
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (!job) return nullptr;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
  return job;
}

}  // namespace

struct ChildProcess::Running {
  int pid = 0;
  Handle process;
  bool ended = false;
  std::optional<int> exitStatus;
};

ChildProcess::ChildProcess() = default;
// The process runs on; its session stays in the table until it has ended.
ChildProcess::~ChildProcess() = default;

int ChildProcess::Pid() const { return running_ ? running_->pid : 0; }

std::optional<int> ChildProcess::ExitStatus() const {
  return running_ ? running_->exitStatus : std::nullopt;
}

bool ChildProcess::Launch(const LoginAccount* account, const std::string& commandLine,
                          const std::vector<std::string>& edits, std::string& error) {
  if (running_) {
    error = "a process was already started";
    return false;
  }
  if (!CommandLineCanStart(commandLine, error)) return false;

  // Started suspended, so that it is in its job before it can start anything.
  const DWORD flags = CREATE_SUSPENDED;
  PROCESS_INFORMATION started{};
  if (account) {
    std::wstring wide = Wide(commandLine);
    DWORD code = 0;
    if (!CreateProcessAsAccount(*account, wide, flags, started, code)) {
      // A failure that leaves no error code (Wine's stub) has no reason to
      // give: the text of code 0 would say the call succeeded.
      error = code == ERROR_SUCCESS ? std::string() : SystemErrorText(code);
      return false;
    }
  } else {
    // The child's standard input and output are the null device: what the
    // batch echoes and the engine prints (in the OEM code page) is not ours
    // to show, and must not land among the lines of our own console or pipe.
    // Only that one handle is inherited.
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    Handle nul(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           &inheritable, OPEN_EXISTING, 0, nullptr));
    HANDLE inherited = nul.get();
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<char> storage(size);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
    const bool listed = nul.Valid() && InitializeProcThreadAttributeList(attributes, 1, 0, &size) &&
                        UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, &inherited,
                                                  sizeof inherited, nullptr, nullptr);
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESHOWWINDOW;
    startup.StartupInfo.wShowWindow = SW_HIDE;
    if (listed) {
      startup.StartupInfo.dwFlags |= STARTF_USESTDHANDLES;
      startup.StartupInfo.hStdInput = inherited;
      startup.StartupInfo.hStdOutput = inherited;
      startup.StartupInfo.hStdError = inherited;
      startup.lpAttributeList = attributes;
    }
    std::wstring line = Wide(commandLine);
    // Without edits the child inherits our environment as it is.
    std::wstring block = edits.empty() ? std::wstring() : EnvironmentBlockWith(edits);
    const DWORD blockFlags = edits.empty() ? 0 : CREATE_UNICODE_ENVIRONMENT;
    const DWORD listFlags = listed ? EXTENDED_STARTUPINFO_PRESENT : 0;
    const bool created = CreateProcessW(nullptr, line.data(), nullptr, nullptr, listed ? TRUE : FALSE,
                                        flags | blockFlags | listFlags, edits.empty() ? nullptr : block.data(),
                                        nullptr, &startup.StartupInfo, &started);
    const DWORD code = GetLastError();
    if (listed) DeleteProcThreadAttributeList(attributes);
    if (!created) {
      error = SystemErrorText(code);
      return false;
    }
  }
  Handle process(started.hProcess);
  Handle thread(started.hThread);
  Handle job(NewJob());
  // A process that cannot join a job (one of another account, on an old
  // system) still runs; it is then ended alone at its limit.
  if (job.Valid() && !AssignProcessToJobObject(job.get(), process.get())) job.Reset();
  HANDLE kept = nullptr;
  DuplicateHandle(GetCurrentProcess(), process.get(), GetCurrentProcess(), &kept, 0, FALSE,
                  DUPLICATE_SAME_ACCESS);
  Sessions::Instance().Add(static_cast<int>(started.dwProcessId), kept, job.release());
  ResumeThread(thread.get());
  running_ = std::make_unique<Running>();
  running_->pid = static_cast<int>(started.dwProcessId);
  running_->process.Reset(process.release());
  return true;
}

WaitResult ChildProcess::WaitFor(unsigned milliseconds) {
  if (!running_) return WaitResult::Failed;
  if (running_->ended) return WaitResult::Ended;
  switch (WaitForSingleObject(running_->process.get(), milliseconds)) {
    case WAIT_OBJECT_0: {
      running_->ended = true;
      DWORD code = 0;
      // A process terminated from outside has the code it was given (4 at
      // the limit); a Windows process always has an exit code.
      if (GetExitCodeProcess(running_->process.get(), &code)) running_->exitStatus = static_cast<int>(code);
      return WaitResult::Ended;
    }
    case WAIT_TIMEOUT:
      return WaitResult::TimedOut;
    default:
      return WaitResult::Failed;
  }
}

bool KillProcessById(int pid) {
  if (pid <= 0) return false;
  Handle process(OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid)));
  return process.Valid() && TerminateProcess(process.get(), kTerminatedExitCode);
}

int KillProcessSession(int sessionId) {
  // Only sessions we started: never this program's own.
  return sessionId > 0 ? Sessions::Instance().Terminate(sessionId) : 0;
}

bool ProcessSessionRunning(int sessionId) {
  return sessionId > 0 && Sessions::Instance().RunningIn(sessionId) > 0;
}

int CurrentProcessId() { return static_cast<int>(GetCurrentProcessId()); }

namespace {

std::optional<std::uint64_t> StartStampOf(HANDLE process) {
  FILETIME created{}, exited{}, kernel{}, user{};
  if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return std::nullopt;
  DWORD code = 0;
  if (GetExitCodeProcess(process, &code) && code != STILL_ACTIVE) return std::nullopt;
  return (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

}  // namespace

std::optional<std::uint64_t> ProcessStartStamp(int pid) {
  if (pid <= 0) return std::nullopt;
  Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid)));
  if (!process.Valid()) return std::nullopt;
  return StartStampOf(process.get());
}

int EndOrphanedSession(int sessionId, std::uint64_t leaderStamp) {
  // The engine's job ended its processes when the run that held it ended;
  // what is left is the batch itself if it was never in a job.
  if (sessionId <= 0 || sessionId == CurrentProcessId()) return 0;
  Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE,
                             static_cast<DWORD>(sessionId)));
  if (!process.Valid()) return 0;
  const std::optional<std::uint64_t> stamp = StartStampOf(process.get());
  if (!stamp || *stamp != leaderStamp) return 0;
  return TerminateProcess(process.get(), kTerminatedExitCode) ? 1 : 0;
}

std::optional<std::string> EnvironmentVariable(const std::string& name) {
  const std::wstring wideName = Wide(name);
  const DWORD size = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring value(size, L'\0');
  const DWORD length = GetEnvironmentVariableW(wideName.c_str(), value.data(), size);
  if (length >= size) return std::nullopt;
  value.resize(length);
  return Utf8(value);
}

}  // namespace vornel
