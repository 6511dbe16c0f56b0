/*
 * Reads, converts and writes the program's text files, retrying the file steps. Loading runs
 * ReadWholeFile, then TextInUtf8, then NormalizeText. Saving runs NormalizeText, then one encoder
 * (TextFileBytes, EncodeText or Utf8ToOem), then WriteRetry. Each retry loop makes kFileAttempts
 * tries with a kFileRetryPauseMs pause after each failure.
 */
#include "files/text_files.h"

#include <algorithm>
#include <string_view>

#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/fs.h"
#include "platform/locked_file.h"
#include "text/ascii.h"
#include "text/utf16.h"

namespace vornel {

// A CR LF counts as one break, and text after the last break is a last line of its own. An empty
// text gives no lines. For example, "a\r\nb\rc" gives "a", "b", "c", and "a\n\n" gives "a", "".
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  // find returns npos when there is no NUL, so min then yields the whole size.
  const std::size_t end = std::min(text.find('\0'), text.size());
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < end) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(text.substr(start, i - start));
      // Two bytes are skipped only when the LF lies before end, so a CR right at the cut is a lone
      // CR.
      i += (c == '\r' && i + 1 < end && text[i + 1] == '\n') ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  // A text that ends with a break adds no empty line here.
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
  // The walk runs twice over the same pieces: first only to sum the size, then to append. Both
  // passes must see identical pieces, or the reserve is wrong. For example, "a\rb" gives "a", CR
  // LF, "b", CR LF, which is 6 bytes.
  auto forEachPiece = [&](auto&& takeRun, auto&& takeLineEnd) {
    std::size_t i = 0;
    while (i < end) {
      const std::size_t breakAt = std::min(text.find_first_of("\r\n", i), end);
      if (breakAt > i) takeRun(i, breakAt - i);
      // A last line without its own break still gets CR LF, as JoinLines gives it.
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
  // Only the mark is removed; the rest is taken as UTF-8 without being checked.
  if (bytes.starts_with(kUtf8Mark)) return bytes.substr(kUtf8Mark.size());
  const std::string utf16 = Utf16Encoding(bytes);
  if (utf16.empty()) return AnsiToUtf8(bytes);
  // A UTF-16 text without a mark is converted whole; with a mark, its two mark bytes are dropped
  // first.
  const bool marked = bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
  return ConvertCodePage(bytes.substr(marked ? 2 : 0), utf16, "UTF-8");
}

std::string TextFileBytes(const std::string& utf8) {
  if (FitsAnsi(utf8)) return Utf8ToAnsi(utf8);
  return std::string(kUtf8Mark) + utf8;
}

namespace {

// The length of the UTF-8 sequence that starts with lead; a stray byte is a
// sequence of its own.
std::size_t SequenceLength(unsigned char lead) {
  // A continuation byte (0x80 to 0xBF) counts as a one-byte sequence, just like ASCII. For
  // example, lead 0xD0 gives 2.
  return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

// How many characters of original came back as something else. Every
// character becomes one character of the code page (itself or "?"), so
// the two texts are walked side by side; what is left of original counts.
std::size_t CharactersChanged(const std::string& original, const std::string& back) {
  auto lengthAt = [](const std::string& text, std::size_t at) {
    // min clips a sequence cut short by the end of the text.
    return std::min(SequenceLength(static_cast<unsigned char>(text[at])), text.size() - at);
  };
  std::size_t changed = 0;
  std::size_t a = 0;
  std::size_t b = 0;
  while (a < original.size()) {
    const std::size_t lengthA = lengthAt(original, a);
    // Once back runs out, each remaining character of original compares against nothing and counts
    // as changed.
    const std::size_t lengthB = b < back.size() ? lengthAt(back, b) : 0;
    if (original.compare(a, lengthA, back, b, lengthB) != 0) ++changed;
    a += lengthA;
    b += lengthB;
  }
  return changed;
}

}  // namespace

TextEncoding TextEncodingNamed(const std::string& name) {
  const std::string_view value = TrimAscii(name);
  return EqualIgnoringAsciiCase(value, "UTF-8") || EqualIgnoringAsciiCase(value, "UTF8") ? TextEncoding::Utf8
                                                                                        : TextEncoding::Ansi;
}

EncodedText EncodeText(const std::string& utf8, TextEncoding encoding) {
  // UTF-8 holds every character, so nothing is counted as replaced.
  if (encoding == TextEncoding::Utf8) return {std::string(kUtf8Mark) + utf8, 0};
  EncodedText encoded{Utf8ToAnsi(utf8), 0};
  // The round trip through ANSI is counted only when FitsAnsi says something does not fit;
  // otherwise replaced stays 0.
  if (!FitsAnsi(utf8)) encoded.replaced = CharactersChanged(utf8, AnsiToUtf8(encoded.bytes));
  return encoded;
}

std::string ReplaceAll(const std::string& source, const std::string& pattern,
                       const std::string& replacement) {
  // An empty pattern returns the source unchanged, since it would match at every position.
  if (pattern.empty()) return source;
  std::string result;
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = source.find(pattern, from);
    if (at == std::string::npos) break;
    result.append(source, from, at - from);
    result += replacement;
    // Searching resumes after the match, so inserted text is never rescanned. For example, "aaa"
    // with pattern "aa" has one replacement.
    from = at + pattern.size();
  }
  result.append(source, from, std::string::npos);
  return result;
}

bool DeleteFileRetry(const std::string& path) {
  // A missing file gives false at once, with no attempts.
  if (!FileExists(path)) return false;
  for (int attempt = 1; attempt <= kFileAttempts; ++attempt) {
    if (DeleteFileOnce(path)) return true;
    SleepMs(kFileRetryPauseMs);
    // Each failed attempt also beeps after its pause.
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
  // When every attempt fails the result is empty, the same as for an empty file.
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

}  // namespace

bool SaveTextRetry(const std::string& text, const std::string& path) {
  return WriteRetry(TextFileBytes(NormalizeText(text)), path);
}

bool HoldsSavedText(const std::string& path, const std::string& text, TextEncoding encoding) {
  // NormalizeText stops at a NUL, so the bytes could match a shorter text; this check prevents
  // that.
  if (text.find('\0') != std::string::npos) return false;
  std::string bytes;
  // The expected bytes are built the same way SavePageTextRetry builds them.
  return ReadWholeFile(path, bytes) && bytes == EncodeText(NormalizeText(text), encoding).bytes;
}

bool SavePageTextRetry(const std::string& text, const std::string& path, TextEncoding encoding,
                       std::size_t& replaced) {
  const EncodedText encoded = EncodeText(NormalizeText(text), encoding);
  replaced = encoded.replaced;
  return WriteRetry(encoded.bytes, path);
}

bool SaveTextOemRetry(const std::string& text, const std::string& path) {
  return WriteRetry(Utf8ToOem(NormalizeText(text)), path);
}

}  // namespace vornel
