#include "settings/settings.h"

#include "platform/fs.h"
#include "platform/shell.h"

namespace vornel {

std::string DefaultEngineCommand() {
  // The Tesseract adapter installed beside the executable. A Windows build
  // keeps the engine's own template instead:
  //   "C:\FR8 8.0\FineOCR.exe" %ImgF%  /send WebBrowser
  const std::string engine = ProgramFolder() + "vornel-ocr-engine";
  return QuoteArgument(engine).value_or(engine) + " %ImgF%";
}

}  // namespace vornel
