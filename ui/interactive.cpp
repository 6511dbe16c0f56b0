#include "ui/interactive.h"

#include <cstdio>

namespace vornel {

int RunInteractive(int, char**) {
  std::fprintf(stderr, "The window is not built yet.\n");
  return 1;
}

}  // namespace vornel
