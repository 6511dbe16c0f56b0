/*
 * Keeps track of which image files have been handled, each by its folder, name and file identity,
 * in a compact open-addressed hash set. A path becomes a Key (upper-cased where file names ignore
 * case) and is split into folder and name. The folder is looked up in a short list of (path,
 * volume) pairs, and its index is hashed together with the name to pick a slot. Slots hold an
 * entry's number, entries point into one string of names, and the three Contains checks differ
 * only in how much of the identity must match.
 */
#include "files/processed_images.h"

#include <algorithm>
#include <functional>

#include "platform/codepage.h"

namespace vornel {
namespace {

// A path as compared: where letter case does not count, upper-cased; else
// the path itself, so that a look-up costs a hash and no copy.
class Key {
 public:
  // The view points into upper_ or into the caller's path, so a Key must not outlive the path it
  // was built from.
  explicit Key(const std::string& path) {
    if (FileNamesIgnoreCase()) {
      upper_ = UpperCase(path);
      text_ = upper_;
    } else {
      text_ = path;
    }
  }
  // The folder part (up to and including the last separator) and the name.
  std::string_view Folder() const { return text_.substr(0, NameAt()); }
  std::string_view Name() const { return text_.substr(NameAt()); }

 private:
  // The position just after the last separator, or 0 when there is none, so a path without a
  // separator is all name with an empty folder.
  std::size_t NameAt() const {
    const std::size_t at = text_.find_last_of(kPathDelimiters);
    return at == std::string_view::npos ? 0 : at + 1;
  }
  std::string upper_;
  std::string_view text_;
};

// The folder index is multiplied before it is mixed in, so the same name in two folders usually
// hashes to different slots.
std::size_t HashOf(std::size_t folder, std::string_view name) {
  return std::hash<std::string_view>{}(name) ^ (folder * 0x9E3779B97F4A7C15ull);
}

}  // namespace

// Linear probing over a power-of-two table: returns the slot holding this folder and name, or else
// the first empty slot where they would go. It needs a non-empty table with a free slot, which Add
// and Reserve provide by keeping the table at most half full.
std::size_t ProcessedImageList::SlotOf(std::size_t folder, std::string_view name) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = HashOf(folder, name) & mask;
  for (;;) {
    const std::uint32_t number = slots_[slot];
    if (number == 0) return slot;
    const Entry& entry = entries_[number - 1];
    if (entry.folder == folder && entry.nameLength == name.size() &&
        std::string_view(names_).substr(entry.nameAt, entry.nameLength) == name) {
      return slot;
    }
    slot = (slot + 1) & mask;
  }
}

const ProcessedImageList::Entry* ProcessedImageList::Find(std::size_t folder, std::string_view name) const {
  if (slots_.empty() || name.empty()) return nullptr;
  const std::uint32_t number = slots_[SlotOf(folder, name)];
  return number == 0 ? nullptr : &entries_[number - 1];
}

// Rebuilds the table at the smallest power of two that is at least 16 and at least slots (Grow(40)
// gives 64), then places each entry again, since slots depend on the mask.
void ProcessedImageList::Grow(std::size_t slots) {
  std::vector<std::uint32_t> old;
  old.swap(slots_);
  std::size_t size = 16;
  while (size < slots) size *= 2;
  slots_.assign(size, 0);
  for (const std::uint32_t number : old) {
    if (number == 0) continue;
    const Entry& entry = entries_[number - 1];
    slots_[SlotOf(entry.folder, std::string_view(names_).substr(entry.nameAt, entry.nameLength))] = number;
  }
}

void ProcessedImageList::Add(const std::string& path, const FileIdentity& identity) {
  const Key key(path);
  const std::string_view folderPath = key.Folder();
  const std::string_view name = key.Name();
  if (name.empty()) return;
  std::size_t folder = 0;
  while (folder < folders_.size() &&
         (folders_[folder].path != folderPath || folders_[folder].volume != identity.volume)) {
    ++folder;
  }
  if (folder == folders_.size()) folders_.push_back({std::string(folderPath), identity.volume});
  // Kept at most half full, so that a look-up finds its slot in a step or two.
  if ((entries_.size() + 1) * 2 > slots_.size()) Grow(slots_.size() * 2);
  const std::size_t slot = SlotOf(folder, name);
  // A path already stored keeps its slot and its name; only its file identity is refreshed.
  if (slots_[slot] != 0) {
    Entry& entry = entries_[slots_[slot] - 1];
    entry.file = identity.file;
    entry.changed = identity.changed;
    return;
  }
  Entry entry;
  entry.nameAt = static_cast<std::uint32_t>(names_.size());
  entry.nameLength = static_cast<std::uint16_t>(name.size());
  entry.folder = static_cast<std::uint16_t>(folder);
  entry.file = identity.file;
  entry.changed = identity.changed;
  names_ += name;
  entries_.push_back(entry);
  // Slots store the entry's number plus one, so that zero can mean an empty slot.
  slots_[slot] = static_cast<std::uint32_t>(entries_.size());
  ++live_;
}

bool ProcessedImageList::Contains(const std::string& path, const FileIdentity& identity) const {
  const Key key(path);
  const std::string_view folderPath = key.Folder();
  const std::string_view name = key.Name();
  for (std::size_t folder = 0; folder < folders_.size(); ++folder) {
    // Add keeps folders unique by path and volume, so the first match decides the answer; the name
    // must be stored with the same file and change.
    if (folders_[folder].path != folderPath || folders_[folder].volume != identity.volume) continue;
    const Entry* entry = Find(folder, name);
    return entry && entry->file == identity.file && entry->changed == identity.changed;
  }
  return false;
}

bool ProcessedImageList::ContainsListed(const std::string& path, std::uint64_t listedIdentity) const {
  const Key key(path);
  const std::string_view folderPath = key.Folder();
  const std::string_view name = key.Name();
  for (std::size_t folder = 0; folder < folders_.size(); ++folder) {
    // The volume is not compared here. Every folder with this path is tried, and an entry counts
    // when the listed part of its stored identity equals the listing's.
    if (folders_[folder].path != folderPath) continue;
    const Entry* entry = Find(folder, name);
    if (entry && ListedPart({folders_[folder].volume, entry->file, entry->changed}) == listedIdentity) return true;
  }
  return false;
}

// Matches on folder path and name alone, on any volume and whatever the file's identity.
bool ProcessedImageList::ContainsName(const std::string& path) const {
  const Key key(path);
  const std::string_view folderPath = key.Folder();
  const std::string_view name = key.Name();
  for (std::size_t folder = 0; folder < folders_.size(); ++folder) {
    if (folders_[folder].path == folderPath && Find(folder, name)) return true;
  }
  return false;
}

void ProcessedImageList::Reserve(std::size_t images, std::size_t nameBytes) {
  entries_.reserve(entries_.size() + images);
  names_.reserve(names_.size() + nameBytes);
  // Grows once for the whole batch, so adding that many new images needs no further rehash.
  if ((entries_.size() + images) * 2 > slots_.size()) Grow((entries_.size() + images) * 2);
}

// Frees every buffer instead of only emptying it.
void ProcessedImageList::Clear() {
  folders_.clear();
  names_.clear();
  names_.shrink_to_fit();
  entries_.clear();
  entries_.shrink_to_fit();
  slots_.clear();
  slots_.shrink_to_fit();
  live_ = 0;
}

std::vector<std::string> ProcessedImageList::Items() const {
  std::vector<std::string> items;
  for (const Entry& entry : entries_) {
    items.push_back(folders_[entry.folder].path + names_.substr(entry.nameAt, entry.nameLength));
  }
  // Sorted byte by byte on the compared form, so where letter case is ignored the paths come back
  // upper-cased.
  std::sort(items.begin(), items.end());
  return items;
}

std::size_t ProcessedImageList::MemoryBytes() const {
  std::size_t bytes = names_.capacity() + entries_.capacity() * sizeof(Entry) +
                      slots_.capacity() * sizeof(std::uint32_t);
  for (const Folder& folder : folders_) bytes += sizeof(Folder) + folder.path.capacity();
  return bytes;
}

}  // namespace vornel
