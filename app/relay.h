#pragma once
#include <string>

namespace vornel {

// Hands the page named by the first argument (made absolute against the
// current directory; a regular file) to the run that waits in the working
// folder, as a line added to "Flag.txt" (or to the hand-off file of the
// engine slot named by VORNEL_ENGINE_SLOT, see own_files.h). A page that cannot be the engine's
// (the running copy's page-folder rule), and any page while no run waits
// there, is opened for the user with the application ".htm" had before the
// program took it over, when one is saved; without one, a page while no run
// waits is handed over as before, and a page that cannot be the engine's is
// not. Beeps once when nothing could be done. Always returns 0.
int RunRelay(const std::string& firstArgument);

}  // namespace vornel
