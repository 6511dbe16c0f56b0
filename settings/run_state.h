#pragma once
// The working state of the program beside its settings: the front end's
// requests to the run, and what the window shows of it.

#include <string>
#include <vector>

namespace vornel {

// The window caption before "NameForm.txt" prefixes it.
inline constexpr const char* kDesignCaption =
    "Пакетное распознавание (Hot Folder for  ABBYY® FineReader 8.0 Professional Edition :)";

struct RunState {
  bool stopRequested = false;
  // The stop ends the program: the engines of the run are ended too (their
  // images are kept), not left running as after STOP.
  bool endEnginesAtStop = false;
  std::vector<std::string> log;  // the log lines, oldest first
  std::string status;            // the status line
  std::string lastText;          // the text of the last page
  std::string caption = kDesignCaption;
  bool running = false;  // a run is active: the start buttons are disabled
};

}  // namespace vornel
