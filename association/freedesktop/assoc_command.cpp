#include <optional>
#include <vector>

#include "association/batch_lines.h"
#include "association/freedesktop/desktop_entry.h"
#include "association/freedesktop/file_type_commands.h"
#include "association/freedesktop/mailcap_entry.h"
#include "association/freedesktop/mime_apps.h"
#include "association/freedesktop/user_text_file.h"
#include "text/ascii.h"
#include "platform/run_command.h"
#include "platform/user_config.h"

namespace vornel {
namespace {

constexpr const char* kDesktopSuffix = ".desktop";
constexpr unsigned kQueryLimitMs = 10000;

CommandReply Failure(const std::string& message) { return {1, "", message + "\n"}; }

// The MIME type of an extension this command knows.
std::optional<std::string> MimeTypeOf(const std::string& extension) {
  const std::string lower = ToLowerAscii(extension);
  if (lower == ".htm" || lower == ".html") return "text/html";
  return std::nullopt;
}

std::string WithoutDesktopSuffix(const std::string& desktopId) {
  const std::string suffix = kDesktopSuffix;
  if (desktopId.size() > suffix.size() &&
      desktopId.compare(desktopId.size() - suffix.size(), suffix.size(), suffix) == 0)
    return desktopId.substr(0, desktopId.size() - suffix.size());
  return desktopId;
}

// The file type in force for mimeType. A user default that names a type made
// by FTYPE is taken as it stands: xdg-mime passes over a desktop entry whose
// program path is quoted, though the desktop's openers take it. Otherwise
// xdg-mime's answer, which covers the system's defaults too.
std::optional<std::string> CurrentFileType(const std::string& mimeType) {
  std::string list;
  std::string error;
  if (ReadUserMimeApps(list, error)) {
    if (const auto desktopId = DefaultApplication(list, mimeType)) {
      const std::string fileType = WithoutDesktopSuffix(*desktopId);
      std::string text;
      if (IsValidFileTypeName(fileType) && ReadUserTextFile(DesktopEntryPath(fileType), text, error) &&
          IsFtypeDesktopEntry(text, fileType))
        return fileType;
    }
  }
  CommandResult result;
  if (!RunCommand({"xdg-mime", "query", "default", mimeType}, kQueryLimitMs, result, error) ||
      result.exitCode != 0)
    return std::nullopt;
  std::string answer = result.output.substr(0, result.output.find('\n'));
  while (!answer.empty() && (answer.back() == ' ' || answer.back() == '\r')) answer.pop_back();
  if (answer.empty()) return std::nullopt;
  return WithoutDesktopSuffix(answer);
}

CommandReply ShowAssociation(const std::string& extension, bool quietWhenMissing) {
  const auto mimeType = MimeTypeOf(extension);
  const auto fileType = mimeType ? CurrentFileType(*mimeType) : std::nullopt;
  if (!fileType) {
    if (quietWhenMissing) return {};
    return Failure("File association not found for extension " + extension);
  }
  return {0, extension + "=" + *fileType + "\n", ""};
}

CommandReply ChangeAssociation(const std::string& extension, const std::string& fileType) {
  const auto mimeType = MimeTypeOf(extension);
  if (!mimeType) return Failure("File association cannot be changed for extension " + extension);
  // The system's own type, or none, hands the extension back to the system.
  const bool systemType = fileType.empty() || fileType == kSystemHtmFileType;
  if (!systemType && !IsValidFileTypeName(fileType)) return Failure("Invalid file type name: " + fileType);
  std::string error;
  if (!ChangeUserDefaultApplication(*mimeType, systemType ? "" : fileType + kDesktopSuffix, error))
    return Failure(error);
  if (!FollowFileTypeInUserMailcap(*mimeType, systemType ? "" : fileType, error)) return Failure(error);
  return {0, extension + "=" + fileType + "\n", ""};
}

}  // namespace

CommandReply AssocCommand(const std::vector<std::string>& arguments) {
  // xdg-mime, started below, finds the user's defaults through HOME too.
  if (!ExportAccountHome()) return Failure(kNoHomeFolder);
  if (arguments.empty()) return ShowAssociation(".htm", true);
  if (arguments.size() > 1) return Failure("Usage: ASSOC [.ext[=[fileType]]]");
  const std::string& argument = arguments[0];
  const auto eq = argument.find('=');
  if (eq == std::string::npos) return ShowAssociation(argument, false);
  return ChangeAssociation(argument.substr(0, eq), argument.substr(eq + 1));
}

}  // namespace vornel
