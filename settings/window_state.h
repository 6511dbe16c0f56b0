#pragma once
// The state of the main window: every setting with its design default and the
// working state of a run. The pipeline, the headless runner and the window all
// read it through the front end at the moment they need a value, so edits made
// during a run take effect at the next read. Members carry the controls' names.

#include <map>
#include <string>
#include <vector>

namespace vornel {

// Image paths handled in the current run: sorted, looked up ignoring letter
// case, a path already present is not added again.
class ProcessedImageList {
 public:
  bool Contains(const std::string& path) const;
  void Add(const std::string& path);
  void Clear() { byKey_.clear(); }
  std::size_t Count() const { return byKey_.size(); }
  // The paths as added, in sorted order.
  std::vector<std::string> Items() const;

 private:
  // Upper-cased path -> path as added.
  std::map<std::string, std::string> byKey_;
};

// The engine command line the program starts with.
std::string DefaultEngineCommand();
// The window caption before "NameForm.txt" prefixes it.
inline constexpr const char* kDesignCaption =
    "Пакетное распознавание (Hot Folder for  ABBYY® FineReader 8.0 Professional Edition :)";
inline constexpr int kDefaultMaxWait = 120;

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
