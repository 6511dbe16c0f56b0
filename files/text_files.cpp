#include "files/text_files.h"

#include <string_view>

#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/fs.h"
#include "platform/locked_file.h"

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

std::string NormalizeText(const std::string& text) { return JoinLines(SplitLines(text)); }

std::string Utf16Encoding(const std::string& bytes) {
  if (bytes.starts_with("\xFF\xFE")) return "UTF-16LE";
  if (bytes.starts_with("\xFE\xFF")) return "UTF-16BE";
  if (bytes.size() < 4) return {};
  auto ascii = [](char c) { return c != '\0' && static_cast<unsigned char>(c) < 0x80; };
  if (ascii(bytes[0]) && bytes[1] == '\0' && ascii(bytes[2]) && bytes[3] == '\0') return "UTF-16LE";
  if (bytes[0] == '\0' && ascii(bytes[1]) && bytes[2] == '\0' && ascii(bytes[3])) return "UTF-16BE";
  return {};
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
    if (ReadWholeFile(path, bytes)) return Utf16Encoding(bytes).empty() ? NormalizeText(bytes) : bytes;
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

}  // namespace

bool SaveTextRetry(const std::string& text, const std::string& path) {
  return WriteRetry(TextFileBytes(NormalizeText(text)), path);
}

bool SaveTextOemRetry(const std::string& text, const std::string& path) {
  return WriteRetry(Utf8ToOem(NormalizeText(text)), path);
}

}  // namespace vornel
