#pragma once
// The images a run has handled, kept compact for folders of a million.

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs.h"

namespace vornel {

// The images handled in the current run: which file each path named when
// it was handled. A handled image is that file, not that name: another file
// saved under the name later (or the same file written anew) is a new image.
// Two paths are the same name when they name the same file: where the file
// system tells letter case apart, "a.jpg" and "A.JPG" are two names; where it
// does not, they are one.
//
// Kept compact for folders of a million handled images: the names end to end
// in one string, the folder and volume once for all of its images, and an
// open-addressing table of entry numbers to find them (about 50 bytes an
// image).
class ProcessedImageList {
 public:
  // The change time of a name handled whose file is gone: no file has it.
  static constexpr std::int64_t kNoFile = std::numeric_limits<std::int64_t>::min();
  // The image at path was handled as the file identity; a name handled
  // before now stands for this file.
  void Add(const std::string& path, const FileIdentity& identity);
  // True when path was handled as this very file, unchanged.
  bool Contains(const std::string& path, const FileIdentity& identity) const;
  // True when path was handled as a file with this listed part of its
  // identity (what a folder's listing tells without looking at the file).
  bool ContainsListed(const std::string& path, std::uint64_t listedIdentity) const;
  // True when an image was handled under this name, as whatever file.
  bool ContainsName(const std::string& path) const;
  // Makes room for this many more images with names of this many bytes in
  // all, at once: a list grown image by image would leave the memory of
  // each smaller size behind it.
  void Reserve(std::size_t images, std::size_t nameBytes);
  void Clear();
  // Names handled.
  std::size_t Count() const { return live_; }
  // The paths as compared (upper-cased where letter case does not count),
  // in sorted order.
  std::vector<std::string> Items() const;
  // The bytes the list holds, for the benchmark.
  std::size_t MemoryBytes() const;

 private:
  struct Entry {
    std::uint32_t nameAt = 0;
    std::uint16_t nameLength = 0;
    std::uint16_t folder = 0;
    std::uint64_t file = 0;
    std::int64_t changed = 0;
  };
  struct Folder {
    std::string path;  // as compared, with its trailing separator
    std::uint64_t volume = 0;
  };
  // The entry of the name in that folder; nullptr when absent.
  const Entry* Find(std::size_t folder, std::string_view name) const;
  std::size_t SlotOf(std::size_t folder, std::string_view name) const;
  // Rebuilds the table with at least slots slots.
  void Grow(std::size_t slots);

  std::vector<Folder> folders_;
  std::string names_;
  std::vector<Entry> entries_;
  std::vector<std::uint32_t> slots_;  // entry number + 1; 0: empty
  std::size_t live_ = 0;
};

}  // namespace vornel
