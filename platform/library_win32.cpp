/*
 * Loads a library with LoadLibraryW, first from the program folder and then by name through the
 * system's search order, and finds exported symbols with GetProcAddress.
 */
#include "platform/library.h"

#include "platform/fs.h"
#include "platform/handle_win32.h"

#include <windows.h>

#include "platform/wide_win32.h"

namespace vornel {

SharedLibrary::SharedLibrary(const std::string& fileName) {
  const std::string beside = ProgramFolder() + fileName;
  HMODULE module = nullptr;
  if (FileExists(beside)) module = LoadLibraryW(WidePath(beside).c_str());
  if (!module) module = LoadLibraryW(WidePath(fileName).c_str());
  if (!module) {
    // When the system has no text for the error code, the message names the file instead.
    const std::string text = SystemErrorText(GetLastError());
    error_ = text.empty() ? "cannot load " + fileName : text;
  }
  // Stays null after both loads fail, so Loaded() is false and Symbol() gives nullptr.
  handle_ = module;
}

// Never freed: the library stays mapped for the life of the process.
SharedLibrary::~SharedLibrary() = default;

void* SharedLibrary::Symbol(const std::string& name) const {
  if (!handle_) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name.c_str()));
}

}  // namespace vornel
