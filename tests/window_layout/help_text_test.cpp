// The help tab's words for the copy that shows them: where its own files
// are, and whether the engine may run under another account.
#include "window_layout/help_text.h"

#include <gtest/gtest.h>

#include <string>

namespace vornel {
namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(HelpText, TellsEachCopyWhereItsFilesAreAndWhatWorksWithAnotherAccount) {
  const struct {
    const char* what;
    HelpSystem system;
    HelpCopy copy;
    std::string folderWords;  // where Flag.txt and the batch files are
    bool otherAccountWorks;
  } cases[] = {
      {"portable on Windows", HelpSystem::kWindows, {"D:\\Vornel\\", false}, "в папке программы D:\\Vornel\\", true},
      {"installed on Windows", HelpSystem::kWindows,
       {"C:\\Users\\Иван\\AppData\\Local\\vornel\\", true},
       "в рабочей папке C:\\Users\\Иван\\AppData\\Local\\vornel\\", false},
      {"installed on Linux", HelpSystem::kFreedesktop, {"/home/ivan/.local/state/vornel/", true},
       "в рабочей папке /home/ivan/.local/state/vornel/", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string help = HelpText(c.system, c.copy);
    EXPECT_TRUE(Has(help, "Flag.txt " + c.folderWords)) << help;
    EXPECT_TRUE(Has(help, "командные файлы лежат " + c.folderWords)) << help;
    EXPECT_EQ(Has(help, "отдельной учётной записью"), c.otherAccountWorks) << help;
    EXPECT_EQ(Has(help, "с ней не работает"), !c.otherAccountWorks) << help;
    // An installed copy's program folder is never where its files are.
    EXPECT_EQ(Has(help, "папке программы"), !c.copy.installed) << help;
    EXPECT_TRUE(Has(help, "кнопка (3) сначала сохраняет")) << help;
  }
}

}  // namespace
}  // namespace vornel
