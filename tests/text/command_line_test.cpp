/*
 * Checks SplitCommandLine against a table of lines and the arguments each should give: blanks
 * alone and a bare pair of quotes give none, quotes join text holding spaces even mid-argument or
 * left unclosed, backslashes stay literal, and a control byte separates arguments.
 */
#include "text/command_line.h"

#include <gtest/gtest.h>

namespace vornel {
namespace {

TEST(SplitCommandLine, WindowsRules) {
  const struct {
    const char* line;
    std::vector<std::string> arguments;
  } cases[] = {
      {"", {}},
      {"   \t ", {}},
      {"C:\\Temp\\FR1.htm", {"C:\\Temp\\FR1.htm"}},
      {"\"C:\\Doc and Set\\FR 1.htm\"", {"C:\\Doc and Set\\FR 1.htm"}},
      {"C:\\Doc and", {"C:\\Doc", "and"}},
      {"\"\"", {}},
      {"\"\" x", {"x"}},
      {"a\"b c\"d e", {"ab cd", "e"}},
      {"\"unterminated stretch", {"unterminated stretch"}},
      {"a\\\"b c\\", {"a\\b c\\"}},  // a backslash has no special meaning
      {"one\x01two", {"one", "two"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.arguments) << c.line;
}

}  // namespace
}  // namespace vornel
