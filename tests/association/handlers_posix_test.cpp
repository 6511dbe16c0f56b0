// The five association buttons end to end: the real batch files run by the
// hidden runner, the real FTYPE and ASSOC, the real xdg-open and run-mailcap,
// and the real relay writing "Flag.txt".
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <optional>

#include "association/association_commands.h"
#include "association/batch_lines.h"
#include "files/text_files.h"
#include "pipeline/headless_front_end.h"
#include "pipeline/own_files.h"
#include "platform/codepage.h"
#include "platform/open_document.h"
#include "platform/run_lock.h"
#include "tests/association/association_env.h"

namespace vornel {
namespace {

using test::Exists;
using test::ReadFile;
using test::WriteFile;

class AssociationButtons : public ::testing::Test {
 protected:
  void SetUpSaveAndApply() {
    RegisterOwnFileType(frontEnd, frontEnd, env.program);
    SaveHtmAssociation(frontEnd, frontEnd);
    AssociateHtmWithOwnType(frontEnd, frontEnd);
  }

  // A run waits in the program folder: it holds the run lock there.
  void HoldRun() {
    int holder = 0;
    std::string error;
    ASSERT_EQ(run.Take(env.program + kRunLockFileName, holder, error), RunLock::Result::Taken) << error;
  }

  test::AssociationEnvironment env;
  HeadlessFrontEnd frontEnd;
  RunLock run;
};

// Page names an engine may produce; run-mailcap hands most of them over as
// a temporary link, which must not reach the relay.
const std::vector<std::string> kPageNames = {
    "page.htm", "page one.htm", "quote'd \"page\".htm", "$(touch pwned) `x`;.htm", "Страница 1.htm",
};

TEST_F(AssociationButtons, AfterSetUpSaveAndApplyOpeningAPageWithoutADisplayReachesTheRelay) {
  SetUpSaveAndApply();
  HoldRun();
  EXPECT_EQ(ReadFile(env.program + kSavedAssociationFile), ".htm=browser\r\n");
  EXPECT_FALSE(Exists(env.program + kAssocOutputFile));
  EXPECT_EQ(env.QueryDefault(), "HtmForVornel.desktop\n");

  for (const auto& name : kPageNames) {
    const std::string page = env.root / name;
    WriteFile(page, "<html><body>x</body></html>");
    std::filesystem::remove(env.Flag());
    EXPECT_TRUE(OpenDocument(page)) << name;
    EXPECT_EQ(ReadFile(env.Flag()), page + "\r\n") << name;
    EXPECT_FALSE(Exists(env.program + "pwned")) << name;
    EXPECT_FALSE(Exists(env.root / "pwned")) << name;
  }
  EXPECT_FALSE(Exists(env.browserRecord));
  EXPECT_TRUE(frontEnd.CurrentRun().log.empty());
}

TEST_F(AssociationButtons, OnADesktopTheOpenerFindsTheRelayThroughTheMimeDefaults) {
  SetUpSaveAndApply();
  HoldRun();
  const std::string page = env.root / "page one.htm";
  WriteFile(page, "<html><body>x</body></html>");
  // The mailcap is out of reach here, so only the MIME default can do it.
  EXPECT_EQ(env.XdgOpen(page, true), 0);
  EXPECT_EQ(ReadFile(env.Flag()), page + "\r\n");
  EXPECT_FALSE(Exists(env.browserRecord));
}

// While the program owns ".htm" but no run waits, a page the user opens goes
// through the relay to the application saved before, and is handed to no
// one.
TEST_F(AssociationButtons, WithNoRunWaitingTheUsersPageOpensWithTheSavedApplication) {
  SetUpSaveAndApply();
  const std::string page = env.root / "page one.htm";
  WriteFile(page, "<html><body>x</body></html>");
  for (const bool desktop : {false, true}) {
    SCOPED_TRACE(desktop ? "on a desktop" : "without a display");
    std::filesystem::remove(env.browserRecord);
    if (desktop) {
      EXPECT_EQ(env.XdgOpen(page, true), 0);
    } else {
      EXPECT_TRUE(OpenDocument(page));
    }
    // The saved application runs on its own; its record comes soon.
    for (int i = 0; i < 500 && ReadFile(env.browserRecord).empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(ReadFile(env.browserRecord), page + "\n");
    EXPECT_FALSE(Exists(env.Flag()));
  }
}

TEST_F(AssociationButtons, RestoreBringsBackTheSavedDefaultAndTheSystemOpenerAgain) {
  SetUpSaveAndApply();
  RestoreHtmAssociation(frontEnd, frontEnd);
  EXPECT_EQ(ReadFile(env.program + kRestoreAssocBatch), "ASSOC .htm=browser\r\n");
  EXPECT_EQ(env.QueryDefault(), "browser.desktop\n");
  EXPECT_FALSE(Exists(env.home + "/.mailcap"));

  const std::string page = env.root / "page.htm";
  WriteFile(page, "<html><body>x</body></html>");
  EXPECT_EQ(env.XdgOpen(page, true), 0);
  EXPECT_EQ(ReadFile(env.browserRecord), page + "\n");
  EXPECT_FALSE(Exists(env.Flag()));
}

TEST_F(AssociationButtons, TheUsersOwnEarlierDefaultIsSavedAndRestored) {
  WriteFile(env.home + "/.mailcap", "text/plain; less %s; needsterminal\n");
  std::filesystem::create_directories(env.home + "/.local/share/applications");
  WriteFile(env.home + "/.local/share/applications/editor.desktop",
            "[Desktop Entry]\nType=Application\nName=Editor\nExec=" + env.root / "browser" + " %f\n");
  std::filesystem::create_directories(env.home + "/.config");
  WriteFile(env.home + "/.config/mimeapps.list",
            "[Added Associations]\nimage/png=viewer.desktop;\n\n[Default Applications]\n"
            "text/html=editor.desktop\ntext/plain=editor.desktop\n");

  SetUpSaveAndApply();
  EXPECT_EQ(ReadFile(env.program + kSavedAssociationFile), ".htm=editor\r\n");
  RestoreHtmAssociation(frontEnd, frontEnd);
  EXPECT_EQ(env.QueryDefault(), "editor.desktop\n");
  EXPECT_EQ(ReadFile(env.home + "/.config/mimeapps.list"),
            "[Added Associations]\nimage/png=viewer.desktop;\n\n[Default Applications]\n"
            "text/html=editor.desktop\ntext/plain=editor.desktop\n");
  EXPECT_EQ(ReadFile(env.home + "/.mailcap"), "text/plain; less %s; needsterminal\n");
}

TEST_F(AssociationButtons, SavingTwiceKeepsTheAssociationSavedBeforeOurs) {
  SetUpSaveAndApply();
  SaveHtmAssociation(frontEnd, frontEnd);
  EXPECT_EQ(ReadFile(env.program + kSavedAssociationFile), ".htm=browser\r\n");
  // Our own type in force: the answer stays behind in the scratch file.
  EXPECT_EQ(ReadFile(env.program + kAssocOutputFile), ".htm=HtmForVornel\n");
  RestoreHtmAssociation(frontEnd, frontEnd);
  EXPECT_EQ(env.QueryDefault(), "browser.desktop\n");
}

TEST(AssociationButtonsSave, ASaveWithoutAnAnswerKeepsTheSavedAssociation) {
  struct Case {
    const char* what;
    std::function<void(test::AssociationEnvironment&)> arrange;
  };
  const std::vector<Case> cases = {
      {"no association anywhere",
       [](test::AssociationEnvironment& e) {
         std::filesystem::remove(e.system + "/applications/mimeapps.list");
         std::filesystem::remove(e.system + "/applications/browser.desktop");
       }},
      {"the batch cannot write its answer",
       [](test::AssociationEnvironment& e) { std::filesystem::create_directory(e.program + kAssocOutputFile); }},
  };
  for (const auto& c : cases) {
    test::AssociationEnvironment e;
    test::ScopedFakeClock clock;  // the read's retries cost no real time
    c.arrange(e);
    WriteFile(e.program + kSavedAssociationFile, ".htm=editor\r\n");
    HeadlessFrontEnd fe;
    SaveHtmAssociation(fe, fe);
    EXPECT_EQ(ReadFile(e.program + kSavedAssociationFile), ".htm=editor\r\n") << c.what;
    ASSERT_EQ(fe.CurrentRun().log.size(), 1u) << c.what;
    EXPECT_NE(fe.CurrentRun().log[0].find(kSavedAssociationFile), std::string::npos) << c.what;
  }
}

TEST_F(AssociationButtons, ResetHandsTheExtensionBackToTheSystem) {
  std::filesystem::create_directories(env.home + "/.config");
  WriteFile(env.home + "/.config/mimeapps.list", "[Default Applications]\nimage/png=viewer.desktop\n");
  SetUpSaveAndApply();
  ResetHtmAssociation(frontEnd, frontEnd);
  EXPECT_EQ(ReadFile(env.program + kResetAssocBatch), "ASSOC .htm=htmlfile\r\n");
  EXPECT_EQ(ReadFile(env.home + "/.config/mimeapps.list"), "[Default Applications]\nimage/png=viewer.desktop\n");
  EXPECT_EQ(env.QueryDefault(), "browser.desktop\n");
  EXPECT_FALSE(Exists(env.home + "/.mailcap"));
}

TEST_F(AssociationButtons, RestoreRunsTheSavedTextAsOneArgumentOnly) {
  struct Case {
    std::string saved;      // content of the saved association file
    std::string batchLine;  // what the restore batch holds
  };
  const std::vector<Case> cases = {
      {".htm=x;touch pwned\r\n", "ASSOC '.htm=x;touch pwned'\r\n"},
      {".htm=$(touch pwned)`touch pwned`\r\n", "ASSOC '.htm=$(touch pwned)`touch pwned`'\r\n"},
  };
  for (const auto& c : cases) {
    WriteFile(env.program + kSavedAssociationFile, c.saved);
    test::ScopedFakeClock clock;
    RestoreHtmAssociation(frontEnd, frontEnd);
    EXPECT_EQ(ReadFile(env.program + kRestoreAssocBatch), c.batchLine) << c.saved;
    EXPECT_FALSE(Exists(env.program + "pwned")) << c.saved;
    EXPECT_EQ(env.QueryDefault(), "browser.desktop\n") << c.saved;
  }
}

// (3) with nothing saved keeps the user's association first, as (2) would,
// and its line says so; (4) then brings it back. Each command's line says
// what it did.
TEST_F(AssociationButtons, ApplyingWithNothingSavedSavesTheUsersAssociationFirst) {
  EXPECT_EQ(RegisterOwnFileType(frontEnd, frontEnd, env.program),
            "Тип файлов HtmForVornel создан: страницы открывает " + env.program + "Vornel");
  EXPECT_EQ(AssociateHtmWithOwnType(frontEnd, frontEnd),
            "Файлы .htm открываются этой программой (HtmForVornel); прежнее сопоставление .htm=browser "
            "сначала сохранено в OldAssosHtm.txt, как кнопкой (2)");
  EXPECT_EQ(ReadFile(env.program + kSavedAssociationFile), ".htm=browser\r\n");
  EXPECT_EQ(env.QueryDefault(), "HtmForVornel.desktop\n");
  // Saved once, it stays as it is.
  EXPECT_EQ(AssociateHtmWithOwnType(frontEnd, frontEnd), "Файлы .htm открываются этой программой (HtmForVornel)");
  EXPECT_EQ(SaveHtmAssociation(frontEnd, frontEnd),
            "Файлы .htm уже открываются этой программой (HtmForVornel), OldAssosHtm.txt оставлен без изменений");
  EXPECT_EQ(ReadFile(env.program + kSavedAssociationFile), ".htm=browser\r\n");
  EXPECT_EQ(RestoreHtmAssociation(frontEnd, frontEnd), "Сопоставление .htm=browser восстановлено из OldAssosHtm.txt");
  EXPECT_EQ(env.QueryDefault(), "browser.desktop\n");
  EXPECT_TRUE(frontEnd.CurrentRun().log.empty());
}

// Without a saved association to go back to, ".htm" stays with this program:
// the log says why and names the reset button, and nothing is run.
TEST_F(AssociationButtons, RestoreWithoutASavedAssociationSaysWhyAndPointsToTheReset) {
  const struct {
    const char* what;
    std::optional<std::string> saved;  // nothing: no file
    std::string why;
  } cases[] = {
      {"missing", std::nullopt, "не найден"},
      {"empty", "", "пуст"},
      {"only a line end", "\r\n", "пуст"},
      {"not an association", "File association not found for extension .htm\r\n", "не содержит"},
      {"no file type", ".htm=\r\n", "не содержит"},
      {"our own type", ".htm=HtmForVornel\r\n", "содержит сопоставление самой программы"},
  };
  SetUpSaveAndApply();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(env.program + kSavedAssociationFile);
    if (c.saved) WriteFile(env.program + kSavedAssociationFile, *c.saved);
    frontEnd.CurrentRun().log.clear();
    test::ScopedFakeClock clock;
    RestoreHtmAssociation(frontEnd, frontEnd);
    EXPECT_FALSE(Exists(env.program + kRestoreAssocBatch));
    ASSERT_EQ(frontEnd.CurrentRun().log.size(), 1u);
    const std::string& line = frontEnd.CurrentRun().log[0];
    EXPECT_EQ(line.rfind(std::string("Ошибка , ") + kSavedAssociationFile + " " + c.why, 0), 0u) << line;
    EXPECT_NE(line.find("\"Выполнить команду \"ASSOC .htm=htmlfile\"\""), std::string::npos) << line;
    EXPECT_EQ(env.QueryDefault(), std::string(kHtmFileType) + ".desktop\n");
  }
}

// A program folder whose name the shell would act on still gets the pages,
// and nothing in its name runs.
TEST(AssociationButtonsFolder, AProgramFolderWithShellCharactersWorksAndRunsNothing) {
  test::AssociationEnvironment env("pro gram $(touch pwned) `touch pwned` it's %1;x");
  HeadlessFrontEnd frontEnd;
  RegisterOwnFileType(frontEnd, frontEnd, env.program);
  SaveHtmAssociation(frontEnd, frontEnd);
  AssociateHtmWithOwnType(frontEnd, frontEnd);
  // A run waits there.
  RunLock run;
  int holder = 0;
  std::string error;
  ASSERT_EQ(run.Take(env.program + kRunLockFileName, holder, error), RunLock::Result::Taken) << error;
  const std::string page = env.root / "page one.htm";
  WriteFile(page, "<html><body>x</body></html>");
  EXPECT_TRUE(OpenDocument(page));
  EXPECT_EQ(ReadFile(env.Flag()), page + "\r\n");
  EXPECT_FALSE(Exists(env.program + "pwned"));
  EXPECT_FALSE(Exists(env.root / "pwned"));
  // FTYPE reads back the command it was given.
  std::string output;
  test::RunProgram({env.program + "FTYPE", "HtmForVornel"}, {}, {}, &output);
  EXPECT_EQ(output, "HtmForVornel=" + *QuoteArgument(env.program + "Vornel") + " %1\n");
}

// The batch file is in the OEM code page: a Cyrillic program folder in the
// ANSI code page 1251 is written in code page 866.
TEST(AssociationButtonsFolder, TheFileTypeBatchIsWrittenInTheOemCodePage) {
  test::AssociationEnvironment env;
  env.env.Set("VORNEL_ANSI_CODEPAGE", "CP1251");
  env.env.Set("VORNEL_OEM_CODEPAGE", "CP866");
  const std::string folder = "C:/Программы/";
  const std::string oemFolder = "C:/\x8f\xe0\xae\xa3\xe0\xa0\xac\xac\xeb/";      // the same in 866
  HeadlessFrontEnd frontEnd;
  RegisterOwnFileType(frontEnd, frontEnd, folder);
  EXPECT_EQ(ReadFile(env.program + kFtypeBatch), "FTYPE HtmForVornel='" + oemFolder + "Vornel' %1\r\n");
}

}  // namespace
}  // namespace vornel
