// The engine command as cmd.exe reads it: the image path in double quotes,
// every "%" doubled so that a batch file keeps it.
#include "pipeline/engine_command.h"

#include <gtest/gtest.h>

namespace vornel {
namespace {

TEST(EngineCommandWindows, ImagePathInDoubleQuotesWithPercentDoubled) {
  EXPECT_EQ(*BuildEngineCommand("e %ImgF%", "C:\\hot\\a.jpg"), "e \"C:\\hot\\a.jpg\"");
  EXPECT_EQ(*BuildEngineCommand("e %ImgF%", "C:\\hot\\100%.jpg"), "e \"C:\\hot\\100%%.jpg\"");
  EXPECT_EQ(*BuildEngineCommand("%ImgF%", "%%"), "\"%%%%\"");
  // cmd.exe cannot quote a double quote, nor put a line break on one line.
  for (const std::string bad : {"C:\\hot\\a\"b.jpg", "C:\\hot\\a\nb.jpg", "C:\\hot\\a\x7f.jpg"})
    EXPECT_FALSE(BuildEngineCommand("e %ImgF%", bad)) << bad;
}

}  // namespace
}  // namespace vornel
