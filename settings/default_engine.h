#pragma once
// The engine command line that a first start offers, and why: FineReader's
// command-line engine where it is installed at its own default place, else
// the program's own engine (Tesseract), installed beside the executable.

#include <string>

namespace vornel {

// Where FineReader installs its command-line engine on Windows.
inline constexpr const char* kFineReaderEngine = "C:\\FR8 8.0\\FineOCR.exe";
// FineReader's template: "%ImgF%" stands for the quoted image path, and the
// page reaches the relay through "/send WebBrowser".
inline constexpr const char* kFineReaderCommandLine = "\"C:\\FR8 8.0\\FineOCR.exe\" %ImgF%  /send WebBrowser";

struct DefaultEngine {
  std::string commandLine;
  bool ours = false;
  // The log line of a first start: which engine, why it was chosen, and its
  // command line.
  std::string note;
};

// FineReader's template when fineReaderEngine is a file (an absolute path
// only: a Windows path means nothing on Linux); otherwise the quoted path of
// the program's own engine in the program folder followed by " %ImgF%".
DefaultEngine ChooseDefaultEngine(const std::string& fineReaderEngine = kFineReaderEngine);

std::string DefaultEngineCommandLine();

// True when the command line is the one that starts the program's own
// engine, which bears a copy per core.
bool IsOwnEngineCommand(const std::string& commandLine);

}  // namespace vornel
