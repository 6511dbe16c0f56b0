// The batch lines as the shell reads them: whatever the program folder or the
// saved association holds, FTYPE and ASSOC get it as one argument and nothing
// else runs.
#include "association/batch_lines.h"

#include <gtest/gtest.h>

#include "files/text_files.h"
#include "tests/association/association_env.h"

namespace vornel {
namespace {

using test::ReadFile;
using test::TempDir;

// Folder names the shell would act on if they were not quoted.
const std::vector<std::string> kHostileFolders = {
    "/opt/vornel/",
    "/opt/my tools/",
    "/opt/$(touch pwned)/",
    "/opt/`touch pwned`/",
    "/opt/it's; touch pwned/",
    "/opt/%1 %%1 \"quoted\"/",
    "/opt/glob*?[a]/",
    "/opt/back\\slash/",
    "/opt/Программы/",
    "~/vornel/",
};

// Runs the line as the only line of a batch file, as the buttons do, with
// FTYPE and ASSOC replaced by a recorder of their arguments.
class BatchLine : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* command : {"FTYPE", "ASSOC"})
      test::WriteScript(dir / command, "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > args.txt\n");
    env.Set("PATH", dir.path() + ":" + std::getenv("PATH"));
  }

  std::string Run(const std::string& line) {
    EXPECT_TRUE(SaveTextOemRetry(line, dir / "line.bat"));
    std::filesystem::remove(dir / "args.txt");
    EXPECT_EQ(test::RunProgram({"/bin/sh", "-c", BatchCommandLine("line.bat")}, {}, dir.path()), 0);
    return ReadFile(dir / "args.txt");
  }

  TempDir dir;
  test::ScopedEnvironment env;
};

TEST_F(BatchLine, TheFileTypeCommandGetsTheProgramPathAndThePlaceOfTheFile) {
  for (const auto& folder : kHostileFolders) {
    const auto line = FtypeBatchLine(folder, "Vornel");
    ASSERT_TRUE(line) << folder;
    EXPECT_EQ(Run(*line), "HtmForVornel=" + folder + "Vornel\n%1\n") << *line;
    EXPECT_FALSE(test::Exists(dir / "pwned")) << *line;
  }
  EXPECT_EQ(*FtypeBatchLine("/opt/vornel/", "Vornel"), "FTYPE HtmForVornel=/opt/vornel/Vornel %1");
  EXPECT_FALSE(FtypeBatchLine("/opt/two\nlines/", "Vornel"));
}

TEST_F(BatchLine, TheRestoreLineHandsTheSavedTextOverAsOneArgument) {
  const std::vector<std::string> saved = {".htm=htmlfile", ".htm=firefox-esr", ".htm=x;touch pwned",
                                          ".htm=$(touch pwned)", ".htm=a b", ".htm='q'"};
  for (const auto& text : saved) {
    const auto line = RestoreAssocBatchLine(text);
    ASSERT_TRUE(line) << text;
    EXPECT_EQ(Run(*line), text + "\n") << *line;
    EXPECT_FALSE(test::Exists(dir / "pwned")) << *line;
  }
  // The usual answer stays as readable as the original's line.
  EXPECT_EQ(*RestoreAssocBatchLine(".htm=htmlfile"), "ASSOC .htm=htmlfile");
  EXPECT_EQ(*RestoreAssocBatchLine(""), "ASSOC ");
  EXPECT_EQ(Run("ASSOC "), "");
  EXPECT_FALSE(RestoreAssocBatchLine(".htm=a\rb"));
}

TEST_F(BatchLine, TheOtherLinesAreTheFixedCommands) {
  EXPECT_EQ(SaveAssocBatchLine(), "ASSOC .htm >defass.txt");
  EXPECT_EQ(Run(SaveAssocBatchLine()), ".htm\n");
  EXPECT_TRUE(test::Exists(dir / "defass.txt"));
  EXPECT_EQ(Run(ApplyAssocBatchLine()), ".htm=HtmForVornel\n");
  EXPECT_EQ(Run(ResetAssocBatchLine()), ".htm=htmlfile\n");
}

TEST(WindowsBatchLine, KeepsTheQuotedExecutableAndTheDoubledPercent) {
  EXPECT_EQ(WindowsFtypeBatchLine("C:\\Tools\\"), "FTYPE HtmForVornel=\"C:\\Tools\\Vornel.exe\" %%1");
  EXPECT_EQ(WindowsFtypeBatchLine("C:\\My Tools\\"), "FTYPE HtmForVornel=\"C:\\My Tools\\Vornel.exe\" %%1");
}

TEST(SavedAssociation, OnlyACompleteAnswerCounts) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {".htm=htmlfile\r\n", true}, {".htm=browser", true},   {"", false},         {"\r\n", false},
      {".htm=\r\n", false},        {".htm", false},          {".html=x\r\n", false},
      {"File association not found for extension .htm\r\n", false},
  };
  for (const auto& [text, complete] : cases) EXPECT_EQ(IsHtmAssociation(text), complete) << text;
}

}  // namespace
}  // namespace vornel
