#pragma once
// Sets the ANSI code page of this test process for the lifetime of the object.

#include <cstdlib>
#include <optional>
#include <string>

namespace vornel::test {

class ScopedAnsiCodePage {
 public:
  explicit ScopedAnsiCodePage(const std::string& codePage) {
    if (const char* old = std::getenv(kVariable)) previous_ = old;
    setenv(kVariable, codePage.c_str(), 1);
  }
  ~ScopedAnsiCodePage() {
    if (previous_) setenv(kVariable, previous_->c_str(), 1);
    else unsetenv(kVariable);
  }
  ScopedAnsiCodePage(const ScopedAnsiCodePage&) = delete;
  ScopedAnsiCodePage& operator=(const ScopedAnsiCodePage&) = delete;

 private:
  static constexpr const char* kVariable = "VORNEL_ANSI_CODEPAGE";
  std::optional<std::string> previous_;
};

}  // namespace vornel::test
