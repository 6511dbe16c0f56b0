// The window tests that run under a locale whose character set is not UTF-8
// (ru_RU.CP1251), as a user's program would: the locale is set before
// anything reads it, and the program reads it once.
#include <cstdlib>

#include "tests/ui/window_tests_application.h"

int main(int argc, char** argv) {
  setenv("LC_ALL", "ru_RU.CP1251", 1);
  return vornel::test::RunWindowTests(argc, argv);
}
