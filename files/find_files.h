#pragma once
// Image discovery and path resolution.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "files/image_list.h"
#include "platform/fs.h"
#include "platform/path_parts.h"

namespace vornel {

// Empties target, then adds the items of a ";"-separated list in order.
void SplitList(const std::string& list, std::vector<std::string>& target);
// Appends every plain file (not hidden, not "system", not a folder) whose
// name starts with the prefix's name part and whose extension equals
// extension (compared upper-cased) to list, as folder part + name.
void FindFilesByExt(const std::string& prefix, const std::string& extension,
                    std::vector<std::string>& list);
// One full path per line, each followed by CR LF, grouped by extension in
// list order (and by name within an extension, as ImageList orders them);
// empty when nothing matched.
std::string FindImages(const std::string& prefix, const std::string& extensions);
// The images FindImages names, in a compact list of the prefix's folder.
// Each name is looked at once, whatever the number of extensions.
// keep, when given, is asked about each path first, with the part of the
// file's identity the listing gave (DirEntry::listedIdentity); a path it
// refuses is left out without being kept.
using KeepListed = std::function<bool(const std::string& path, std::uint64_t listedIdentity)>;
ImageList ListImages(const std::string& prefix, const std::string& extensions, const KeepListed& keep = {});
// Same as ListImages, as full paths.
std::vector<std::string> FindImageList(const std::string& prefix, const std::string& extensions,
                                       const KeepListed& keep = {});
// Whether the entry is one a listing takes as a file: a plain file, neither
// a folder nor hidden nor "system".
bool IsListedFile(const DirEntry& entry);
// Whether a file name has one of kImageExtensions (compared upper-cased).
bool IsImageName(const std::string& name);
// Long form of a folder path; raises RaisedError "System Error.  Code: N."
// with the system's text when the folder cannot be resolved.
std::string LongDirName(const std::string& folder);
// Name (without folder) of the directory entry that matches path; empty if none.
std::string FoundFileName(const std::string& path);

}  // namespace vornel
