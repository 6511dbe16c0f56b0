#pragma once
// Every engine run of a run has an identity that its page must prove: a new
// temporary folder of its own inside the run's private folder, and a token
// in its environment that the relay passes on with the page. The run's
// engines are recorded in the working folder while they run, so that the
// next start ends and removes what a run that was killed left behind.

#include <optional>
#include <string>
#include <vector>

#include "process/run_control.h"

namespace vornel {

// Set for the engine's processes (and so for an opener and the relay it
// starts): the engine run's identity, its run's private folder and the
// runner's process id.
inline constexpr const char* kEngineRunVariable = "VORNEL_ENGINE_RUN";
inline constexpr const char* kRunFolderVariable = "VORNEL_RUN_FOLDER";
inline constexpr const char* kRunnerProcessVariable = "VORNEL_RUNNER_PID";

// True when text can be an engine run's token (what a relay was given is
// outside input).
bool IsEngineRunToken(const std::string& text);

// One engine run: its token, and the folder made for it alone (canonical;
// empty where the engine writes into folders of its own and only the token
// can prove its page).
struct EngineRunIdentity {
  std::string token;
  std::string folder;
};

// The run's private folder and the record of its engines.
class EngineRuns {
 public:
  // Ends and removes first what an earlier run recorded in recordFile and
  // did not end (it was killed, or it left an engine running at STOP), then
  // makes this run's folder in the account's temporary folder.
  EngineRuns(std::string recordFile, LogSink& log);
  // Removes the run's folder with all in it unless an engine of it still
  // runs; the record stays only for such an engine. The folders of engine
  // runs whose page was kept stay, in the run's folder, and no later start
  // removes them.
  ~EngineRuns();
  EngineRuns(const EngineRuns&) = delete;
  EngineRuns& operator=(const EngineRuns&) = delete;

  // The run's folder; empty when it could not be made (engines then get
  // no folder of their own and only their token proves their page).
  const std::string& Folder() const { return folder_; }

  // A new identity; withFolder: also a new folder of its own. The line that
  // says why a folder could not be made is logged once a run.
  EngineRunIdentity NewEngineRun(bool withFolder);
  // The environment edits that give the engine its identity.
  std::vector<std::string> EnvironmentOf(const EngineRunIdentity& run) const;

  // The engine of the run started as the session sessionId, with start
  // marks made for it (removed by the next start if this run dies).
  void Started(const EngineRunIdentity& run, int sessionId, const std::vector<std::string>& marks);
  // The image of the run is done. Its folder goes when nothing of its
  // engine runs any more: with everything in it when the page was taken
  // (all of it is that engine's, made for this image), else only when
  // empty. A page that was not taken stays where the log named it, for a
  // later look, with what else the engine left beside it.
  void Done(const EngineRunIdentity& run, bool pageTaken);
  // Ends every engine of the run that still runs.
  void EndAll();

 private:
  struct Engine {
    EngineRunIdentity run;
    int sessionId = 0;
    std::uint64_t stamp = 0;
    std::vector<std::string> marks;
  };
  void Write();

  std::string recordFile_;
  LogSink& log_;
  std::string folder_;
  std::vector<Engine> engines_;
  // The folders of engine runs whose page was not taken and stays.
  std::vector<std::string> kept_;
  bool folderErrorLogged_ = false;
};

}  // namespace vornel
