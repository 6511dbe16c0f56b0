#include "app/relay.h"

#include "pipeline/hand_off.h"
#include "pipeline/own_files.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/paths.h"

namespace vornel {

int RunRelay(const std::string& firstArgument) {
  // Only a plain file can be a page: a FIFO or device would block the
  // running copy that reads it.
  if (firstArgument.empty() || !IsRegularFile(firstArgument)) return 0;
  // The running copy has a current directory of its own: it gets the path
  // resolved against ours.
  const std::string here = IsAbsolutePath(firstArgument) ? std::string() : CurrentDirectory();
  if (!IsAbsolutePath(firstArgument) && here.empty()) return 0;
  const std::string page = here.empty() ? firstArgument : here + kPathSeparator + firstArgument;
  if (!HandOverPage(page, OwnFilePath(kHandOffFileName))) Beep();
  return 0;
}

}  // namespace vornel
