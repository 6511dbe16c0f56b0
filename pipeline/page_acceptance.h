#pragma once
// Which handed page can be the engine's result: where it lies, and for an
// engine without a folder of its own, whether it was written after the
// engine started.

#include <string>
#include <vector>

#include "settings/settings.h"

namespace vornel {

// The folders where the engine may write its pages, canonical: those set in
// "ops.txt" ("EnginePageFolders"), else the temporary folder of the account
// it runs under (for another account: that account's own and the system's).
std::vector<std::string> EnginePageFolders(const Settings& settings);

// A handed page resolved to its long form, and why it cannot be taken.
struct PageCheck {
  std::string path;
  std::string refusal;  // empty: the page may be the engine's
  // Set when the page was refused for lying outside the engine's folders:
  // the folder it came from, which "EnginePageFolders" could name.
  std::string outsideFolder;
  // The engine's folder that holds the page, canonical; set when accepted.
  std::string engineFolder;
};

// What is asked of every handed page: an absolute path to a regular file
// that is none of the program's own files. On success path is its long form
// and real its canonical form.
PageCheck ResolveHandedPage(const std::string& handed, std::string& real);

// The same, and the page lies in one of the engine's folders.
PageCheck CheckPageOrigin(const Settings& settings, const std::string& handed);

// Files made in each of the engine's folders just before the engine starts.
// A page is judged older than the run by the time of the mark in its own
// folder, so both times come from one file system's clock. A folder where no
// mark can be made falls back to the batch file's time. The marks are
// removed when the object goes. Each engine slot has marks of its own.
class EngineStartMarks {
 public:
  EngineStartMarks(const std::vector<std::string>& folders, std::string batchPath, int slot = 1);
  ~EngineStartMarks();
  EngineStartMarks(const EngineStartMarks&) = delete;
  EngineStartMarks& operator=(const EngineStartMarks&) = delete;

  // The marks made, for an engine that stands in for the real one and keeps
  // a clock of its own.
  std::vector<std::string> Paths() const;
  // True when the page (canonical, in engineFolder) was written before the
  // engine started.
  bool WrittenBefore(const std::string& page, const std::string& engineFolder) const;

 private:
  std::vector<std::string> folders_;
  std::vector<std::string> marks_;  // the mark of folders_[i], or empty
  std::string batchPath_;
};

// True when the name is that of an engine start mark.
bool IsEngineStartMark(const std::string& path);

}  // namespace vornel
