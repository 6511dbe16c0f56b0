#include "pipeline/image_listing.h"

#include "files/find_files.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/path_parts.h"

namespace vornel {
namespace {

// The hot folder as a listing is given it: a folder typed with a trailing
// separator keeps a doubled one, as on Windows.
std::string ListedFolder(const std::string& folder) { return folder + std::string(1, kPathSeparator); }

}  // namespace

// The images of the folder not handled yet in this run. The listing leaves
// out the images handled earlier in the run, so that a folder of a million
// handled images costs a look-up per name and holds none of them.
ImageList ListImagesToHandle(const ProcessedImageList& processed, const std::string& folder,
                             const HotFolderWatch& watch) {
  // The listing tells a file saved over a handled one (another inode; on
  // Windows another write time). One written anew in place shows only in
  // its news, and is looked at.
  const auto isNew = [&](const std::string& path, std::uint64_t listedIdentity) {
    // An image waiting to try its text again is listed: its turn keeps it
    // waiting until then.
    if (!processed.ContainsListed(path, listedIdentity)) return true;
    if (!watch.HasNewsOf(NamePart(path))) return false;
    FileIdentity identity;
    return IdentityOf(path, identity) && !processed.Contains(path, identity);
  };
  return ListImages(ListedFolder(folder), kImageExtensions, isNew);
}

ImageList NamedImagesToHandle(const ProcessedImageList& processed, const std::string& folder,
                              const HotFolderWatch& watch) {
  ImageList found(ListedFolder(folder));
  for (const std::string& name : watch.NamesWithNews()) {
    // Taken as a listing would take it, under the name the folder gives it.
    DirEntry entry;
    if (!EntryOf(found.Folder(), name, entry) || !IsListedFile(entry)) continue;
    const std::string path = found.Folder() + entry.name;
    FileIdentity identity;
    if (IdentityOf(path, identity) && !processed.Contains(path, identity)) found.Add(entry.name);
  }
  return found;
}

void LookForImages(FrontEnd& frontEnd, const ProcessedImageList& processed, const std::string& folder,
                   HotFolderWatch& watch) {
  switch (watch.Refresh(frontEnd, folder, TickCount())) {
    case HotFolderWatch::Look::kFolder:
      watch.Listed(ListImagesToHandle(processed, folder, watch), TickCount());
      break;
    case HotFolderWatch::Look::kNamedImages:
      watch.LookedAt(NamedImagesToHandle(processed, folder, watch));
      break;
    case HotFolderWatch::Look::kNothing:
      break;
  }
}

}  // namespace vornel
