#pragma once
// The images of one folder in the order a pass takes them, kept compact for
// folders of a million.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vornel {

// The only extension list the program uses, in this order.
inline constexpr const char* kImageExtensions = ".jpg;.tif;.png;.bmp;";

// Image names of one folder, ordered by extension in the extension list's
// order, and within an extension by name as on a file system that lists
// names alphabetically (ASCII letters upper-cased, then byte by byte), so
// that a batch of scans is taken in sequence. A name is in the list once.
//
// Compact: the folder once, the names end to end in one string and eight
// bytes an image beside it; read one path at a time.
class ImageList {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  ImageList() : ImageList(std::string()) {}
  // folder ends with its separator (as a hot folder is given to a listing);
  // extensions is a ";"-separated list whose items may carry blanks.
  explicit ImageList(std::string folder, std::string_view extensions = kImageExtensions);

  const std::string& Folder() const { return folder_; }
  std::size_t Size() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }
  // The image at a position: its folder and name, or its name alone.
  std::string Path(std::size_t at) const;
  std::string_view Name(std::size_t at) const;
  // The position of the name; npos when it is not in the list.
  std::size_t Find(std::string_view name) const;

  // Adds the name (or the name part of a path in the folder) at its place:
  // its position, or npos when it has none of the extensions or is in the
  // list already.
  std::size_t Add(std::string_view nameOrPath);
  // A listing's names, in any order: a million names are put in order
  // once, not one by one. The list is read only after Order().
  bool AddUnordered(std::string_view name);
  void Order();
  // Keeps the images for which keep(position) is true, in their order;
  // keep is asked once for each position, in increasing order.
  void Retain(const std::function<bool(std::size_t at)>& keep);
  // The position of the name's extension in the extension list; npos when
  // it has none of them.
  std::size_t GroupOf(std::string_view name) const;
  // The bytes of the names, all together.
  std::size_t NameBytes() const { return names_.size(); }
  // The bytes the list holds.
  std::size_t MemoryBytes() const;

 private:
  struct Entry {
    std::uint32_t nameAt = 0;
    std::uint16_t nameLength = 0;
    std::uint16_t group = 0;
  };
  std::string_view NameOf(const Entry& entry) const;
  bool Before(const Entry& a, const Entry& b) const;
  // Orders an entry and a name of a group as Before does.
  int Compare(const Entry& entry, std::size_t group, std::string_view name) const;
  std::size_t LowerBound(std::size_t group, std::string_view name) const;
  Entry Store(std::string_view name, std::size_t group);

  std::string folder_;
  std::vector<std::string> extensions_;
  std::string names_;
  std::vector<Entry> entries_;
};

}  // namespace vornel
