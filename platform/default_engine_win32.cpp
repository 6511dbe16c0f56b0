#include "platform/default_engine.h"

namespace vornel {

// The engine's result page reaches the relay through "/send WebBrowser".
std::string DefaultEngineCommandLine() { return "\"C:\\FR8 8.0\\FineOCR.exe\" %ImgF%  /send WebBrowser"; }

bool DefaultEngineIsOurs() { return false; }

}  // namespace vornel
