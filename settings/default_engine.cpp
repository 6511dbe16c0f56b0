/*
 * Chooses the engine command line that a first start offers, with a log note saying why.
 * FineReader's template is chosen only when the given path is absolute and names an existing file.
 * Otherwise the choice is the program's own engine in the program folder, followed by " %ImgF%".
 * IsOwnEngineCommand rebuilds that same line on each call and compares it exactly, so any other
 * spacing or quoting counts as another engine.
 */
#include "settings/default_engine.h"

#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/program_start.h"
#include "platform/shell.h"

namespace vornel {
namespace {

std::string OwnEngineCommandLine() {
  const std::string engine = ProgramFolder() + ExecutableFileName("vornel-ocr-engine");
  // When quoting yields nothing, the bare path is used unquoted.
  return QuoteArgument(engine).value_or(engine) + " %ImgF%";
}

}  // namespace

DefaultEngine ChooseDefaultEngine(const std::string& fineReaderEngine) {
  // A Windows path is no place on this system: FineReader is not made for it.
  const bool fineReaderPlace = IsAbsolutePath(fineReaderEngine);
  if (fineReaderPlace && FileExists(fineReaderEngine)) {
    return {kFineReaderCommandLine, false,
            std::string("Программа распознавания: FineReader, он установлен (есть ") + fineReaderEngine +
                "); команда " + kFineReaderCommandLine};
  }
  const std::string commandLine = OwnEngineCommandLine();
  // The note tells a path that is not absolute apart from an absolute one whose file is missing.
  const std::string why = fineReaderPlace ? "FineReader не установлен: нет " + fineReaderEngine
                                          : std::string("FineReader работает только в Windows");
  return {commandLine, true, "Программа распознавания: своя (" + why + "); команда " + commandLine};
}

std::string DefaultEngineCommandLine() { return ChooseDefaultEngine().commandLine; }

bool IsOwnEngineCommand(const std::string& commandLine) { return commandLine == OwnEngineCommandLine(); }

}  // namespace vornel
