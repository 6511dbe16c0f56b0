/*
 * Turns FTYPE's command words into a desktop entry's Exec value and back, writes the entry text,
 * and checks the file type names and paths it is stored under. Going out, ExecArgumentsFromCommand
 * marks "%1" as the file field code, ExecValue quotes and escapes each argument, and
 * DesktopEntryText puts the result in an entry with a marker key. Coming back, ParseExecValue
 * undoes both escape layers and CommandFromExecArguments turns file field codes into "%1" again.
 * An entry counts as FTYPE's only when its marker names its own file type.
 */
#include "association/freedesktop/desktop_entry.h"

#include <string_view>

#include "association/freedesktop/key_file.h"
#include "platform/user_config.h"

namespace vornel {
namespace {

// IsFtypeDesktopEntry compares this key's value with the file type, so an entry with no marker, or
// with another type's, is not taken as FTYPE's.
constexpr const char* kMarkerKey = "X-Vornel-FileType";

bool IsControl(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

// Characters that force an Exec argument into double quotes.
bool IsReserved(char c) { return std::string_view(" \t\n\"'\\><~|&;$*?#()`").find(c) != std::string_view::npos; }

// Characters that must be escaped with a backslash inside double quotes.
bool IsEscapedInQuotes(char c) { return c == '"' || c == '`' || c == '$' || c == '\\'; }

bool IsFileFieldCode(char code) { return code == 'f' || code == 'F' || code == 'u' || code == 'U'; }

// The value of a key is a string: backslash, line break, tab and carriage
// return are written as escapes.
std::string EscapeString(const std::string& value) {
  std::string escaped;
  for (const char c : value) {
    if (c == '\\') {
      escaped += "\\\\";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

std::string UnescapeString(const std::string& value) {
  std::string plain;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      plain += value[i];
      continue;
    }
    // A backslash before any other character is kept with it, so "\q" stays "\q". A backslash at
    // the very end is kept alone.
    const char next = value[++i];
    switch (next) {
      case 's': plain += ' '; break;
      case 'n': plain += '\n'; break;
      case 't': plain += '\t'; break;
      case 'r': plain += '\r'; break;
      case '\\': plain += '\\'; break;
      default:
        plain += '\\';
        plain += next;
    }
  }
  return plain;
}

std::string EscapePercent(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    escaped += c;
    // A doubled "%" is read back as a plain percent, not a field code: "50%" is written "50%%".
    if (c == '%') escaped += '%';
  }
  return escaped;
}

std::string UnescapePercent(const std::string& text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    plain += text[i];
    // "%%" becomes one "%". A single "%" stays as it is.
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%') ++i;
  }
  return plain;
}

}  // namespace

std::vector<ExecArgument> ExecArgumentsFromCommand(const std::vector<std::string>& words) {
  std::vector<ExecArgument> arguments;
  for (const auto& word : words) {
    // Only a whole word "%1" becomes the field code; "x%1" stays plain text.
    if (word == "%1") {
      arguments.push_back({"", 'f'});
    } else {
      arguments.push_back({word, 0});
    }
  }
  return arguments;
}

std::vector<std::string> CommandFromExecArguments(const std::vector<ExecArgument>& arguments) {
  std::vector<std::string> words;
  for (const auto& argument : arguments) {
    if (argument.fieldCode == 0) {
      words.push_back(argument.text);
    } else if (IsFileFieldCode(argument.fieldCode)) {
      words.push_back("%1");
    }
  }
  return words;
}

std::optional<std::string> ExecValue(const std::vector<ExecArgument>& arguments) {
  if (arguments.empty()) return std::nullopt;
  std::string value;
  for (const auto& argument : arguments) {
    if (!value.empty()) value += ' ';
    if (argument.fieldCode != 0) {
      value += '%';
      value += argument.fieldCode;
      continue;
    }
    // An empty argument is quoted, so it stays as "" and is not lost between two blanks.
    bool quote = argument.text.empty();
    for (const char c : argument.text) {
      if (IsControl(c)) return std::nullopt;
      quote = quote || IsReserved(c);
    }
    const std::string text = EscapePercent(argument.text);
    if (!quote) {
      value += text;
      continue;
    }
    value += '"';
    for (const char c : text) {
      // For the argument a"b the value gets "a\"b".
      if (IsEscapedInQuotes(c)) value += '\\';
      value += c;
    }
    value += '"';
  }
  // The whole line is escaped once more as a key value, so each backslash added for quoting is
  // doubled in the file. ParseExecValue undoes this layer first.
  return EscapeString(value);
}

std::optional<std::vector<ExecArgument>> ParseExecValue(const std::string& value) {
  const std::string line = UnescapeString(value);
  std::vector<ExecArgument> arguments;
  std::size_t i = 0;
  while (true) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i == line.size()) break;
    if (line[i] == '"') {
      std::string text;
      bool closed = false;
      for (++i; i < line.size(); ++i) {
        if (line[i] == '"') {
          closed = true;
          ++i;
          break;
        }
        // A backslash escapes only the four quoted-string characters. Before any other character
        // it is kept as text.
        if (line[i] == '\\' && i + 1 < line.size() && IsEscapedInQuotes(line[i + 1])) ++i;
        text += line[i];
      }
      // A quote left open makes the whole value unreadable rather than giving some of its
      // arguments.
      if (!closed) return std::nullopt;
      arguments.push_back({UnescapePercent(text), 0});
      continue;
    }
    const auto end = line.find_first_of(" \t", i);
    const std::string word = line.substr(i, end == std::string::npos ? std::string::npos : end - i);
    i = end == std::string::npos ? line.size() : end;
    // A two-character word "%x" is a field code, while "%%" is a literal percent.
    if (word.size() == 2 && word[0] == '%' && word[1] != '%') {
      arguments.push_back({"", word[1]});
    } else {
      arguments.push_back({UnescapePercent(word), 0});
    }
  }
  // A blank Exec gives none, as ExecValue gives none for an empty list.
  if (arguments.empty()) return std::nullopt;
  return arguments;
}

bool IsValidFileTypeName(const std::string& fileType) {
  // A name may have at most 200 ASCII letters, digits, "_", "-" or ".", and it may not start with
  // "." or "-". A name therefore holds no "/" and stays a single file name in the folder.
  if (fileType.empty() || fileType.size() > 200 || fileType[0] == '.' || fileType[0] == '-') return false;
  for (const char c : fileType) {
    const bool letterOrDigit = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!letterOrDigit && c != '_' && c != '-' && c != '.') return false;
  }
  return true;
}

std::string DesktopEntryPath(const std::string& fileType) {
  return XdgDataHome() + "/applications/" + fileType + ".desktop";
}

bool IsPlainWord(const std::string& text) {
  if (text.empty()) return false;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes from 0x80 up count as plain, so UTF-8 letters need no quoting.
    const bool plain = byte >= 0x80 || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                       (c >= '0' && c <= '9') || std::string_view("/._+,=@-").find(c) != std::string_view::npos;
    if (!plain) return false;
  }
  return true;
}

std::string PlainLinkPath(const std::string& fileType) { return XdgDataHome() + "/vornel/" + fileType; }

std::string DesktopEntryText(const std::string& fileType, const std::string& execValue) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=" + fileType + "\n"
         "Exec=" + execValue + "\n"
         "Terminal=false\n"
         "NoDisplay=true\n" +
         std::string(kMarkerKey) + "=" + fileType + "\n";
}

std::optional<std::string> DesktopEntryValue(const std::string& text, const std::string& key) {
  const auto values = KeyFileValues(text, "Desktop Entry", key);
  // When the key appears more than once, the first value counts.
  if (values.empty()) return std::nullopt;
  return values.front();
}

bool IsFtypeDesktopEntry(const std::string& text, const std::string& fileType) {
  const auto marker = DesktopEntryValue(text, kMarkerKey);
  return marker && *marker == fileType;
}

}  // namespace vornel
