#include "association/batch_lines.h"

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

std::optional<std::string> ShellWord(const std::string& text) {
  bool plain = !text.empty();
  for (const char c : text) plain = plain && IsPlainShellCharacter(c);
  if (plain) return text;
  return QuoteArgument(text);
}

std::optional<std::string> FtypeBatchLine(const std::string& programFolder,
                                          const std::string& executableName) {
  const auto program = ShellWord(programFolder + executableName);
  if (!program) return std::nullopt;
  // The shell hands "%1" to FTYPE unchanged; FTYPE turns it into the place
  // of the opened file.
  return std::string("FTYPE ") + kHtmFileType + "=" + *program + " %1";
}

std::string WindowsFtypeBatchLine(const std::string& programFolder) {
  return std::string("FTYPE ") + kHtmFileType + "=\"" + programFolder + "Vornel.exe\" %%1";
}

std::string SaveAssocBatchLine() { return std::string("ASSOC .htm >") + kAssocOutputFile; }

std::string ApplyAssocBatchLine() { return std::string("ASSOC .htm=") + kHtmFileType; }

std::string ResetAssocBatchLine() { return std::string("ASSOC .htm=") + kSystemHtmFileType; }

std::optional<std::string> RestoreAssocBatchLine(const std::string& savedAssociation) {
  if (savedAssociation.empty()) return std::string("ASSOC ");
  const auto word = ShellWord(savedAssociation);
  if (!word) return std::nullopt;
  return "ASSOC " + *word;
}

bool IsHtmAssociation(const std::string& text) {
  static const std::string prefix = ".htm=";
  return text.size() > prefix.size() && text.compare(0, prefix.size(), prefix) == 0 &&
         text[prefix.size()] != '\r' && text[prefix.size()] != '\n';
}

}  // namespace vornel
