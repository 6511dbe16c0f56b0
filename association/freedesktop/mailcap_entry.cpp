#include "association/freedesktop/mailcap_entry.h"

#include <vector>

#include "association/freedesktop/user_text_file.h"
#include "text/ascii.h"
#include "platform/locked_file.h"
#include "platform/user_config.h"

namespace vornel {
namespace {

constexpr const char* kMarkerField = "x-vornel-filetype";

// run-mailcap reads "\;" and "\%" as literal characters by turning them into
// the bytes 0xFF and 0xFE; a word holding those bytes could not be told apart.
bool IsUnwritable(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F || byte == 0xFE || byte == 0xFF;
}

// One word for the shell, in double quotes, escaped for mailcap. run-mailcap
// drops one backslash of each pair before the shell sees the line and reads
// two single quotes in a row as one, so a single quote is written outside
// the double quotes, after a backslash.
std::optional<std::string> MailcapShellWord(const std::string& text) {
  std::string word = "\"";
  for (const char c : text) {
    if (IsUnwritable(c)) return std::nullopt;
    switch (c) {
      case '$': case '`': case '"': case '\\':
        word += "\\\\";
        word += c;
        break;
      case '\'':
        word += "\"\\\\'\"";
        break;
      case '%':
        word += "\\%";
        break;
      case ';':
        word += "\\;";
        break;
      default:
        word += c;
    }
  }
  return word + "\"";
}

bool IsFileFieldCode(char code) { return code == 'f' || code == 'F' || code == 'u' || code == 'U'; }

// The fields of a mailcap line, split at the semicolons that are not escaped.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields(1);
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) {
      fields.back() += line[i];
      fields.back() += line[++i];
    } else if (line[i] == ';') {
      fields.emplace_back();
    } else {
      fields.back() += line[i];
    }
  }
  for (auto& field : fields) field = std::string(TrimAscii(field, " \t\r"));
  return fields;
}

// The file type a marked entry for mimeType names; empty for other lines.
std::optional<std::string> MarkedFileType(const std::string& line, const std::string& mimeType) {
  const auto fields = Fields(line);
  if (fields.size() < 3 || !EqualIgnoringAsciiCase(fields[0], mimeType)) return std::nullopt;
  const std::string marker = std::string(kMarkerField) + "=";
  for (std::size_t i = 2; i < fields.size(); ++i) {
    if (fields[i].compare(0, marker.size(), marker) == 0) return fields[i].substr(marker.size());
  }
  return std::nullopt;
}

bool IsMarkedEntry(const std::string& line, const std::string& mimeType) {
  return MarkedFileType(line, mimeType).has_value();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace

std::optional<std::string> MailcapViewEntry(const std::string& mimeType, const std::string& fileType,
                                            const std::vector<ExecArgument>& arguments) {
  // f is the file to open. A name that run-mailcap replaced by a temporary
  // link (made by mktemp in $TMPDIR or /tmp) is followed back to the name it
  // stands for.
  std::string command =
      "f=%s\\; case $f in \"${TMPDIR\\%/}\"/tmp.*|/tmp/tmp.*) [ -L \"$f\" ] && f=$(readlink -- \"$f\")\\;\\; esac\\; "
      "exec";
  bool fileGiven = false;
  for (const auto& argument : arguments) {
    if (argument.fieldCode == 0) {
      const auto word = MailcapShellWord(argument.text);
      if (!word) return std::nullopt;
      command += " " + *word;
    } else if (IsFileFieldCode(argument.fieldCode)) {
      command += " \"$f\"";
      fileGiven = true;
    }
  }
  if (arguments.empty() || arguments[0].fieldCode != 0) return std::nullopt;
  if (!fileGiven) command += " \"$f\"";
  return mimeType + "; " + command + "; " + kMarkerField + "=" + fileType;
}

std::string WithoutMarkedEntries(const std::string& mailcapText, const std::string& mimeType) {
  std::string text;
  bool removed = false;
  for (const auto& line : Lines(mailcapText)) {
    if (IsMarkedEntry(line, mimeType)) {
      removed = true;
    } else {
      text += line + "\n";
    }
  }
  return removed ? text : mailcapText;
}

std::string WithMarkedEntryFirst(const std::string& mailcapText, const std::string& mimeType,
                                 const std::string& entry) {
  return entry + "\n" + WithoutMarkedEntries(mailcapText, mimeType);
}

std::optional<std::string> MarkedEntryFileType(const std::string& mailcapText, const std::string& mimeType) {
  for (const auto& line : Lines(mailcapText)) {
    if (auto fileType = MarkedFileType(line, mimeType)) return fileType;
  }
  return std::nullopt;
}

std::string UserMailcapPath() { return AccountHomeFolder() + "/.mailcap"; }

bool ReadUserMailcap(std::string& text, std::string& error) {
  if (AccountHomeFolder().empty()) {
    error = "HOME is not set";
    return false;
  }
  return ReadUserTextFile(UserMailcapPath(), text, error);
}

bool ChangeUserMailcap(const std::string& mimeType, const std::string& entry, std::string& error) {
  const std::string path = UserMailcapPath();
  std::string text;
  if (!ReadUserMailcap(text, error)) return false;
  const std::string changed =
      entry.empty() ? WithoutMarkedEntries(text, mimeType) : WithMarkedEntryFirst(text, mimeType, entry);
  if (changed == text) return true;
  if (changed.find_first_not_of(" \t\r\n") == std::string::npos) {
    if (DeleteFileOnce(path)) return true;
    error = "cannot delete " + path;
    return false;
  }
  return WriteUserTextFile(path, changed, error);
}

bool FollowFileTypeInUserMailcap(const std::string& mimeType, const std::string& fileType,
                                 std::string& error) {
  std::string desktopText;
  if (!fileType.empty() && !ReadUserTextFile(DesktopEntryPath(fileType), desktopText, error)) return false;
  if (fileType.empty() || !IsFtypeDesktopEntry(desktopText, fileType)) return ChangeUserMailcap(mimeType, "", error);
  const auto exec = DesktopEntryValue(desktopText, "Exec");
  const auto arguments = exec ? ParseExecValue(*exec) : std::nullopt;
  const auto entry = arguments ? MailcapViewEntry(mimeType, fileType, *arguments) : std::nullopt;
  if (!entry) {
    ChangeUserMailcap(mimeType, "", error);
    error = "the command of " + fileType + " cannot be written to " + UserMailcapPath();
    return false;
  }
  return ChangeUserMailcap(mimeType, *entry, error);
}

}  // namespace vornel
