#include "pipeline/engine_runs.h"

#include <algorithm>
#include <cstdlib>

#include "files/text_files.h"
#include "pipeline/page_acceptance.h"
#include "platform/fs.h"
#include "platform/locked_file.h"
#include "platform/path_parts.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/random.h"

namespace vornel {
namespace {

// 128 bits: nobody guesses a folder's name or a run's token.
constexpr std::size_t kTokenBytes = 16;
constexpr const char* kRunFolderPrefix = "vornel-run-";

// A folder of this account's own with a name nobody can guess; empty when
// none could be made.
std::string NewPrivateFolder(const std::string& parent, const std::string& prefix) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const std::string folder = parent + kPathSeparator + prefix + RandomHex(kTokenBytes);
    if (CreateNewFolder(folder)) return CanonicalPath(folder).value_or(std::string());
  }
  return {};
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

// Only what a run of ours made: a folder named as ours in the account's
// temporary folder, or one inside it.
bool IsRunFolder(const std::string& folder) {
  const std::optional<std::string> real = CanonicalPath(folder);
  const std::optional<std::string> temporary = CanonicalPath(AccountTemporaryFolder());
  return real && temporary && FolderPart(*real) == *temporary + kPathSeparator &&
         NamePart(*real).rfind(kRunFolderPrefix, 0) == 0;
}

// The names in a folder, without "." and "..".
std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  ListDirectory(folder, [&](DirEntry& entry) {
    if (entry.name != "." && entry.name != "..") names.push_back(entry.name);
  });
  return names;
}

// True when the folder is there and not empty.
bool HoldsAnything(const std::string& folder) { return !folder.empty() && !NamesIn(folder).empty(); }

bool IsInsideAny(const std::string& path, const std::vector<std::string>& folders) {
  return std::any_of(folders.begin(), folders.end(),
                     [&](const std::string& folder) { return IsInsideFolder(path, folder); });
}

// Removes the run's folder with all in it but the folders of engine runs
// whose page was kept: the log named those pages, so they stay, and the run's
// folder stays around them.
void RemoveRunFolder(const std::string& folder, const std::vector<std::string>& kept) {
  for (const std::string& name : NamesIn(folder)) {
    const std::string path = folder + kPathSeparator + name;
    if (std::find(kept.begin(), kept.end(), CanonicalPath(path).value_or(path)) != kept.end()) continue;
    RemoveFolderTree(path);
  }
  RemoveEmptyFolder(folder);
}

// Ends the engines an earlier run recorded and removes their folders, all
// but those that hold a page the log said was kept.
void EndRecordedRun(const std::string& recordFile, LogSink& log) {
  std::string bytes;
  if (!FileExists(recordFile) || !ReadWholeFile(recordFile, bytes)) return;
  std::vector<std::string> runFolders;
  std::vector<std::string> kept;
  std::vector<std::string> engineFolders;
  int ended = 0;
  for (const std::string& line : SplitLines(bytes)) {
    const std::vector<std::string> fields = Fields(line);
    if (fields.size() == 2 && fields[0] == "folder" && IsRunFolder(fields[1])) {
      runFolders.push_back(fields[1]);
    } else if (fields.size() == 2 && fields[0] == "kept") {
      kept.push_back(fields[1]);
    } else if (fields.size() == 2 && fields[0] == "mark" && IsEngineStartMark(fields[1])) {
      DeleteFileOnce(fields[1]);
    } else if (fields.size() == 4 && fields[0] == "engine") {
      const int sessionId = std::atoi(fields[1].c_str());
      const std::uint64_t stamp = std::strtoull(fields[2].c_str(), nullptr, 10);
      if (EndOrphanedSession(sessionId, stamp) > 0) ++ended;
      if (!fields[3].empty()) engineFolders.push_back(fields[3]);
    }
  }
  // Only what lies inside a run's folder of ours is removed.
  for (const std::string& folder : engineFolders) {
    const bool wasKept = std::find(kept.begin(), kept.end(), folder) != kept.end();
    if (!wasKept && IsInsideAny(folder, runFolders)) RemoveFolderTree(folder);
  }
  for (const std::string& folder : runFolders) RemoveRunFolder(folder, kept);
  if (ended > 0) {
    log.AddLog("Ошибка , прежний запуск оставил программу распознавания работать: завершено процессов: " +
               std::to_string(ended));
  }
  DeleteFileOnce(recordFile);
}

}  // namespace

bool IsEngineRunToken(const std::string& text) {
  return text.size() == 2 * kTokenBytes && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

EngineRuns::EngineRuns(std::string recordFile, LogSink& log) : recordFile_(std::move(recordFile)), log_(log) {
  EndRecordedRun(recordFile_, log_);
  folder_ = NewPrivateFolder(AccountTemporaryFolder(), kRunFolderPrefix);
  Write();
}

EngineRuns::~EngineRuns() {
  std::vector<Engine> running;
  for (Engine& engine : engines_) {
    if (ProcessSessionRunning(engine.sessionId)) {
      running.push_back(engine);
    } else if (!engine.run.folder.empty()) {
      RemoveEmptyFolder(engine.run.folder);
    }
  }
  engines_ = running;
  // Everything in the run's folder is the run's own (what its engines and
  // resident engines made); it goes unless an engine of it still runs, all
  // but the folders of kept pages.
  if (!folder_.empty() && engines_.empty()) RemoveRunFolder(folder_, kept_);
  if (engines_.empty()) {
    DeleteFileOnce(recordFile_);
  } else {
    Write();
  }
}

EngineRunIdentity EngineRuns::NewEngineRun(bool withFolder) {
  EngineRunIdentity run{RandomHex(kTokenBytes), {}};
  if (withFolder && !folder_.empty()) run.folder = NewPrivateFolder(folder_, "engine-");
  if (withFolder && run.folder.empty() && !folderErrorLogged_) {
    folderErrorLogged_ = true;
    log_.AddLog("Ошибка , не могу создать временную папку для программы распознавания в " +
                AccountTemporaryFolder() + ": страница принимается только с меткой своего запуска");
  }
  engines_.push_back({run, 0, 0});
  return run;
}

std::vector<std::string> EngineRuns::EnvironmentOf(const EngineRunIdentity& run) const {
  std::vector<std::string> environment = {std::string(kEngineRunVariable) + "=" + run.token,
                                          std::string(kRunnerProcessVariable) + "=" +
                                              std::to_string(CurrentProcessId())};
  if (!folder_.empty()) environment.push_back(std::string(kRunFolderVariable) + "=" + folder_);
  if (!run.folder.empty()) {
    for (const char* name : {"TMPDIR", "TEMP", "TMP"}) environment.push_back(std::string(name) + "=" + run.folder);
  }
  return environment;
}

void EngineRuns::Started(const EngineRunIdentity& run, int sessionId, const std::vector<std::string>& marks) {
  for (Engine& engine : engines_) {
    if (engine.run.token != run.token) continue;
    engine.sessionId = sessionId;
    engine.marks = marks;
    // A batch that has ended already: what it started began after this
    // process did.
    engine.stamp = ProcessStartStamp(sessionId)
                       .value_or(ProcessStartStamp(CurrentProcessId()).value_or(0));
  }
  Write();
}

void EngineRuns::Done(const EngineRunIdentity& run, bool pageTaken) {
  const auto found = std::find_if(engines_.begin(), engines_.end(),
                                  [&](const Engine& engine) { return engine.run.token == run.token; });
  if (found == engines_.end()) return;
  // A page that was not taken stays where the log named it, also when its
  // engine's session has not quite ended yet.
  if (!pageTaken && HoldsAnything(run.folder)) kept_.push_back(run.folder);
  // An engine left running (at STOP) stays recorded with its folder.
  if (ProcessSessionRunning(found->sessionId)) {
    Write();
    return;
  }
  if (!run.folder.empty()) {
    if (pageTaken) {
      RemoveFolderTree(run.folder);
    } else {
      RemoveEmptyFolder(run.folder);
    }
  }
  engines_.erase(found);
  Write();
}

void EngineRuns::EndAll() {
  for (const Engine& engine : engines_) KillProcessSession(engine.sessionId);
}

void EngineRuns::Write() {
  std::string text;
  if (!folder_.empty()) text += "folder\t" + folder_ + "\n";
  for (const std::string& folder : kept_) text += "kept\t" + folder + "\n";
  for (const Engine& engine : engines_) {
    if (engine.sessionId <= 0) continue;
    text += "engine\t" + std::to_string(engine.sessionId) + "\t" + std::to_string(engine.stamp) + "\t" +
            engine.run.folder + "\n";
    for (const std::string& mark : engine.marks) text += "mark\t" + mark + "\n";
  }
  // Rewritten at every engine's start and end: a record cut short by a
  // crash only loses its last lines, which name nothing that could run.
  WriteWholeFile(recordFile_, text);
}

}  // namespace vornel
