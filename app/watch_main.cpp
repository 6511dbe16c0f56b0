// The headless runner: the hot-folder pipeline without a window.
#include <cstdio>

int main() {
  std::fprintf(stderr, "vornel-watch is not built yet.\n");
  return 1;
}
