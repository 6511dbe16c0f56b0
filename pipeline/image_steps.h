#pragma once
// One image's steps, shared by both kinds of pass (one image at a time, and
// several in the engine at once): the engine command and its batch file, the
// checks of a handed page and their refusal lines, where the text goes,
// convert-and-store, the report lines and marking an image handled. Used by
// the passes only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pipeline/engine_runner.h"
#include "pipeline/engine_runs.h"
#include "pipeline/hand_off.h"
#include "pipeline/front_end.h"
#include "pipeline/hot_folder_watch.h"
#include "pipeline/html_to_text.h"
#include "pipeline/page_acceptance.h"
#include "pipeline/run_memory.h"
#include "pipeline/workspace.h"
#include "platform/fs.h"

namespace vornel::pipeline_detail {

// How often the passes' waits look again.
constexpr unsigned kWaitPollMs = 100;

// Limits are milliseconds as a signed 32-bit number, compared with the
// elapsed ticks as whole numbers: a negative limit is below every elapsed time.
bool LimitReached(std::uint32_t elapsedMs, int limitSeconds);

// A name with a line break would split the log line; show control
// characters as \xNN so that the line stays one line and names the file.
std::string Printable(const std::string& path);

// A hand-off left over from an earlier image or run would be taken for the
// next page.
void RemoveStaleHandOff(const Workspace& workspace);

// What a run works with: its front end, its workspace, its engine and the
// identities of its engine runs.
struct Run {
  FrontEnd& frontEnd;
  RunMemory& memory;
  const Workspace& workspace;
  EngineRunner& engine;
  EngineRuns& engineRuns;
};

// True when every engine run can get a folder of its own and an identity
// in its environment: the engine writes into the temporary folder it is
// given (no "EnginePageFolders") as the current user.
bool PagesCanBeProven(const Settings& settings);

// What became of one image's hand-off.
enum class HandOff {
  Converted,  // the page gave text, which is stored
  NoText,     // the page gave no text
  Reported,   // ended with its own error lines; the page is not taken and
              // stays where the engine wrote it
  NotWritten, // the text could not be written: tried again later in a loop run
  NoPage,     // no page came before the wait ended
  Stopped,    // a stop was requested during the wait
};

// What tells a handed page to be an engine run's.
struct PageProof {
  const EngineRunIdentity& own;  // the run that waits for its page
  std::vector<const EngineRunIdentity*> others;  // the other runs in the engine now
  std::string runFolder;  // the run's private folder
  // The marks made in the engine's folders just before it started.
  const EngineStartMarks* marks = nullptr;
};

// Resolves the handed page to its long form and checks that it is this
// engine run's: it lies in the run's own folder, whatever its time; or it
// carries the run's token (or, for an engine without a folder of its own:
// page folders of its own, another account, no token at all) and lies in
// the engine's folders, written after the engine started. A page with the
// token of another run is never taken.
PageCheck JudgeHandedPage(const Settings& settings, const HandedPage& handed, const PageProof& proof);

// True when the refused page cannot be an engine's at all: it came without
// a token from outside every engine folder. It is the user's, opened while
// the program waits.
bool IsUsersPage(const HandedPage& handed, const PageCheck& page);

// The refusal as the log says it. A page from outside the engine's folders
// says once per run and folder how to accept pages from there.
std::string RefusalLine(RunMemory& memory, const PageCheck& page, const std::string& imagePath);

// The image as handed to the engine: the file at its path then, and the
// folder it was taken from. A scan saved over it, or the folder moved away
// and another made under its name, must not get this image's text or be
// deleted for it.
struct HandedImage {
  std::string path;
  FileIdentity file;
  FileIdentity folder;
};

// Whether two paths name the same file: letter case counts only where the
// file system tells it apart.
bool SameName(const std::string& a, const std::string& b);

// Turns the page into text and stores it beside the image (and beside the
// archived page), then removes the image if asked and the engine's files.
// The image is removed only once its text file is read back whole. A
// conversion still going when the deadline passes ends with a line naming
// the image, which stays, as does the page.
HandOff ConvertAndStore(FrontEnd& frontEnd, RunMemory& memory, const HandedImage& image, const std::string& pagePath,
                        const std::string& hotFolder, const std::vector<std::string>& othersInFlight,
                        const std::optional<ConversionDeadline>& deadline = std::nullopt);

// How long the hand-off is awaited once the engine's batch and everything it
// started have ended: a page handed by an opener outside the engine (a
// desktop's) may still come.
constexpr std::uint32_t kEndedEngineGraceMs = 5000;

// How a wait for the page ended without one.
struct HandOffResult {
  HandOff end = HandOff::NoPage;
  std::uint32_t waitedMs = 0;
};

// The engine command for the image, written into its batch file; empty,
// with the line that says why, when the engine may not run for it.
std::optional<std::string> PrepareEngine(FrontEnd& frontEnd, const std::string& imagePath,
                                         const std::string& batchPath);

// The line of an engine run that did not end by itself (it could not start,
// or ran past its limit and was ended); false when it did.
bool ReportEngineNotFinished(FrontEnd& frontEnd, const EngineOutcome& engine, const std::string& batchPath,
                             const std::string& imagePath, int limitSeconds);

// The line of an image whose hand-off gave no text.
void ReportHandOff(FrontEnd& frontEnd, const HandOffResult& result, const EngineOutcome& engine,
                   const std::string& command, const std::string& imagePath);

// A stop during the image's wait: when the stop ends the program, its
// engine is ended and the image kept, with a line that says so; after STOP
// the engine runs on (its page can only ever prove itself to be its own
// run's).
void ReportStopped(FrontEnd& frontEnd, EngineRun& engine, const std::string& imagePath);

// The image's last line; it counts as handled for this run. One whose text
// could not be written is tried again after a wait instead (5 s, doubled at
// each failure up to 5 min), and its lines are not repeated.
void MarkHandled(FrontEnd& frontEnd, RunMemory& memory, const HandedImage& image, HandOff end = HandOff::Converted);

// True while an image whose text could not be written waits for its next try.
bool WaitsForRetry(const RunMemory& memory, const std::string& imagePath);

// How long an image found without a known writer must keep its size and
// time before it is taken.
unsigned SettleMs(FrontEnd& frontEnd);

// What an image of a pass's list is when its turn comes.
enum class Turn {
  Take,      // whole and not handled yet: image.file is the file there now
  NotWhole,  // still being written, settling, or waiting to try its text
             // again: for a later pass
  Skip,      // handled already, or gone
};
// Checked again at its turn: the image may have been handled already, been
// written to while the images before it were handled, or gone.
Turn TurnOf(FrontEnd& frontEnd, const RunMemory& memory, HotFolderWatch& watch, HandedImage& image);

}  // namespace vornel::pipeline_detail
