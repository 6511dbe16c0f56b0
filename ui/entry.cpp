// The entry point that the executable looks up after loading this library.
#include "ui/interactive.h"

extern "C" __attribute__((visibility("default"))) int VornelRunInteractive(int argc, char** argv) {
  return vornel::RunInteractive(argc, argv);
}
