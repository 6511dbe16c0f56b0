// The entry point that the executable looks up after loading this library.
#include "platform/working_folder.h"
#include "window_layout/core_actions.h"
#include "ui_win32/main_window.h"

extern "C" __declspec(dllexport) int VornelRunInteractive(int, char**) {
  return vornel::RunMainWindow(vornel::WorkingFolder(), vornel::CoreWindowActions());
}
