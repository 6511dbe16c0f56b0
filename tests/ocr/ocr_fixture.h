#pragma once
// A program folder of its own for each test, with the relay, the association
// commands, the Tesseract adapter and the headless runner, and the ".htm"
// association made by running FTYPE and ASSOC as the buttons (1) and (3) do.
// Every child runs with HOME, XDG_* and TMPDIR in the test's temporary folder
// and no display, so nothing of the user's desktop is touched.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/run_command.h"
#include "tests/ocr/accuracy.h"
#include "tests/support/test_support.h"

namespace vornel::test {

class OcrProgramFixture : public ::testing::Test {
 protected:
  void SetUp() override;

  // Runs argv with the test's environment (extraEnv: "NAME=value" entries
  // added on top) and a limit; fails the test when it cannot start.
  CommandResult Run(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {},
                    unsigned limitMs = 120000);

  // Renders text (lines separated by "\n") as a scanned page at 300 dpi,
  // in the format the path's extension names.
  void RenderPage(const std::string& text, const std::string& path);

  // The files of the temporary folder, by name.
  std::vector<std::string> TempFiles() const;

  std::string engine() const { return programs + "vornel-ocr-engine"; }
  std::string flagFile() const { return programs + "Flag.txt"; }

  TempDir root;
  std::string programs;  // with a trailing separator
  std::string hot;       // the hot folder
  std::string tmp;       // the account's temporary folder (TMPDIR)
};

// Lines of a text that hold something other than blanks.
std::vector<std::string> NonEmptyLines(const std::string& text);

}  // namespace vornel::test
