#pragma once
// Sets the ANSI code page of this test process for the lifetime of the object.

#include <string>

#include "tests/support/test_support.h"

namespace vornel::test {

class ScopedAnsiCodePage {
 public:
  explicit ScopedAnsiCodePage(const std::string& codePage)
      : variable_("VORNEL_ANSI_CODEPAGE", codePage) {}

 private:
  ScopedEnv variable_;
};

}  // namespace vornel::test
