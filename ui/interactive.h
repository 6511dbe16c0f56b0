#pragma once
// The interactive program: application, main window, message loop.

namespace vornel {

int RunInteractive(int argc, char** argv);

}  // namespace vornel
