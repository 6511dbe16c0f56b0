#include "files/text_files.h"

#include <string_view>

#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/fs.h"
#include "platform/locked_file.h"
#include "text/utf16.h"

namespace vornel {

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  const std::size_t end = std::min(text.find('\0'), text.size());
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < end) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(text.substr(start, i - start));
      i += (c == '\r' && i + 1 < end && text[i + 1] == '\n') ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < end) lines.push_back(text.substr(start, end - start));
  return lines;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

std::string NormalizeText(const std::string& text) {
  // What JoinLines(SplitLines(text)) gives, made in one pass into a string
  // of its final size: a page of many megabytes is held once more, not once
  // per line and again while the joined text grows.
  const std::size_t end = std::min(text.find('\0'), text.size());
  auto forEachPiece = [&](auto&& takeRun, auto&& takeLineEnd) {
    std::size_t i = 0;
    while (i < end) {
      const std::size_t breakAt = std::min(text.find_first_of("\r\n", i), end);
      if (breakAt > i) takeRun(i, breakAt - i);
      if (breakAt == end) {
        takeLineEnd();  // the last line had no break of its own
        return;
      }
      takeLineEnd();
      i = breakAt + ((text[breakAt] == '\r' && breakAt + 1 < end && text[breakAt + 1] == '\n') ? 2 : 1);
    }
  };
  std::size_t size = 0;
  forEachPiece([&](std::size_t, std::size_t length) { size += length; }, [&] { size += 2; });
  std::string normalized;
  normalized.reserve(size);
  forEachPiece([&](std::size_t from, std::size_t length) { normalized.append(text, from, length); },
               [&] { normalized += "\r\n"; });
  return normalized;
}

namespace {
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
}  // namespace

std::string TextInUtf8(const std::string& bytes) {
  if (bytes.starts_with(kUtf8Mark)) return bytes.substr(kUtf8Mark.size());
  const std::string utf16 = Utf16Encoding(bytes);
  if (utf16.empty()) return AnsiToUtf8(bytes);
  const bool marked = bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
  return ConvertCodePage(bytes.substr(marked ? 2 : 0), utf16, "UTF-8");
}

std::string TextFileBytes(const std::string& utf8) {
  if (FitsAnsi(utf8)) return Utf8ToAnsi(utf8);
  return std::string(kUtf8Mark) + utf8;
}

std::string ReplaceAll(const std::string& source, const std::string& pattern,
                       const std::string& replacement) {
  if (pattern.empty()) return source;
  std::string result;
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = source.find(pattern, from);
    if (at == std::string::npos) break;
    result.append(source, from, at - from);
    result += replacement;
    from = at + pattern.size();
  }
  result.append(source, from, std::string::npos);
  return result;
}

bool DeleteFileRetry(const std::string& path) {
  if (!FileExists(path)) return false;
  for (int attempt = 1; attempt <= kFileAttempts; ++attempt) {
    if (DeleteFileOnce(path)) return true;
    SleepMs(kFileRetryPauseMs);
    Beep();
  }
  return false;
}

std::string LoadTextRetry(const std::string& path) {
  for (int attempt = 1; attempt <= kFileAttempts; ++attempt) {
    std::string bytes;
    if (ReadWholeFile(path, bytes)) return NormalizeText(TextInUtf8(bytes));
    SleepMs(kFileRetryPauseMs);
  }
  return {};
}

std::string LoadPageRetry(const std::string& path) {
  for (int attempt = 1; attempt <= kFileAttempts; ++attempt) {
    std::string bytes;
    if (ReadWholeFile(path, bytes)) return bytes;
    SleepMs(kFileRetryPauseMs);
  }
  return {};
}

namespace {

bool WriteRetry(const std::string& bytes, const std::string& path) {
  for (int attempt = 1; attempt <= kFileAttempts; ++attempt) {
    if (WriteWholeFile(path, bytes)) return true;
    SleepMs(kFileRetryPauseMs);
  }
  return false;
}

std::string SavedTextBytes(const std::string& text) { return TextFileBytes(NormalizeText(text)); }

}  // namespace

bool SaveTextRetry(const std::string& text, const std::string& path) {
  return WriteRetry(SavedTextBytes(text), path);
}

bool HoldsSavedText(const std::string& path, const std::string& text) {
  if (text.find('\0') != std::string::npos) return false;
  std::string bytes;
  return ReadWholeFile(path, bytes) && bytes == SavedTextBytes(text);
}

bool SaveTextOemRetry(const std::string& text, const std::string& path) {
  return WriteRetry(Utf8ToOem(NormalizeText(text)), path);
}

}  // namespace vornel
