/*
 * Points the default engine at the adapter beside the executable, quoted when quoting succeeds and
 * otherwise as it stands, followed by the image placeholder.
 */
#include "platform/default_engine.h"

#include "platform/fs.h"
#include "platform/shell.h"

namespace vornel {

std::string DefaultEngineCommandLine() {
  const std::string engine = ProgramFolder() + "vornel-ocr-engine";
  return QuoteArgument(engine).value_or(engine) + " %ImgF%";
}

bool DefaultEngineIsOurs() { return true; }

}  // namespace vornel
