#include "pipeline/hand_off.h"

#include "files/text_files.h"
#include "pipeline/engine_runs.h"
#include "platform/clock.h"
#include "platform/line_file.h"

namespace vornel {
namespace {

// Each relay's line is in the file's code page on its own: the ANSI code
// page, or UTF-8 behind a byte-order mark for a path the code page cannot
// hold (TextFileBytes). A single line is then the file as any text file of
// the program is written.
std::vector<HandedPage> NonEmptyLines(const std::string& bytes) {
  std::vector<HandedPage> pages;
  for (std::string& line : SplitLines(bytes)) {
    if (line.empty()) continue;
    const std::size_t bar = line.find('|');
    if (bar != std::string::npos && IsEngineRunToken(line.substr(0, bar))) {
      pages.push_back({TextInUtf8(line.substr(bar + 1)), line.substr(0, bar)});
    } else {
      pages.push_back({TextInUtf8(line), {}});
    }
  }
  return pages;
}

}  // namespace

bool HandOverPage(const std::string& pagePath, const std::string& handOffFile,
                  const std::string& engineRunToken) {
  std::string line = TextFileBytes(NormalizeText(pagePath));
  if (IsEngineRunToken(engineRunToken)) line = engineRunToken + "|" + line;
  for (int attempt = 1; attempt <= kFileAttempts; ++attempt) {
    if (AppendToLineFile(handOffFile, line)) return true;
    if (attempt < kFileAttempts) SleepMs(kFileRetryPauseMs);
  }
  return false;
}

HandedPages TakeHandedPages(const std::string& handOffFile) {
  for (int attempt = 1; attempt <= kFileAttempts; ++attempt) {
    std::string bytes;
    switch (TakeLineFile(handOffFile, bytes)) {
      case TakeResult::Taken:
        return {true, true, NonEmptyLines(bytes)};
      case TakeResult::Missing:
        return {};
      case TakeResult::Failed:
        break;
    }
    if (attempt < kFileAttempts) SleepMs(kFileRetryPauseMs);
  }
  // Held for good, or read-only: what it says is still looked at once.
  return {true, false, NonEmptyLines(LoadPageRetry(handOffFile))};  // its bytes as they are
}

}  // namespace vornel
