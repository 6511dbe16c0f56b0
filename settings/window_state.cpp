#include "settings/window_state.h"

#include <algorithm>

#include "platform/codepage.h"
#include "platform/fs.h"
#include "platform/shell.h"

namespace vornel {

std::string DefaultEngineCommand() {
  // The Tesseract adapter installed beside the executable. A Windows build
  // keeps the engine's own template instead:
  //   "C:\FR8 8.0\FineOCR.exe" %ImgF%  /send WebBrowser
  const std::string engine = ProgramFolder() + "vornel-ocr-engine";
  return QuoteArgument(engine).value_or(engine) + " %ImgF%";
}

namespace {

// Where letter case does not count, the upper-cased path; else the path
// itself, so that a look-up costs a hash and no conversion.
std::string KeyOf(const std::string& path) {
  return FileNamesIgnoreCase() ? AnsiUpperCase(path) : path;
}

}  // namespace

bool ProcessedImageList::Contains(const std::string& path) const {
  return FileNamesIgnoreCase() ? keys_.count(AnsiUpperCase(path)) != 0 : keys_.count(path) != 0;
}

void ProcessedImageList::Add(const std::string& path) { keys_.insert(KeyOf(path)); }

std::vector<std::string> ProcessedImageList::Items() const {
  std::vector<std::string> items(keys_.begin(), keys_.end());
  std::sort(items.begin(), items.end());
  return items;
}

}  // namespace vornel
