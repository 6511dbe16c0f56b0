/*
 * Edits the text of mimeapps.list as a list of lines, so that lines it does not touch keep their
 * bytes. RemoveDefaults drops each entry for the MIME type in any [Default Applications] group and
 * notes where a new entry fits. WithDefaultApplication inserts the entry there, and Joined
 * rebuilds the text. ChangeUserDefaultApplication reads the user's file, applies one of the two
 * edits and writes the result only when it differs.
 */
#include "association/freedesktop/mime_apps.h"

#include <vector>

#include "association/freedesktop/key_file.h"
#include "association/freedesktop/user_text_file.h"
#include "platform/user_config.h"

namespace vornel {
namespace {

constexpr const char* kDefaultGroup = "Default Applications";

// The file as lines without their "\n"; the last element is what follows the
// last "\n" (empty for a file that ends with one).
std::vector<std::string> Lines(const std::string& text) {
  // Every "\n" starts a new element, so Joined gives the text back exactly: "a\nb\n" becomes {"a",
  // "b", ""} and an empty text becomes {""}. The result is never empty, which the inserts at the
  // end of the list rely on.
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    const auto end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += '\n';
    text += lines[i];
  }
  return text;
}

std::string WithoutCarriageReturn(const std::string& line) {
  return !line.empty() && line.back() == '\r' ? line.substr(0, line.size() - 1) : line;
}

// The lines with every default for mimeType removed; firstGroupEnd is set
// to the index behind the last non-blank line of the first default group.
std::vector<std::string> RemoveDefaults(const std::vector<std::string>& lines, const std::string& mimeType,
                                        std::optional<std::size_t>* firstGroupEnd,
                                        std::optional<std::size_t>* firstEntry) {
  std::vector<std::string> kept;
  bool inDefault = false;
  // Counting the headers lets only the first default group mark the place where a new entry is
  // added.
  int defaultGroups = 0;
  for (const auto& line : lines) {
    const KeyFileLine parsed = ParseKeyFileLine(line);
    if (parsed.kind == KeyFileLine::Kind::kGroup) {
      inDefault = parsed.group == kDefaultGroup;
      if (inDefault) ++defaultGroups;
    } else if (inDefault && parsed.kind == KeyFileLine::Kind::kEntry && parsed.key == mimeType) {
      // The index in kept is where the dropped line would have stood. {header,
      // "text/html=a.desktop", "x=y"} keeps {header, "x=y"} with index 1, so the new entry takes
      // the old one's place.
      if (firstEntry && !*firstEntry) *firstEntry = kept.size();
      continue;
    }
    kept.push_back(line);
    // This is set after every non-blank line, the header included. A new entry therefore goes
    // below the group's last line but above any blank lines before the next group.
    if (firstGroupEnd && inDefault && defaultGroups == 1 && !WithoutCarriageReturn(line).empty())
      *firstGroupEnd = kept.size();
  }
  return kept;
}

}  // namespace

std::optional<std::string> DefaultApplication(const std::string& listText, const std::string& mimeType) {
  for (const auto& value : KeyFileValues(listText, kDefaultGroup, mimeType)) {
    // A value lists applications separated by ";", so "a.desktop;b.desktop" gives "a.desktop". A
    // value that starts with ";" is skipped in favour of a later line.
    const std::string first = value.substr(0, value.find(';'));
    if (!first.empty()) return first;
  }
  return std::nullopt;
}

std::string WithDefaultApplication(const std::string& listText, const std::string& mimeType,
                                   const std::string& desktopId) {
  const std::string entry = mimeType + "=" + desktopId;
  std::optional<std::size_t> groupEnd;
  std::optional<std::size_t> firstEntry;
  auto lines = RemoveDefaults(Lines(listText), mimeType, &groupEnd, &firstEntry);
  if (firstEntry) {
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*firstEntry), entry);
  } else if (groupEnd) {
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*groupEnd), entry);
  } else {
    // No group yet: it goes at the end after a blank line, as xdg-mime adds
    // it. The last element is what follows the last line break.
    if (!lines.back().empty()) lines.push_back("");
    // Traced: "x=y\n" gives {"x=y", ""}, and inserting before that last element yields
    // "x=y\n\n[Default Applications]\ntext/html=t.desktop\n".
    lines.insert(lines.end() - 1, "");
    lines.insert(lines.end() - 1, "[" + std::string(kDefaultGroup) + "]");
    lines.insert(lines.end() - 1, entry);
  }
  return Joined(lines);
}

std::string WithoutDefaultApplication(const std::string& listText, const std::string& mimeType) {
  return Joined(RemoveDefaults(Lines(listText), mimeType, nullptr, nullptr));
}

std::string UserMimeAppsPath() { return XdgConfigHome() + "/mimeapps.list"; }

bool ReadUserMimeApps(std::string& listText, std::string& error) {
  return ReadUserTextFile(UserMimeAppsPath(), listText, error);
}

bool ChangeUserDefaultApplication(const std::string& mimeType, const std::string& desktopId,
                                  std::string& error) {
  std::string text;
  if (!ReadUserMimeApps(text, error)) return false;
  const std::string changed = desktopId.empty() ? WithoutDefaultApplication(text, mimeType)
                                                : WithDefaultApplication(text, mimeType, desktopId);
  // An unchanged list is not written, so removing a default that is not there does not create the
  // file.
  if (changed == text) return true;
  return WriteUserTextFile(UserMimeAppsPath(), changed, error);
}

}  // namespace vornel
