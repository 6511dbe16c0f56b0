// The window tests of the Qt window.
#include "tests/ui/window_tests_application.h"

int main(int argc, char** argv) { return vornel::test::RunWindowTests(argc, argv); }
