#pragma once
// A shared library loaded at run time. It stays mapped for the life of the
// process: libraries such as the window toolkit leave exit handlers behind.

#include <string>

namespace vornel {

class SharedLibrary {
 public:
  // Loads the library by file name from the program folder, else by name
  // through the program's library search path. error() says why it failed.
  explicit SharedLibrary(const std::string& fileName);
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  bool Loaded() const { return handle_ != nullptr; }
  // The address of an exported symbol, or nullptr.
  void* Symbol(const std::string& name) const;
  const std::string& error() const { return error_; }

 private:
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace vornel
