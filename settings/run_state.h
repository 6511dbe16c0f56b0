#pragma once
// The working state of the program beside its settings: what the current run
// has done and what the window shows of it.

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "files/processed_images.h"

namespace vornel {

// The window caption before "NameForm.txt" prefixes it.
inline constexpr const char* kDesignCaption =
    "Пакетное распознавание (Hot Folder for  ABBYY® FineReader 8.0 Professional Edition :)";

// An image whose text could not be written (a full disk, a lock): tried
// again once the wait has passed, the wait growing with each failure.
struct TextRetry {
  std::uint32_t dueTick = 0;
  std::uint32_t waitMs = 0;
};

struct RunState {
  bool stopRequested = false;
  // The stop ends the program: the engines of the run are ended too (their
  // images are kept), not left running as after STOP.
  bool endEnginesAtStop = false;
  ProcessedImageList processedImages;
  // The images whose text could not be written yet, by path.
  std::unordered_map<std::string, TextRetry> textNotWritten;
  // The folders that a refused page's log line told how to accept, in this
  // run: each is told once.
  std::unordered_set<std::string> pageFoldersNamed;
  // The hot folders named as the engine's temporary folder, in this run.
  std::unordered_set<std::string> hotFoldersNamedAsEngines;
  std::vector<std::string> log;  // the log lines, oldest first
  std::string status;            // the status line
  std::string lastText;          // the text of the last page
  std::string caption = kDesignCaption;
  bool running = false;  // a run is active: the start buttons are disabled
};

}  // namespace vornel
