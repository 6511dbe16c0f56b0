#pragma once
// What the OCR benchmarks share: a throwaway program folder with its own
// home, XDG folders and temporary folder, rendered scans in a hot folder, and
// a way to run a program there as a user's session would, without a display.

#include <string>
#include <vector>

#include "platform/run_command.h"

namespace vornel::bench {

struct ScanSetup {
  std::string tool;      // the benchmark's name, for its messages
  std::string root;      // removed by the destructor
  std::string programs;  // with a trailing separator
  std::string hot;
  std::string tmp;
  ~ScanSetup();
};

// Makes the folders and copies the named programs of this build (or of the
// build whose program folder is given, with its trailing separator) into
// setup.programs; false, with a message, when a program is missing.
bool PrepareScanSetup(ScanSetup& setup, const std::vector<std::string>& programs,
                      const std::string& programFolder = {});

// Page shapes: a short label of five lines, or a half A4 sheet at 300 dpi
// with some twenty-five lines of running text.
enum class PageShape { Label, HalfSheet };

// Renders count pages into the hot folder (English and Russian text in turn;
// PNG, TIFF, JPEG and BMP in turn), named page01.png, page02.tif, ...
bool RenderScans(const ScanSetup& setup, int count, PageShape shape, std::vector<std::string>& images);

// A scan as users have them: the page rendered in ink of one colour on
// paper of another at a resolution, then worn by convert's options.
struct DegradedPage {
  std::string name;  // what the page shows
  std::string paper;
  std::string ink;
  int dpi;
  std::vector<std::string> degrade;  // convert's options applied to the rendered page
};

// The degraded pages (grey, yellowed and speckled paper, low contrast, skew,
// low resolution) that the engine's accuracy tests read and its benchmark
// times.
const std::vector<DegradedPage>& DegradedPages();

// Renders the degraded pages into the hot folder as degraded01.png, ...;
// names gets what each page shows.
bool RenderDegradedScans(const ScanSetup& setup, std::vector<std::string>& images, std::vector<std::string>& names);

// Runs argv in the setup's environment (no display, so the opener uses the
// mailcap of its own home; UTF-8 text) with the extra variables; false, with
// a message, when it cannot run or fails.
bool RunInSetup(const ScanSetup& setup, const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
                CommandResult& result);

// Writes the settings of a run over the hot folder with the out-of-the-box
// engine (the default command), plus extra "key=value" lines.
bool WriteEngineSettings(const ScanSetup& setup, const std::vector<std::string>& extraLines);

// Removes what the engine left in the temporary folder and the hand-off
// files its relay wrote, when the engine ran without the program.
void RemoveEnginePages(const ScanSetup& setup);

}  // namespace vornel::bench
