#include "platform/shell.h"

namespace vornel {

std::optional<std::string> QuoteArgument(const std::string& text) {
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
