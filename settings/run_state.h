#pragma once
// The working state of the program beside its settings: what the current run
// has done and what the window shows of it.

#include <string>
#include <unordered_set>
#include <vector>

namespace vornel {

// Image paths handled in the current run, looked up by hash. Two paths
// are the same image when they name the same file: where the file system
// tells letter case apart, "a.jpg" and "A.JPG" are two images; where it does
// not, they are one. A path already present is not added again.
class ProcessedImageList {
 public:
  bool Contains(const std::string& path) const;
  void Add(const std::string& path);
  void Clear() { keys_.clear(); }
  std::size_t Count() const { return keys_.size(); }
  // The paths as compared (upper-cased where letter case does not count),
  // in sorted order.
  std::vector<std::string> Items() const;

 private:
  std::unordered_set<std::string> keys_;
};

// The window caption before "NameForm.txt" prefixes it.
inline constexpr const char* kDesignCaption =
    "Пакетное распознавание (Hot Folder for  ABBYY® FineReader 8.0 Professional Edition :)";

struct RunState {
  bool stopRequested = false;
  ProcessedImageList processedImages;
  // The folders that a refused page's log line told how to accept, in this
  // run: each is told once.
  std::unordered_set<std::string> pageFoldersNamed;
  std::vector<std::string> log;  // the log lines, oldest first
  std::string status;            // the status line
  std::string lastText;          // the text of the last page
  std::string caption = kDesignCaption;
  bool running = false;  // a run is active: the start buttons are disabled
};

}  // namespace vornel
