#pragma once
// Retrying file operations and text helpers. Texts are UTF-8 (see the text
// model in platform/codepage.h); the program's own files are in the ANSI
// code page on disk, the batch files in the OEM code page.
// A file is written whole or not at all (see WriteWholeFile).
// A text is a sequence of lines: CR LF, a lone CR or a lone LF ends a line and
// a NUL ends the whole text; written or re-joined, every line (the last one
// included) is followed by CR LF. Each file helper makes at most 21 attempts,
// each failed one followed by a 200 ms pause.

#include <string>
#include <vector>

namespace vornel {

inline constexpr int kFileAttempts = 21;
inline constexpr unsigned kFileRetryPauseMs = 200;

std::vector<std::string> SplitLines(const std::string& text);
std::string JoinLines(const std::vector<std::string>& lines);
// SplitLines then JoinLines: the text as it would be written.
std::string NormalizeText(const std::string& text);

// A file's text as UTF-8: a UTF-8 or UTF-16 text (told by its byte-order
// mark, or by Utf16Encoding) loses its mark; anything else is in the ANSI
// code page.
std::string TextInUtf8(const std::string& bytes);
// A text as a file holds it: in the ANSI code page when every character fits
// there (what the readers of these files rely on), else UTF-8 with a
// byte-order mark, so that no character is lost.
std::string TextFileBytes(const std::string& utf8);

// How the texts of pages (NAME.txt) are written: all in the ANSI code page,
// as programs that read them expect, or all in UTF-8 with a byte-order mark.
// One choice for every text, never one per page: a reader must not meet a
// file in another encoding than the one before.
enum class TextEncoding { Ansi, Utf8 };
// "UTF-8" (or "UTF8", any letter case, blanks around it) chooses UTF-8; anything else, the
// ANSI code page.
TextEncoding TextEncodingNamed(const std::string& name);
// A text as written in the encoding, and how many of its characters the
// encoding could not hold and became "?".
struct EncodedText {
  std::string bytes;
  std::size_t replaced = 0;
};
EncodedText EncodeText(const std::string& utf8, TextEncoding encoding);

std::string ReplaceAll(const std::string& source, const std::string& pattern,
                       const std::string& replacement);

bool DeleteFileRetry(const std::string& path);
// The file's text as UTF-8 (TextInUtf8), normalized.
std::string LoadTextRetry(const std::string& path);
// A page as the engine wrote it, for the HTML converter, which finds its
// character set and its line breaks itself: every byte as it was read, since
// no byte of a page (a NUL of UTF-16 or a stray one) may end its text.
std::string LoadPageRetry(const std::string& path);
// Normalized and written as TextFileBytes gives it.
bool SaveTextRetry(const std::string& text, const std::string& path);
// Normalized and written as EncodeText gives it; replaced counts the
// characters that became "?".
bool SavePageTextRetry(const std::string& text, const std::string& path, TextEncoding encoding,
                       std::size_t& replaced);
// Whether the file holds the whole text, byte for byte as SavePageTextRetry
// writes it in that encoding. A text with a NUL never does: the NUL would
// end it.
bool HoldsSavedText(const std::string& path, const std::string& text, TextEncoding encoding);
// Normalized and written in the OEM code page (the batch files).
bool SaveTextOemRetry(const std::string& text, const std::string& path);

}  // namespace vornel
