/*
 * Splits path strings at the last character that is in kPathDelimiters, without touching the disk.
 * WithoutExtension builds on FolderPart so a dot in a folder name never counts as an extension.
 */
#include "platform/path_parts.h"

#include "platform/fs.h"

namespace vornel {
namespace {

std::size_t LastSeparator(const std::string& path) { return path.find_last_of(kPathDelimiters); }

}  // namespace

std::string FolderPart(const std::string& path) {
  const std::size_t at = LastSeparator(path);
  // The separator is kept, so FolderPart plus NamePart gives back the whole path.
  return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

std::string NamePart(const std::string& path) {
  const std::size_t at = LastSeparator(path);
  return at == std::string::npos ? path : path.substr(at + 1);
}

std::string WithoutExtension(const std::string& path) {
  const std::size_t nameStart = FolderPart(path).size();
  const std::size_t dot = path.rfind('.');
  // For "a/b.c/d" the name starts at 6 and the last dot is at 3, so the path is kept whole.
  return dot == std::string::npos || dot < nameStart ? path : path.substr(0, dot);
}

}  // namespace vornel
