// One executable, two roles. With an argument it is the relay that hands the
// engine's page to the running copy through "Flag.txt"; without one it is the
// interactive program. An empty argument (a shortcut's empty "%1") counts as
// none. The relay never loads the window library, so it needs
// no display and ends within milliseconds.
#include <string>

#include "app/relay.h"
#include "platform/display.h"
#include "platform/library.h"
#include "platform/program_start.h"
#include "platform/working_folder.h"

namespace {

// An installed copy works in the user's working folder: that is where its
// relay writes "Flag.txt", where the batch files go and what a relative hot
// folder is taken relative to, wherever the desktop started it. A copy in a
// writable folder keeps the current directory it was started in.
bool EnterUserWorkingFolder() {
  std::string error;
  if (!vornel::WorkingInUserFolder() || vornel::EnterWorkingFolder(error)) return true;
  vornel::ShowStartError(error);
  return false;
}

int RunInteractive(int argc, char** argv) {
  // The window toolkit would abort without one.
  if (!vornel::DisplayAvailable()) {
    vornel::ShowStartError(
        "no display to show the window on (DISPLAY and WAYLAND_DISPLAY are not set); "
        "to work without a window, run vornel-watch");
    return 1;
  }
  if (!EnterUserWorkingFolder()) return 1;
  const std::string library = vornel::SharedLibraryFileName("vornel_ui");
  const vornel::SharedLibrary window(library);
  using Entry = int (*)(int, char**);
  const auto entry = reinterpret_cast<Entry>(window.Symbol("VornelRunInteractive"));
  if (!entry) {
    // The file is named: a program copied without its library, or a damaged
    // install, is mended by putting that file back.
    vornel::ShowStartError("cannot load the window from " + library + ": " +
                           (window.Loaded() ? std::string("no VornelRunInteractive in it")
                                            : window.error()));
    return 1;
  }
  return entry(argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string argument = vornel::FirstProgramArgument(argc, argv);
  if (!argument.empty()) return vornel::RunRelay(argument);
  return RunInteractive(argc, argv);
}
