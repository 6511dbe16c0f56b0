#include "engine/scan/tesseract_setup.h"

#include "platform/codepage.h"
#include "platform/fs.h"

namespace vornel {

// Tesseract opens its files with the C runtime's narrow calls, which take
// names in the ANSI code page.
std::string LanguageDataFolder() { return Utf8ToAnsi(ProgramFolder() + "tessdata"); }

// The Windows engine's Tesseract is built without OpenMP: one thread already.
void OneThreadPerPageUnlessAsked() {}

}  // namespace vornel
