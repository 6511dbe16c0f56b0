#include "pipeline/page_acceptance.h"

#include <algorithm>
#include <optional>

#include "files/find_files.h"
#include "pipeline/own_files.h"
#include "platform/file_time.h"
#include "platform/fs.h"
#include "platform/locked_file.h"
#include "platform/logon.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/random.h"

namespace vornel {
namespace {

constexpr const char* kStartMarkPrefix = ".vornel-engine-start-";

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

std::vector<std::string> EnginePageFolders(const Settings& settings) {
  std::vector<std::string> listed;
  SplitList(settings.enginePageFolders, listed);
  if (std::none_of(listed.begin(), listed.end(), [](const std::string& f) { return !f.empty(); })) {
    if (settings.otherAccountUser.empty()) {
      listed = {AccountTemporaryFolder()};
    } else {
      // An engine started with the account's profile writes into the
      // account's own temporary folder; one started without it, into the
      // system's.
      listed = {OtherAccountTemporaryFolder(settings.otherAccountUser, settings.otherAccountDomain),
                SystemTemporaryFolder()};
    }
  }
  std::vector<std::string> folders;
  for (const std::string& folder : listed) {
    const auto real = folder.empty() ? std::nullopt : CanonicalPath(folder);
    if (real && std::find(folders.begin(), folders.end(), *real) == folders.end()) folders.push_back(*real);
  }
  return folders;
}

PageCheck ResolveHandedPage(const std::string& handed, std::string& real) {
  // Only an absolute path names the same file here as where the relay ran.
  if (!IsAbsolutePath(handed) || !DirectoryExists(FolderPart(handed))) return {handed, "не найдена", {}, {}};
  const std::string pagePath = LongDirName(FolderPart(handed)) + FoundFileName(handed);
  if (!FileExists(pagePath)) return {handed, "не найдена", {}, {}};
  // A FIFO or device would block the reader, and is no page.
  if (!IsRegularFile(pagePath)) return {pagePath, "не обычный файл", {}, {}};
  const std::optional<std::string> canonical = CanonicalPath(pagePath);
  if (!canonical) return {pagePath, "не найдена", {}, {}};
  if (IsOwnFile(pagePath) || IsOwnFile(*canonical) || IsEngineStartMark(*canonical)) {
    return {pagePath, "- файл самой программы", {}, {}};
  }
  real = *canonical;
  return {pagePath, {}, {}, {}};
}

PageCheck CheckPageOrigin(const Settings& settings, const std::string& handed) {
  std::string real;
  PageCheck page = ResolveHandedPage(handed, real);
  if (!page.refusal.empty()) return page;
  const std::vector<std::string> folders = EnginePageFolders(settings);
  // The deepest folder that holds the page: its mark is the nearest.
  std::string engineFolder;
  for (const std::string& folder : folders) {
    if (IsInsideFolder(real, folder) && folder.size() > engineFolder.size()) engineFolder = folder;
  }
  if (engineFolder.empty()) {
    std::string from = FolderPart(real);
    while (from.size() > 1 && from.back() == kPathSeparator) from.pop_back();
    return {page.path, "не из папки программы распознавания", from, {}};
  }
  page.engineFolder = engineFolder;
  return page;
}

bool IsEngineStartMark(const std::string& path) { return StartsWith(NamePart(path), kStartMarkPrefix); }

EngineStartMarks::EngineStartMarks(const std::vector<std::string>& folders, std::string batchPath, int slot)
    : folders_(folders), batchPath_(std::move(batchPath)) {
  // A name nobody can make ahead of us in a shared folder; a mark left by
  // a run that was killed is removed by the next start.
  std::string name = kStartMarkPrefix + RandomHex(8);
  if (slot > 1) name += "-" + std::to_string(slot);
  for (const std::string& folder : folders_) {
    std::string mark = folder;
    if (mark.empty() || mark.back() != kPathSeparator) mark += kPathSeparator;
    mark += name;
    marks_.push_back(WriteWholeFile(mark, "") ? mark : std::string());
  }
}

EngineStartMarks::~EngineStartMarks() {
  for (const std::string& mark : marks_) {
    if (!mark.empty()) DeleteFileOnce(mark);
  }
}

std::vector<std::string> EngineStartMarks::Paths() const {
  std::vector<std::string> made;
  for (const std::string& mark : marks_) {
    if (!mark.empty()) made.push_back(mark);
  }
  return made;
}

bool EngineStartMarks::WrittenBefore(const std::string& page, const std::string& engineFolder) const {
  for (std::size_t i = 0; i < folders_.size(); ++i) {
    if (folders_[i] == engineFolder && !marks_[i].empty()) return FileModifiedBefore(page, marks_[i]);
  }
  return FileModifiedBefore(page, batchPath_);
}

}  // namespace vornel
