#pragma once
// Retrying file operations and text helpers. Texts are 8-bit ANSI strings.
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

// The file's text in the ANSI code page: a UTF-8 or UTF-16 text (told by its
// byte-order mark, or by Utf16Encoding) is converted and loses its mark;
// anything else is taken as it is.
std::string TextInAnsi(const std::string& bytes);

std::string ToOem(const std::string& text);
std::string ReplaceAll(const std::string& source, const std::string& pattern,
                       const std::string& replacement);

bool DeleteFileRetry(const std::string& path);
// The file's text, normalized. A text in UTF-16 is returned as it was read:
// its NULs belong to its characters, and the HTML converter reads it whole.
std::string LoadTextRetry(const std::string& path);
bool SaveTextRetry(const std::string& text, const std::string& path);
bool SaveTextOemRetry(const std::string& text, const std::string& path);

}  // namespace vornel
