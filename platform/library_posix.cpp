/*
 * Loads a shared library with dlopen, first from the program folder and then by bare name through
 * the loader's search path, and finds exported symbols with dlsym.
 */
#include "platform/library.h"

#include <dlfcn.h>

#include "platform/fs.h"
#include "platform/system_names_posix.h"

namespace vornel {

SharedLibrary::SharedLibrary(const std::string& fileName) {
  const std::string beside = ProgramFolder() + fileName;
  if (FileExists(beside)) handle_ = dlopen(SystemName(beside).c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!handle_) handle_ = dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!handle_) {
    const char* message = dlerror();
    error_ = message ? ProgramName(message) : "cannot load " + fileName;
  }
}

// With RTLD_NODELETE, dlclose only drops this handle; the library stays mapped until the process
// ends.
SharedLibrary::~SharedLibrary() {
  if (handle_) dlclose(handle_);
}

void* SharedLibrary::Symbol(const std::string& name) const {
  return handle_ ? dlsym(handle_, name.c_str()) : nullptr;
}

}  // namespace vornel
