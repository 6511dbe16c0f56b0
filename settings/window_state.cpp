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

bool ProcessedImageList::Contains(const std::string& path) const {
  const std::string key = AnsiUpperCase(path);
  auto it = std::lower_bound(keyed_.begin(), keyed_.end(), key,
                             [](const auto& entry, const std::string& k) { return entry.first < k; });
  return it != keyed_.end() && it->first == key;
}

void ProcessedImageList::Add(const std::string& path) {
  const std::string key = AnsiUpperCase(path);
  auto it = std::lower_bound(keyed_.begin(), keyed_.end(), key,
                             [](const auto& entry, const std::string& k) { return entry.first < k; });
  if (it != keyed_.end() && it->first == key) return;
  const auto index = it - keyed_.begin();
  keyed_.insert(it, {key, path});
  items_.insert(items_.begin() + index, path);
}

}  // namespace vornel
