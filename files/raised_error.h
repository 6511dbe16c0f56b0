#pragma once
// The one kind of error that is raised instead of returned: it ends a running
// pass and reaches the window's error box (or the headless runner's exit).

#include <stdexcept>
#include <string>

namespace vornel {

class RaisedError : public std::runtime_error {
 public:
  explicit RaisedError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace vornel
