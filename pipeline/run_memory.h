#pragma once
// What a run remembers while it goes: the images it handled, those whose
// text waits to be written again, and what it has said once. Owned by the
// run and gone with it; a new run starts with none.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "files/processed_images.h"

namespace vornel {

// An image whose text could not be written (a full disk, a lock): tried
// again once the wait has passed, the wait growing with each failure.
struct TextRetry {
  std::uint32_t dueTick = 0;
  std::uint32_t waitMs = 0;
};

struct RunMemory {
  ProcessedImageList processedImages;
  // The images whose text could not be written yet, by path.
  std::unordered_map<std::string, TextRetry> textNotWritten;
  // The folders that a refused page's log line told how to accept: each is
  // told once a run.
  std::unordered_set<std::string> pageFoldersNamed;
  // The hot folders named as the engine's temporary folder.
  std::unordered_set<std::string> hotFoldersNamedAsEngines;
};

}  // namespace vornel
