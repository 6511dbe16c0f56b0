#pragma once
// The parts of a path string, split at the system's separators (see
// kPathDelimiters). Pure string work: nothing is looked up on disk.

#include <string>

namespace vornel {

// Folder part of a path: up to and including its last separator.
std::string FolderPart(const std::string& path);
// Name part of a path: behind its last separator.
std::string NamePart(const std::string& path);
// The path without the extension of its name (from the last dot of the name).
std::string WithoutExtension(const std::string& path);

}  // namespace vornel
