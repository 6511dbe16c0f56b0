/*
 * Splits key-file text into lines and sorts each one: ParseKeyFileLine reads a single line as a
 * group header, a key=value entry or something else. KeyFileValues walks the text from "\n" to
 * "\n" and keeps track of whether the last header named the wanted group.
 */
#include "association/freedesktop/key_file.h"

#include "text/ascii.h"

namespace vornel {

KeyFileLine ParseKeyFileLine(std::string_view line) {
  // The "\r" is dropped first so that a header ending in "]\r" still counts as closed.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  KeyFileLine parsed;
  if (!line.empty() && line.front() == '[') {
    parsed.kind = KeyFileLine::Kind::kGroup;
    if (line.back() == ']' && line.size() >= 2) parsed.group = line.substr(1, line.size() - 2);
    return parsed;
  }
  if (line.empty() || line.front() == '#') return parsed;
  const auto equals = line.find('=');
  if (equals == std::string_view::npos) return parsed;
  parsed.kind = KeyFileLine::Kind::kEntry;
  // Only the key is trimmed at both ends. The value loses blanks only in front, so " Exec = a b "
  // gives the key "Exec" and the value "a b ".
  parsed.key = TrimAscii(line.substr(0, equals), " \t");
  const auto valueStart = line.find_first_not_of(" \t", equals + 1);
  if (valueStart != std::string_view::npos) parsed.value = line.substr(valueStart);
  return parsed;
}

std::vector<std::string> KeyFileValues(std::string_view text, std::string_view group, std::string_view key) {
  std::vector<std::string> values;
  bool inGroup = false;
  std::size_t start = 0;
  while (start < text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const KeyFileLine line = ParseKeyFileLine(text.substr(start, end - start));
    start = end + 1;
    if (line.kind == KeyFileLine::Kind::kGroup) {
      inGroup = line.group == group;
    } else if (inGroup && line.kind == KeyFileLine::Kind::kEntry && line.key == key) {
      values.push_back(line.value);
    }
  }
  return values;
}

}  // namespace vornel
