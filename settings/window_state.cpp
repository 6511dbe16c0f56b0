#include "settings/window_state.h"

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

bool ProcessedImageList::Contains(const std::string& path) const {
  return byKey_.count(AnsiUpperCase(path)) != 0;
}

void ProcessedImageList::Add(const std::string& path) { byKey_.emplace(AnsiUpperCase(path), path); }

std::vector<std::string> ProcessedImageList::Items() const {
  std::vector<std::string> items;
  items.reserve(byKey_.size());
  for (const auto& entry : byKey_) items.push_back(entry.second);
  return items;
}

}  // namespace vornel
