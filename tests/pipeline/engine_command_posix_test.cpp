#include "pipeline/engine_command.h"

#include <gtest/gtest.h>

#include "files/text_files.h"
#include "platform/shell.h"
#include "tests/support/test_support.h"

namespace vornel {
namespace {

using test::ReadFile;
using test::TempDir;

// Names a user or another program may drop into the hot folder.
const std::vector<std::string> kHostileNames = {
    "plain.jpg",
    "with blank.jpg",
    "double\"quote.jpg",
    "single'quote.jpg",
    "dollar$HOME.jpg",
    "$(touch pwned).jpg",
    "back`touch pwned`tick.jpg",
    "semi;touch pwned;.jpg",
    "percent%ImgF%%1.jpg",
    "amp&touch pwned&.jpg",
    "pipe|touch pwned.jpg",
    "glob*?[a].jpg",
    "tilde~ and \\backslash.jpg",
    "Скан страницы.jpg",
    "invalid\xff\xfe utf8.jpg",
    "-n.jpg",
};

// The command, written to a batch file and run by the interpreter as the
// pipeline does, must hand the engine the path byte for byte and nothing
// else may run.
TEST(EngineCommand, EveryNameReachesTheEngineIntactAndRunsNothing) {
  TempDir dir;
  const std::string record = dir / "argv.txt";
  const std::string engine = dir / "engine";
  test::WriteFile(engine, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> " +
                              *QuoteArgument(record) + "\n");
  ASSERT_EQ(test::RunProgram({"chmod", "+x", engine}), 0);
  for (const auto& name : kHostileNames) {
    const std::string image = dir / name;
    auto command = BuildEngineCommand(*QuoteArgument(engine) + " %ImgF%  --send", image);
    ASSERT_TRUE(command) << name;
    ASSERT_TRUE(SaveTextOemRetry(*command, dir / "FRCMD.bat"));
    test::WriteFile(record, "");
    ASSERT_EQ(test::RunProgram({"/bin/sh", "-c", BatchCommandLine(dir / "FRCMD.bat")}, {}, dir.path()), 0);
    EXPECT_EQ(ReadFile(record), image + "\n--send\n") << name;
    EXPECT_FALSE(test::Exists(dir / "pwned")) << name;
  }
}

TEST(EngineCommand, EveryTokenIsReplacedAndNamesThatCannotStandOnOneLineAreRefused) {
  EXPECT_EQ(*BuildEngineCommand("e %ImgF% %ImgF% x", "/h/a.jpg"), "e '/h/a.jpg' '/h/a.jpg' x");
  EXPECT_EQ(*BuildEngineCommand("e", "/h/a.jpg"), "e");
  for (const std::string bad : {"/h/a\nb.jpg", "/h/a\rb.jpg", "/h/a\tb.jpg", "/h/a\x1b.jpg", "/h/a\x7f.jpg"})
    EXPECT_FALSE(BuildEngineCommand("e %ImgF%", bad)) << bad;
}

}  // namespace
}  // namespace vornel
