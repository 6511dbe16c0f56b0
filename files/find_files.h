#pragma once
// Image discovery and path resolution.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/path_parts.h"

namespace vornel {

// The only extension list the program uses, in this order.
inline constexpr const char* kImageExtensions = ".jpg;.tif;.png;.bmp;";

// Empties target, then adds the items of a ";"-separated list in order.
void SplitList(const std::string& list, std::vector<std::string>& target);
// Appends every plain file (not hidden, not "system", not a folder) whose
// name starts with the prefix's name part and whose extension equals
// extension (compared upper-cased) to list, as folder part + name.
void FindFilesByExt(const std::string& prefix, const std::string& extension,
                    std::vector<std::string>& list);
// One full path per line, each followed by CR LF, grouped by extension in
// list order; empty when nothing matched.
std::string FindImages(const std::string& prefix, const std::string& extensions);
// Same as FindImages, as a list. Each name is looked at once, whatever the
// number of extensions.
// keep, when given, is asked about each path first, with the part of the
// file's identity the listing gave (DirEntry::listedIdentity); a path it
// refuses is left out without being copied.
using KeepListed = std::function<bool(const std::string& path, std::uint64_t listedIdentity)>;
std::vector<std::string> FindImageList(const std::string& prefix, const std::string& extensions,
                                       const KeepListed& keep = {});
// Whether a file name has one of kImageExtensions (compared upper-cased).
bool IsImageName(const std::string& name);
// Long form of a folder path; raises RaisedError "System Error.  Code: N."
// with the system's text when the folder cannot be resolved.
std::string LongDirName(const std::string& folder);
// Name (without folder) of the directory entry that matches path; empty if none.
std::string FoundFileName(const std::string& path);

}  // namespace vornel
