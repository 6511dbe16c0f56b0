#pragma once
// The state of the main window: every setting with its design default and the
// working state of a run. The pipeline, the headless runner and the window all
// read it through the front end at the moment they need a value, so edits made
// during a run take effect at the next read. Members carry the controls' names.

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

// The engine command line the program starts with.
std::string DefaultEngineCommand();
// The window caption before "NameForm.txt" prefixes it.
inline constexpr const char* kDesignCaption =
    "Пакетное распознавание (Hot Folder for  ABBYY® FineReader 8.0 Professional Edition :)";
inline constexpr int kDefaultMaxWait = 120;
// How long an image that no writer is known for must keep its size and time
// before it is taken; 0 takes it at once.
inline constexpr int kDefaultImageSettleSeconds = 1;

struct WindowState {
  // Settings.
  std::string EditCmdFR = DefaultEngineCommand();
  std::string EditDomain;
  std::string EditUserName;
  std::string EditPassword;
  std::string EditDirImg;
  bool CheckBoxDelImg = false;
  std::string EditPathSaveHtml;
  bool CBoxSaveHtml = false;
  bool CkBoxDivDir = false;
  bool CBoxTestDirPage = false;
  int SpinEditMaxWait = kDefaultMaxWait;  // MaxWaitSeconds
  // Folders where the engine writes its pages, separated by ";"; empty: the
  // temporary folder of the account it runs under. Kept in "ops.txt" only.
  std::string EnginePageFolders;
  int ImageSettleSeconds = kDefaultImageSettleSeconds;

  // Working state.
  bool StopRequested = false;
  ProcessedImageList ProcessedImages;
  std::vector<std::string> MLog;
  std::string Status;
  std::string MemoLastTxt;
  std::string Caption = kDesignCaption;
  bool Running = false;  // a run is active: the start buttons are disabled
  // "ops.txt" is there but could not be read: it is copied aside before the
  // next save goes over it.
  bool SettingsFileUnread = false;
  // The stored password that could not be opened here (its key is missing
  // or refused): saved back unchanged while the field still holds it.
  std::string UnopenedPassword;
};

}  // namespace vornel
