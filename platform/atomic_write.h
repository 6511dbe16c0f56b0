#pragma once
// Replacing a file so that a failure at any moment leaves either the old
// content or the new one, never a mixture. The new content is written beside
// the file under a short temporary name and renamed over it: no hard links
// are needed (FAT, exFAT, NTFS-3G and NFS have none), a name near the length
// limit still has room, and a reader that holds the old file open keeps
// reading the old content whole.

#include <string>

#include "platform/fs.h"

namespace vornel {

// What a symbolic link in the file's place means.
enum class LinkAtPath {
  // Refused (ELOOP): the program's own files are never written through a
  // link, which could point at any other file of the user's.
  kRefuse,
  // Its target is replaced and the link stays: for the user's own
  // configuration files, which the user may keep elsewhere and link to.
  kReplaceTarget,
};

// Writes bytes to a new file beside path, flushes it to disk and renames it
// over path. An existing file keeps its permission bits; only a regular file
// is replaced. On failure the old file is untouched, the new one is removed,
// and error holds the system's code and text.
bool ReplaceFileAtomically(const std::string& path, const std::string& bytes,
                           SystemErrorInfo& error, LinkAtPath links = LinkAtPath::kRefuse);

// Removes from folder the temporary files of writers that were killed before
// they could (".~vnPID-N.tmp", as ReplaceFileAtomically names them): only
// those last written before now whose process is provably gone: no process
// has that id any more, or the one that has it started after the file was
// last written. Nothing is reported; a file that cannot be removed stays.
void RemoveLeftoverTemporaryFiles(const std::string& folder);

}  // namespace vornel
