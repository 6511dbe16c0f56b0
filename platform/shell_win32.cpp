#include "platform/shell.h"

#include <windows.h>

#include "platform/codepage.h"
#include "platform/wide_win32.h"

namespace vornel {
namespace {

// The 8.3 form of an existing path, empty when the volume keeps none for it.
std::string ShortPath(const std::string& path) {
  const std::wstring wide = WidePath(path);
  const DWORD size = GetShortPathNameW(wide.c_str(), nullptr, 0);
  if (size == 0) return {};
  std::wstring shortPath(size, L'\0');
  const DWORD length = GetShortPathNameW(wide.c_str(), shortPath.data(), size);
  if (length == 0 || length >= size) return {};
  shortPath.resize(length);
  std::string text = Utf8(shortPath);
  if (text.rfind("\\\\?\\UNC\\", 0) == 0) text = "\\\\" + text.substr(8);
  else if (text.rfind("\\\\?\\", 0) == 0) text = text.substr(4);
  return text;
}

}  // namespace

std::optional<std::string> QuoteArgument(const std::string& argument) {
  // A batch file is in the OEM code page: a path it cannot hold goes in by
  // its 8.3 short name, which every program takes for the same file.
  std::string text = argument;
  if (!FitsOem(text)) {
    text = ShortPath(argument);
    if (text.empty() || !FitsOem(text)) return std::nullopt;
  }
  // Between double quotes cmd.exe takes blanks and its special characters
  // (& | < > ^) literally. A double quote cannot be quoted at all (no file
  // name holds one); in a batch file "%" must be doubled to stay itself.
  std::string quoted = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || c == '"') return std::nullopt;
    quoted += c;
    if (c == '%') quoted += '%';
  }
  quoted += '"';
  return quoted;
}

std::optional<std::string> BatchWord(const std::string& text) {
  // Letters, digits and ". _ = -" mean nothing special to cmd.exe.
  bool plain = !text.empty();
  for (const char c : text) {
    plain = plain && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '.' || c == '_' || c == '=' || c == '-');
  }
  if (plain) return text;
  return QuoteArgument(text);
}

std::string BatchFirstArgument() { return "%%1"; }

std::string BatchCommandLine(const std::string& batchPath) {
  // The system starts a batch file with cmd.exe itself; the quotes keep a
  // program folder with blanks in one piece.
  return "\"" + batchPath + "\"";
}

bool IsCommandNotFoundExit(int exitStatus) { return exitStatus == 9009; }

}  // namespace vornel
