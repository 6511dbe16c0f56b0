#include "files/image_list.h"

#include <algorithm>
#include <limits>

#include "platform/codepage.h"
#include "platform/fs.h"
#include "text/ascii.h"

namespace vornel {
namespace {

// The extension of a name: from its last dot to the end, dot included.
std::string_view ExtensionOf(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string TrimControls(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsBlankOrControl(text[begin])) ++begin;
  while (end > begin && IsBlankOrControl(text[end - 1])) --end;
  return std::string(text.substr(begin, end - begin));
}

// Compares as Windows does, ignoring letter case; plain ASCII (the common
// case) is compared here without a code-page conversion.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (IsAscii(a) && IsAscii(b)) return EqualIgnoringAsciiCase(a, b);
  return UpperCase(std::string(a)) == UpperCase(std::string(b));
}

// Orders two texts as their ASCII upper-case forms order, byte by byte.
int CompareUpperAscii(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const auto x = static_cast<unsigned char>(ToUpperAscii(a[i]));
    const auto y = static_cast<unsigned char>(ToUpperAscii(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// The order within a group: by the upper-case form, then byte by byte, so
// that "a.jpg" and "A.JPG" (two files where letter case counts) both stay.
int CompareNames(std::string_view a, std::string_view b) {
  const int upper = CompareUpperAscii(a, b);
  if (upper != 0) return upper;
  return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
}

}  // namespace

ImageList::ImageList(std::string folder, std::string_view extensions) : folder_(std::move(folder)) {
  while (!extensions.empty()) {
    const std::size_t semicolon = extensions.find(';');
    extensions_.push_back(TrimControls(extensions.substr(0, semicolon)));
    if (semicolon == std::string_view::npos) break;
    extensions.remove_prefix(semicolon + 1);
  }
}

std::size_t ImageList::GroupOf(std::string_view name) const {
  const std::string_view extension = ExtensionOf(name);
  for (std::size_t i = 0; i < extensions_.size(); ++i) {
    if (EqualIgnoringCase(extension, extensions_[i])) return i;
  }
  return npos;
}

std::string_view ImageList::NameOf(const Entry& entry) const {
  return std::string_view(names_).substr(entry.nameAt, entry.nameLength);
}

std::string ImageList::Path(std::size_t at) const {
  std::string path;
  const std::string_view name = Name(at);
  path.reserve(folder_.size() + name.size());
  path += folder_;
  path += name;
  return path;
}

std::string_view ImageList::Name(std::size_t at) const { return NameOf(entries_[at]); }

int ImageList::Compare(const Entry& entry, std::size_t group, std::string_view name) const {
  if (entry.group != group) return entry.group < group ? -1 : 1;
  return CompareNames(NameOf(entry), name);
}

bool ImageList::Before(const Entry& a, const Entry& b) const { return Compare(a, b.group, NameOf(b)) < 0; }

std::size_t ImageList::LowerBound(std::size_t group, std::string_view name) const {
  const auto at = std::partition_point(entries_.begin(), entries_.end(),
                                       [&](const Entry& entry) { return Compare(entry, group, name) < 0; });
  return static_cast<std::size_t>(at - entries_.begin());
}

std::size_t ImageList::Find(std::string_view name) const {
  const std::size_t group = GroupOf(name);
  if (group == npos) return npos;
  const std::size_t at = LowerBound(group, name);
  return at < entries_.size() && Compare(entries_[at], group, name) == 0 ? at : npos;
}

ImageList::Entry ImageList::Store(std::string_view name, std::size_t group) {
  Entry entry;
  entry.nameAt = static_cast<std::uint32_t>(names_.size());
  entry.nameLength = static_cast<std::uint16_t>(name.size());
  entry.group = static_cast<std::uint16_t>(group);
  names_ += name;
  return entry;
}

namespace {

// A name the entries can hold: no file system has names this long, and the
// names of a list stay within what an offset can reach.
bool Storable(std::string_view name, std::size_t stored) {
  return !name.empty() && name.size() <= std::numeric_limits<std::uint16_t>::max() &&
         stored + name.size() <= std::numeric_limits<std::uint32_t>::max();
}

}  // namespace

std::size_t ImageList::Add(std::string_view nameOrPath) {
  const std::size_t separator = nameOrPath.find_last_of(kPathDelimiters);
  const std::string_view name =
      separator == std::string_view::npos ? nameOrPath : nameOrPath.substr(separator + 1);
  const std::size_t group = GroupOf(name);
  if (group == npos || !Storable(name, names_.size())) return npos;
  // A pass adds its images in order: the end is their place, found at once.
  std::size_t at = entries_.size();
  if (!entries_.empty() && Compare(entries_.back(), group, name) >= 0) {
    at = LowerBound(group, name);
    if (Compare(entries_[at], group, name) == 0) return npos;
  }
  entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(at), Store(name, group));
  return at;
}

bool ImageList::AddUnordered(std::string_view name) {
  const std::size_t group = GroupOf(name);
  if (group == npos || !Storable(name, names_.size())) return false;
  entries_.push_back(Store(name, group));
  return true;
}

void ImageList::Order() {
  std::sort(entries_.begin(), entries_.end(), [&](const Entry& a, const Entry& b) { return Before(a, b); });
  entries_.erase(std::unique(entries_.begin(), entries_.end(),
                             [&](const Entry& a, const Entry& b) { return Compare(a, b.group, NameOf(b)) == 0; }),
                 entries_.end());
}

void ImageList::Retain(const std::function<bool(std::size_t at)>& keep) {
  std::size_t kept = 0;
  std::size_t keptNames = 0;
  for (std::size_t at = 0; at < entries_.size(); ++at) {
    if (!keep(at)) continue;
    keptNames += entries_[at].nameLength;
    entries_[kept++] = entries_[at];
  }
  entries_.resize(kept);
  if (entries_.empty()) {
    // A list emptied by a pass gives all of its memory back.
    std::string().swap(names_);
    std::vector<Entry>().swap(entries_);
    return;
  }
  // Names of images gone are copied out once they are most of the string.
  if (keptNames * 2 >= names_.size()) return;
  std::string names;
  names.reserve(keptNames);
  for (Entry& entry : entries_) {
    const std::string_view name = NameOf(entry);
    entry.nameAt = static_cast<std::uint32_t>(names.size());
    names += name;
  }
  names_.swap(names);
  entries_.shrink_to_fit();
}

std::size_t ImageList::MemoryBytes() const {
  return folder_.capacity() + names_.capacity() + entries_.capacity() * sizeof(Entry);
}

}  // namespace vornel
