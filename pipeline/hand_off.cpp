#include "pipeline/hand_off.h"

#include "files/text_files.h"
#include "platform/clock.h"
#include "platform/line_file.h"

namespace vornel {
namespace {

std::vector<std::string> NonEmptyLines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::string& line : SplitLines(text)) {
    if (!line.empty()) lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace

bool HandOverPage(const std::string& pagePath, const std::string& handOffFile) {
  const std::string line = NormalizeText(pagePath);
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
  return {true, false, NonEmptyLines(LoadTextRetry(handOffFile))};
}

}  // namespace vornel
