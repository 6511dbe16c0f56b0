#pragma once
// How the pipeline runs the engine for one image: started, then looked at
// without waiting. Abstract so that tests can stand in for the engine
// in-process (a fake that writes and hands over a page), while the window
// and the headless runner start the real one.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pipeline/front_end.h"

namespace vornel {

struct EngineJob {
  std::string imagePath;
  std::string command;    // the engine command for this image
  std::string batchFile;  // the batch file that holds the command
  int limitSeconds = 0;   // how long the engine may run
  // Files made in the engine's folders just before it starts; their times
  // tell a page of this run from an older one.
  std::vector<std::string> startMarks;
  // Environment edits ("NAME=value") for the engine's process: what a run
  // of several images at once tells each engine (see engine_slots.h).
  std::vector<std::string> environment;
};

enum class EngineEnd {
  NotStarted,  // the engine could not be started
  Killed,      // it outlived its limit and was killed
  Finished,    // it ended by itself, or a stop request ended the wait
};

struct EngineOutcome {
  EngineEnd end = EngineEnd::NotStarted;
  std::optional<int> exitStatus;  // set when it ended by itself
  std::string startError;         // why it could not be started, in the system's words
};

// One engine run started without waiting for it, so that several images
// are in the engine at once.
class EngineRun {
 public:
  virtual ~EngineRun() = default;
  // Looks at the run without waiting: empty while the batch runs within its
  // limit and no stop is requested; else how it ended.
  virtual std::optional<EngineOutcome> Poll(FrontEnd& frontEnd) = 0;
  // True while the batch or anything it started still runs.
  virtual bool StillRunning() = 0;
  // Ends whatever the batch left running.
  virtual void EndLeftovers() = 0;
  // The session (on Windows: the process in its job) that holds the batch
  // and what it started; 0 when no process of the system stands for it.
  virtual int SessionId() const { return 0; }
};

class EngineRunner {
 public:
  virtual ~EngineRunner() = default;
  // Starts the job and returns at once; the pass looks at the run in its
  // steps.
  virtual std::unique_ptr<EngineRun> Start(FrontEnd& frontEnd, const EngineJob& job) = 0;
};

// The real engine: the job's batch file run hidden (no terminal, its own
// session) as the current user or the other account of the settings.
class HiddenEngineRunner : public EngineRunner {
 public:
  std::unique_ptr<EngineRun> Start(FrontEnd& frontEnd, const EngineJob& job) override;
};

}  // namespace vornel
