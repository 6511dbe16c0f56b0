#include "pipeline/image_listing.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "files/find_files.h"
#include "platform/fs.h"
#include "platform/path_parts.h"
#include "platform/paths.h"
#include "text/ascii.h"

namespace vornel {
namespace {

// The name part of a path and the extension of that name (from its last
// dot, dot included; empty without one), as views into the path.
std::string_view NameView(const std::string& path) {
  const std::size_t separator = path.find_last_of(kPathDelimiters);
  return separator == std::string::npos ? std::string_view(path) : std::string_view(path).substr(separator + 1);
}

std::string_view ExtensionView(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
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

}  // namespace

// The images of a pass that this run has not handled yet, in the order of
// the listing: grouped by extension in the list's order, and within a group
// in name order, as on a file system that lists names alphabetically (the
// file system's own order here is arbitrary), so that a batch of scans is
// recognised in sequence. The listing has left out the images handled
// earlier in the run. Sorted in place: a folder of a million new images
// holds its paths once.
std::vector<std::string> ImagesToHandle(std::vector<std::string> listed) {
  auto groupStart = listed.begin();
  while (groupStart != listed.end()) {
    const std::string_view extension = ExtensionView(NameView(*groupStart));
    const auto groupEnd = std::find_if(groupStart, listed.end(), [&](const std::string& path) {
      return CompareUpperAscii(ExtensionView(NameView(path)), extension) != 0;
    });
    std::sort(groupStart, groupEnd, [](const std::string& a, const std::string& b) {
      const int byName = CompareUpperAscii(NameView(a), NameView(b));
      return byName != 0 ? byName < 0 : a < b;
    });
    groupStart = groupEnd;
  }
  return listed;
}

// The images of the folder not handled yet in this run, in the order of
// the listing.
std::vector<std::string> ListImagesToHandle(const ProcessedImageList& processed, const std::string& folder,
                                            const HotFolderWatch& watch) {
  // In a folder of a million handled images, a handled one costs a look-up
  // and no copy: the listing tells a file saved over a handled one (another
  // inode; on Windows another write time). One written anew in place shows
  // only in its news, and is looked at.
  const auto isNew = [&](const std::string& path, std::uint64_t listedIdentity) {
    // An image waiting to try its text again is listed: its turn keeps it
    // waiting until then.
    if (!processed.ContainsListed(path, listedIdentity)) return true;
    if (!watch.HasNewsOf(NamePart(path))) return false;
    FileIdentity identity;
    return IdentityOf(path, identity) && !processed.Contains(path, identity);
  };
  return ImagesToHandle(FindImageList(folder + std::string(1, kPathSeparator), kImageExtensions, isNew));
}

}  // namespace vornel
