// One executable, two roles. With an argument it is the relay that hands the
// engine's page to the running copy through "Flag.txt"; without one it is the
// interactive program. An empty argument (a shortcut's empty "%1") counts as
// none. The relay never loads the window library, so it needs
// no display and ends within milliseconds.
#include <cstdio>

#include "app/relay.h"
#include "platform/library.h"

namespace {

int RunInteractive(int argc, char** argv) {
  const vornel::SharedLibrary window("libvornel_ui.so");
  using Entry = int (*)(int, char**);
  const auto entry = reinterpret_cast<Entry>(window.Symbol("VornelRunInteractive"));
  if (!entry) {
    std::fprintf(stderr, "Vornel: cannot load the window: %s\n", window.error().c_str());
    return 1;
  }
  return entry(argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && argv[1][0] != '\0') return vornel::RunRelay(argv[1]);
  return RunInteractive(argc, argv);
}
