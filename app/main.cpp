// One executable, two roles. With an argument it is the relay that hands the
// engine's page to the running copy through "Flag.txt"; without one it is the
// interactive program. The relay never creates the application object.
#include "app/relay.h"
#include "ui/interactive.h"

int main(int argc, char** argv) {
  if (argc > 1) return vornel::RunRelay(argv[1]);
  return vornel::RunInteractive(argc, argv);
}
