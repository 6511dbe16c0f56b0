#include "files/find_files.h"


#include "text/ascii.h"
#include "files/raised_error.h"
#include "platform/codepage.h"
#include "platform/fs.h"

namespace vornel {
namespace {

// The extension of a name: from its last dot to the end, dot included.
std::string ExtensionOf(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string TrimControls(const std::string& text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsBlankOrControl(text[begin])) ++begin;
  while (end > begin && IsBlankOrControl(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

bool IsAscii(const std::string& text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Compares as Windows does, ignoring letter case; plain ASCII (the common
// case) is compared here without a code-page conversion.
bool EqualIgnoringCase(const std::string& a, const std::string& b) {
  if (IsAscii(a) && IsAscii(b)) return EqualIgnoringAsciiCase(a, b);
  return UpperCase(a) == UpperCase(b);
}

bool StartsWithIgnoringCase(const std::string& name, const std::string& prefix) {
  if (prefix.empty()) return true;
  if (name.size() < prefix.size()) return false;
  return EqualIgnoringCase(name.substr(0, prefix.size()), prefix);
}

// Visits the plain files of the prefix's folder whose name starts with the
// prefix's name part, in listing order, one at a time.
void ForEachCandidate(const std::string& prefix, const std::function<void(const DirEntry&)>& visit) {
  const std::string folder = FolderPart(prefix);
  const std::string namePrefix = NamePart(prefix);
  ListDirectory(folder.empty() ? std::string(".") : folder, [&](DirEntry& entry) {
    if (!IsListedFile(entry)) return;
    // The system's wildcard search also matches the start of a short 8.3
    // alias (for "page1", the file "page 10.jpg" known as "PAGE10~1.JPG").
    if (!StartsWithIgnoringCase(entry.name, namePrefix) &&
        !(!entry.shortName.empty() && StartsWithIgnoringCase(entry.shortName, namePrefix)))
      return;
    visit(entry);
  });
}

std::vector<std::string> CandidateNames(const std::string& prefix) {
  std::vector<std::string> names;
  ForEachCandidate(prefix, [&](const DirEntry& entry) { names.push_back(entry.name); });
  return names;
}

void AppendByExtension(const std::string& folder, const std::vector<std::string>& names,
                       const std::string& extension, std::vector<std::string>& list) {
  for (const auto& name : names) {
    if (EqualIgnoringCase(ExtensionOf(name), extension)) list.push_back(folder + name);
  }
}

}  // namespace

void SplitList(const std::string& list, std::vector<std::string>& target) {
  target.clear();
  std::string rest = list;
  while (!rest.empty()) {
    const std::size_t semicolon = rest.find(';');
    if (semicolon == std::string::npos) {
      target.push_back(rest);
      break;
    }
    target.push_back(rest.substr(0, semicolon));
    rest.erase(0, semicolon + 1);
  }
}

void FindFilesByExt(const std::string& prefix, const std::string& extension,
                    std::vector<std::string>& list) {
  AppendByExtension(FolderPart(prefix), CandidateNames(prefix), extension, list);
}

bool IsListedFile(const DirEntry& entry) { return !entry.isHidden && !entry.isSystem && !entry.isDirectory; }

ImageList ListImages(const std::string& prefix, const std::string& extensions, const KeepListed& keep) {
  // One listing serves every extension, and each name is matched once: its
  // extension picks its group, and the groups follow the list's order.
  const std::string folder = FolderPart(prefix);
  ImageList found(folder, extensions);
  std::string path = folder;
  ForEachCandidate(prefix, [&](const DirEntry& entry) {
    if (found.GroupOf(entry.name) == ImageList::npos) return;
    path.resize(folder.size());
    path += entry.name;
    if (!keep || keep(path, entry.listedIdentity)) found.AddUnordered(entry.name);
  });
  found.Order();
  return found;
}

std::vector<std::string> FindImageList(const std::string& prefix, const std::string& extensions,
                                       const KeepListed& keep) {
  const ImageList found = ListImages(prefix, extensions, keep);
  std::vector<std::string> paths;
  paths.reserve(found.Size());
  for (std::size_t at = 0; at < found.Size(); ++at) paths.push_back(found.Path(at));
  return paths;
}

bool IsImageName(const std::string& name) {
  static const ImageList images;
  return images.GroupOf(name) != ImageList::npos;
}

std::string FindImages(const std::string& prefix, const std::string& extensions) {
  std::string text;
  for (const auto& path : FindImageList(prefix, extensions)) {
    text += path;
    text += "\r\n";
  }
  return text;
}

std::string LongDirName(const std::string& folder) {
  std::string longPath;
  SystemErrorInfo error;
  if (!LongPathName(folder, longPath, error)) {
    std::string message = "System Error.  Code: " + std::to_string(error.code) + ".\r\n";
    message += error.code == 0 ? std::string("A call to an OS function failed") : error.text;
    throw RaisedError(message);
  }
  return TrimControls(longPath);
}

std::string FoundFileName(const std::string& path) {
  std::string name;
  if (!FirstMatchingEntryName(path, name)) return {};
  return name.substr(0, 259);
}

}  // namespace vornel
