#pragma once
// What Tesseract needs to know of the system it runs on before it loads its
// languages: where its language data is, and how many threads a page gets.

#include <string>

namespace vornel {

// The folder of Tesseract's language data, as Tesseract's Init takes it:
// empty for the data Tesseract was installed with (Linux), the "tessdata"
// folder beside the engine where the engine carries its own (Windows).
std::string LanguageDataFolder();

// One page is too small to gain from several threads, and on a busy machine
// their spinning costs more than it gives (see bench-ocr): no parallel
// region gets more than one thread, unless the user set a limit.
void OneThreadPerPageUnlessAsked();

}  // namespace vornel
