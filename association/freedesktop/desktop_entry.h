#pragma once
// The desktop entry that stands for a file type made by FTYPE: its Exec line,
// written and read by the rules of the freedesktop.org Desktop Entry format.

#include <optional>
#include <string>
#include <vector>

namespace vornel {

// One argument of an Exec line: either a literal text or a field code such as
// 'f' (the opened file).
struct ExecArgument {
  std::string text;
  char fieldCode = 0;
  bool operator==(const ExecArgument&) const = default;
};

// The open command of FTYPE, as the shell handed over its words: the word
// "%1" marks the opened file and becomes the field code %f.
std::vector<ExecArgument> ExecArgumentsFromCommand(const std::vector<std::string>& words);
// The other way round: %f (and %F, %u, %U) become "%1"; other field codes
// are dropped.
std::vector<std::string> CommandFromExecArguments(const std::vector<ExecArgument>& arguments);

// The Exec value as it stands in the file. An argument is quoted only when
// it needs it, so that an unquoted program path stays the first word for
// openers that cannot read quotes. Empty when an argument holds a control
// character (a line break cannot stand in an Exec line) or there is none.
std::optional<std::string> ExecValue(const std::vector<ExecArgument>& arguments);
// Reads an Exec value as it stands in the file; empty when it is malformed.
std::optional<std::vector<ExecArgument>> ParseExecValue(const std::string& value);

// A type name that can name a desktop entry file: letters, digits, "_", "-"
// and "." (not first).
bool IsValidFileTypeName(const std::string& fileType);
// "$XDG_DATA_HOME/applications/<fileType>.desktop".
std::string DesktopEntryPath(const std::string& fileType);

// True when an opener that splits the Exec line at blanks and looks its first
// word up without reading quotes (xdg-open on a display without a desktop
// environment) takes text as it is: letters, digits, "/._+,=@-" and non-ASCII
// bytes only.
bool IsPlainWord(const std::string& text);
// The link with a plain name that the entry of fileType runs in place of a
// program whose path is not plain: "$XDG_DATA_HOME/vornel/<fileType>".
std::string PlainLinkPath(const std::string& fileType);

// The whole entry FTYPE writes. It carries X-Vornel-FileType so that the
// entries FTYPE made can be told from the system's own.
std::string DesktopEntryText(const std::string& fileType, const std::string& execValue);
// The raw value of key in the [Desktop Entry] group; empty when absent.
std::optional<std::string> DesktopEntryValue(const std::string& text, const std::string& key);
// True when text is an entry that FTYPE wrote for fileType.
bool IsFtypeDesktopEntry(const std::string& text, const std::string& fileType);

}  // namespace vornel
