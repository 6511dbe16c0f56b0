#pragma once
// The engine command line that a first start offers.

#include <string>

namespace vornel {

// On Linux the Tesseract adapter installed beside the executable; on Windows
// the template of FineReader's command-line engine, FineOCR.exe, in the
// folder it installs to. "%ImgF%" stands for the quoted image path.
std::string DefaultEngineCommandLine();

// True when that engine is the program's own adapter (Linux), which bears a
// copy per core; FineReader's engine is not known to.
bool DefaultEngineIsOurs();

}  // namespace vornel
