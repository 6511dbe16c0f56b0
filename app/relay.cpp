#include "app/relay.h"

#include "files/text_files.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/working_folder.h"

namespace vornel {

int RunRelay(const std::string& firstArgument) {
  if (firstArgument.empty() || !FileExists(firstArgument)) return 0;
  if (!SaveTextRetry(firstArgument, WorkingFolder() + "Flag.txt")) Beep();
  return 0;
}

}  // namespace vornel
