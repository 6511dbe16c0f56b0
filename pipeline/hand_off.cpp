#include "pipeline/hand_off.h"

#include "files/text_files.h"

namespace vornel {

bool HandOverPage(const std::string& pagePath, const std::string& handOffFile) {
  return SaveTextRetry(pagePath, handOffFile);
}

}  // namespace vornel
