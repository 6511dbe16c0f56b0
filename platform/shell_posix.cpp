#include "platform/shell.h"

namespace vornel {
namespace {

// Characters that /bin/sh takes literally anywhere in a word.
bool IsPlainShellCharacter(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '_': case '.': case '/': case ',': case ':': case '@': case '+': case '=': case '%': case '-':
      return true;
    default:
      return false;
  }
}

}  // namespace

std::optional<std::string> QuoteArgument(const std::string& text) {
  // Single quotes make every byte literal to /bin/sh; a single quote itself
  // is closed, escaped and reopened. Only what cannot stand on one line is
  // refused: a batch file holds its command on one line.
  std::string quoted = "'";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return std::nullopt;
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  quoted += '\'';
  return quoted;
}

std::optional<std::string> BatchWord(const std::string& text) {
  bool plain = !text.empty();
  for (const char c : text) plain = plain && IsPlainShellCharacter(c);
  if (plain) return text;
  return QuoteArgument(text);
}

std::string BatchFirstArgument() { return "%1"; }

std::string BatchCommandLine(const std::string& batchPath) {
  // Batch files end their lines in CR LF like every text the program writes;
  // /bin/sh would take the CR for part of the last word, so the lines are
  // read without it and run by the interpreter that runs this command line.
  return "eval \"$(tr -d '\\r' < " + QuoteArgument(batchPath).value_or("''") + ")\"";
}

bool IsCommandNotFoundExit(int exitStatus) { return exitStatus == 127; }

}  // namespace vornel
