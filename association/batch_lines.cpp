/*
 * Builds the one-line batch commands of the association buttons and reads back what ASSOC printed.
 * The two lines that carry a folder or a saved association pass through ShellWord and give no line
 * when it gives none. IsHtmAssociation and the restore line both strip the blanks before "="
 * first, so a padded answer is judged and written like a plain one.
 */
#include "association/batch_lines.h"

#include "platform/shell.h"

namespace vornel {

// Some command interpreters put blanks before the "=" (Wine's prints
// ".htm =htmlfile").
std::string WithoutBlanksBeforeEquals(const std::string& text) {
  const std::size_t equals = text.find('=');
  if (equals == std::string::npos) return text;
  // Only the blanks right before the "=" go: for ".htm =htmlfile" the "=" is at 5, keyEnd stops at
  // 4, and the result is ".htm=htmlfile".
  std::size_t keyEnd = equals;
  while (keyEnd > 0 && text[keyEnd - 1] == ' ') --keyEnd;
  return text.substr(0, keyEnd) + text.substr(equals);
}

std::optional<std::string> ShellWord(const std::string& text) { return BatchWord(text); }

std::optional<std::string> FtypeBatchLine(const std::string& programFolder,
                                          const std::string& executableName) {
  const auto program = ShellWord(programFolder + executableName);
  if (!program) return std::nullopt;
  // FTYPE stores "%1", which becomes the place of the opened file.
  return std::string("FTYPE ") + kHtmFileType + "=" + *program + " " + BatchFirstArgument();
}

std::string WindowsFtypeBatchLine(const std::string& programFolder) {
  return std::string("FTYPE ") + kHtmFileType + "=\"" + programFolder + "Vornel.exe\" %%1";
}

std::string SaveAssocBatchLine() { return std::string("ASSOC .htm >") + kAssocOutputFile; }

std::string ApplyAssocBatchLine() { return std::string("ASSOC .htm=") + kHtmFileType; }

std::string ResetAssocBatchLine() { return std::string("ASSOC .htm=") + kSystemHtmFileType; }

std::optional<std::string> RestoreAssocBatchLine(const std::string& savedAssociation) {
  // An empty saved text skips quoting, so the line lists and changes nothing.
  if (savedAssociation.empty()) return std::string("ASSOC ");
  const auto word = ShellWord(WithoutBlanksBeforeEquals(savedAssociation));
  if (!word) return std::nullopt;
  return "ASSOC " + *word;
}

bool IsHtmAssociation(const std::string& answer) {
  static const std::string prefix = ".htm=";
  const std::string text = WithoutBlanksBeforeEquals(answer);
  // A character must follow ".htm=" and it must not be a line end, so ".htm=\r\n" is refused.
  return text.size() > prefix.size() && text.compare(0, prefix.size(), prefix) == 0 &&
         text[prefix.size()] != '\r' && text[prefix.size()] != '\n';
}

}  // namespace vornel
