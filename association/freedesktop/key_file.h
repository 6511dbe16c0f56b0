#pragma once
// Reading the freedesktop.org key files that desktop entries and
// mimeapps.list are written in: "[Group]" header lines, "key=value" lines
// (blanks around the key and after "=" do not count), "#" comments and
// blank lines. Lines end in "\n"; a "\r" before it is not part of the line.

#include <string>
#include <string_view>
#include <vector>

namespace vornel {

struct KeyFileLine {
  enum class Kind {
    kOther,  // blank, comment, or a line without "="
    kGroup,  // a header: starts with "["
    kEntry,  // key=value
  };
  Kind kind = Kind::kOther;
  std::string group;  // kGroup: the name between "[" and "]"; empty without "]"
  std::string key;    // kEntry
  std::string value;  // kEntry: up to the end of the line
};

// One line, without its "\n".
KeyFileLine ParseKeyFileLine(std::string_view line);

// Every value of key in the groups named group, in the order of the text.
std::vector<std::string> KeyFileValues(std::string_view text, std::string_view group, std::string_view key);

}  // namespace vornel
