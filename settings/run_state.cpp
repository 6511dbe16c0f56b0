#include "settings/run_state.h"

#include <algorithm>

#include "platform/codepage.h"
#include "platform/fs.h"

namespace vornel {
namespace {

// Where letter case does not count, the upper-cased path; else the path
// itself, so that a look-up costs a hash and no conversion.
std::string KeyOf(const std::string& path) {
  return FileNamesIgnoreCase() ? UpperCase(path) : path;
}

}  // namespace

bool ProcessedImageList::Contains(const std::string& path) const {
  return FileNamesIgnoreCase() ? keys_.count(UpperCase(path)) != 0 : keys_.count(path) != 0;
}

void ProcessedImageList::Add(const std::string& path) { keys_.insert(KeyOf(path)); }

std::vector<std::string> ProcessedImageList::Items() const {
  std::vector<std::string> items(keys_.begin(), keys_.end());
  std::sort(items.begin(), items.end());
  return items;
}

}  // namespace vornel
