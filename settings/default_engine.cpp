#include "settings/default_engine.h"

#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/program_start.h"
#include "platform/shell.h"

namespace vornel {
namespace {

std::string OwnEngineCommandLine() {
  const std::string engine = ProgramFolder() + ExecutableFileName("vornel-ocr-engine");
  return QuoteArgument(engine).value_or(engine) + " %ImgF%";
}

}  // namespace

DefaultEngine ChooseDefaultEngine(const std::string& fineReaderEngine) {
  const bool fineReaderPlace = IsAbsolutePath(fineReaderEngine);
  if (fineReaderPlace && FileExists(fineReaderEngine)) {
    return {kFineReaderCommandLine, false, "Программа распознавания: FineReader, " + fineReaderEngine + " (установлен)"};
  }
  const std::string commandLine = OwnEngineCommandLine();
  std::string note = "Программа распознавания: своя, " + commandLine;
  if (fineReaderPlace) note += " (FineReader не установлен: нет " + fineReaderEngine + ")";
  return {commandLine, true, note};
}

std::string DefaultEngineCommandLine() { return ChooseDefaultEngine().commandLine; }

bool IsOwnEngineCommand(const std::string& commandLine) { return commandLine == OwnEngineCommandLine(); }

}  // namespace vornel
