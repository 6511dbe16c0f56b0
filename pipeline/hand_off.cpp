#include "pipeline/hand_off.h"

#include "files/text_files.h"
#include "platform/clock.h"
#include "platform/line_file.h"

namespace vornel {
namespace {

// Each relay's line is in the file's code page on its own: the ANSI code
// page, or UTF-8 behind a byte-order mark for a path the code page cannot
// hold (TextFileBytes). A single line is then the file as any text file of
// the program is written.
std::vector<std::string> NonEmptyLines(const std::string& bytes) {
  std::vector<std::string> lines;
  for (std::string& line : SplitLines(bytes)) {
    if (!line.empty()) lines.push_back(TextInUtf8(line));
  }
  return lines;
}

}  // namespace

bool HandOverPage(const std::string& pagePath, const std::string& handOffFile) {
  const std::string line = TextFileBytes(NormalizeText(pagePath));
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
