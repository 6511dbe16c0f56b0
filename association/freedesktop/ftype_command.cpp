#include <algorithm>
#include <vector>

#include "association/batch_lines.h"
#include "association/freedesktop/desktop_entry.h"
#include "association/freedesktop/file_type_commands.h"
#include "association/freedesktop/mailcap_entry.h"
#include "association/freedesktop/user_text_file.h"
#include "platform/fs.h"
#include "platform/locked_file.h"
#include "platform/paths.h"
#include "platform/user_config.h"

namespace vornel {
namespace {

// The MIME type whose headless opening follows the file types (see ASSOC).
constexpr const char* kHtmlMimeType = "text/html";

CommandReply Failure(const std::string& message) { return {1, "", message + "\n"}; }

// "TYPE=COMMAND" with the command's words as the shell would read them.
std::string FileTypeLine(const std::string& fileType, const std::vector<ExecArgument>& arguments) {
  std::string line = fileType + "=";
  bool first = true;
  for (const auto& word : CommandFromExecArguments(arguments)) {
    if (!first) line += ' ';
    first = false;
    line += word == "%1" ? word : ShellWord(word).value_or(word);
  }
  return line + "\n";
}

// A program whose path an opener without a desktop cannot read (blanks,
// quotes, "%") is run through a link with a plain path; a link no longer
// needed goes. Where even the link's path is not plain, the quoted path
// stays, which a desktop's own opener reads.
void RunThroughPlainLink(const std::string& fileType, std::vector<ExecArgument>& arguments) {
  const std::string link = PlainLinkPath(fileType);
  const auto hasControl = [](const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
  };
  // A path that cannot stand on a line is refused by the entry as it is.
  if (arguments.empty() || arguments[0].fieldCode != 0 || IsPlainWord(arguments[0].text) ||
      hasControl(arguments[0].text)) {
    RemoveLink(link);
    return;
  }
  if (IsPlainWord(link) && ReplaceLink(arguments[0].text, link)) arguments[0].text = link;
}

// The arguments of the desktop entry FTYPE made for fileType, if any, with
// the program it runs through a plain link shown as the program itself.
std::optional<std::vector<ExecArgument>> OwnFileType(const std::string& fileType) {
  std::string text;
  std::string error;
  if (!ReadUserTextFile(DesktopEntryPath(fileType), text, error) || !IsFtypeDesktopEntry(text, fileType))
    return std::nullopt;
  const auto exec = DesktopEntryValue(text, "Exec");
  auto arguments = exec ? ParseExecValue(*exec) : std::nullopt;
  if (arguments && (*arguments)[0].fieldCode == 0 && (*arguments)[0].text == PlainLinkPath(fileType)) {
    if (const auto target = LinkTarget(PlainLinkPath(fileType))) (*arguments)[0].text = *target;
  }
  return arguments;
}

CommandReply ListFileTypes() {
  CommandReply reply;
  std::vector<DirEntry> entries;
  ListDirectory(XdgDataHome() + "/applications", entries);
  const std::string suffix = ".desktop";
  for (const auto& entry : entries) {
    if (entry.isDirectory || entry.name.size() <= suffix.size() ||
        entry.name.compare(entry.name.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    const std::string fileType = entry.name.substr(0, entry.name.size() - suffix.size());
    if (const auto arguments = OwnFileType(fileType)) reply.output += FileTypeLine(fileType, *arguments);
  }
  return reply;
}

CommandReply ShowFileType(const std::string& fileType) {
  const auto arguments = IsValidFileTypeName(fileType) ? OwnFileType(fileType) : std::nullopt;
  if (!arguments)
    return Failure("File type '" + fileType + "' not found or no open command associated with it.");
  return {0, FileTypeLine(fileType, *arguments), ""};
}

// An association already in force for this type follows its new command.
CommandReply FollowInMailcap(const std::string& fileType, CommandReply reply) {
  std::string mailcap;
  std::string error;
  if (!ReadUserMailcap(mailcap, error)) return reply;
  if (MarkedEntryFileType(mailcap, kHtmlMimeType) == fileType &&
      !FollowFileTypeInUserMailcap(kHtmlMimeType, fileType, error))
    return Failure(error);
  return reply;
}

CommandReply DeleteFileType(const std::string& fileType) {
  if (!OwnFileType(fileType))
    return Failure("File type '" + fileType + "' not found or no open command associated with it.");
  if (!DeleteFileOnce(DesktopEntryPath(fileType))) return Failure("Cannot delete " + DesktopEntryPath(fileType));
  RemoveLink(PlainLinkPath(fileType));
  return FollowInMailcap(fileType, {});
}

CommandReply WriteFileType(const std::string& fileType, const std::vector<std::string>& words) {
  const auto arguments = ExecArgumentsFromCommand(words);
  auto run = arguments;
  RunThroughPlainLink(fileType, run);
  const auto exec = ExecValue(run);
  if (!exec) return Failure("The open command of " + fileType + " cannot stand in a desktop entry.");
  std::string error;
  if (!WriteUserTextFile(DesktopEntryPath(fileType), DesktopEntryText(fileType, *exec), error))
    return Failure(error);
  return FollowInMailcap(fileType, {0, FileTypeLine(fileType, arguments), ""});
}

}  // namespace

CommandReply FtypeCommand(const std::vector<std::string>& arguments) {
  if (!ExportAccountHome()) return Failure(kNoHomeFolder);
  if (arguments.empty()) return ListFileTypes();
  const std::string& first = arguments[0];
  const auto eq = first.find('=');
  const std::string fileType = first.substr(0, eq);
  if (!IsValidFileTypeName(fileType)) return Failure("Invalid file type name: " + fileType);
  if (eq == std::string::npos) {
    if (arguments.size() > 1) return Failure("Usage: FTYPE TYPE=COMMAND %1");
    return ShowFileType(fileType);
  }
  // The first word of the command stands behind "=", unless the shell
  // split it off.
  std::vector<std::string> words;
  if (eq + 1 < first.size()) words.push_back(first.substr(eq + 1));
  words.insert(words.end(), arguments.begin() + 1, arguments.end());
  if (words.empty()) return DeleteFileType(fileType);
  return WriteFileType(fileType, words);
}

}  // namespace vornel
