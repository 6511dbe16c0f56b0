// The window as a binding of its controls to the settings and the front
// end: every edit reaches the settings at once, "ops.txt" and
// "NameForm.txt" fill the controls and the caption, closing saves what was
// edited, and the pipeline's calls land in the controls.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "platform/paths.h"
#include "settings/setting_bindings.h"
#include "tests/window/window_driver.h"

namespace vornel::test {
namespace {

// Every control the binding table names, each through its own kind of
// edit; the limit is what its text says, 0 while that is no whole number.
TEST(WindowBinding, EditsReachTheSettingsAtOnce) {
  WindowDriver window;
  window.Open();
  const Settings& settings = window.Controller().CurrentSettings();
  for (const SettingBinding& binding : SettingBindings()) {
    if (!ShownInWindow(binding)) continue;
    SCOPED_TRACE(binding.control);
    if (const auto* text = std::get_if<std::string Settings::*>(&binding.member)) {
      const std::string typed = std::string("Каталог ") + binding.control + " =%ImgF%";
      window.Type(binding.control, typed);
      EXPECT_EQ(settings.*(*text), typed);
      window.Type(binding.control, "");
      EXPECT_EQ(settings.*(*text), "");
    } else if (const auto* flag = std::get_if<bool Settings::*>(&binding.member)) {
      window.Click(binding.control);
      EXPECT_TRUE(settings.*(*flag));
      EXPECT_TRUE(window.Checked(binding.control));
      window.Click(binding.control);
      EXPECT_FALSE(settings.*(*flag));
      EXPECT_FALSE(window.Checked(binding.control));
    } else {
      struct Case {
        const char* typed;
        int limit;
      };
      const Case cases[] = {{"300", 300}, {"-7", -7}, {"", 0},   {"-", 0},
                            {"2147483647", 2147483647}, {"0", 0}, {"45", 45}};
      for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        window.Type(binding.control, c.typed);
        EXPECT_EQ(settings.*std::get<int Settings::*>(binding.member), c.limit);
      }
    }
  }
}

TEST(WindowBinding, SettingsFileFillsTheControlsAndNameFormPrefixesTheCaption) {
  WindowDriver window;
  WriteFile(window.programFolder() + "ops.txt",
            "EditDirImg.Text=/srv/scans/in\r\n"
            "EditCmdFR.Text=ocr --in %ImgF% --x=1\r\n"
            "EditPathSaveHtml.Text=/srv/scans/pages\r\n"
            "CheckBoxDelImg.Checked=1\r\n"
            "CBoxSaveHtml.Checked=0\r\n"
            "CkBoxDivDir.Checked=1\r\n"
            "CBoxTestDirPage.Checked=1\r\n"
            "SpinEditMaxWait.Value=-15\r\n"
            "EditDomain.Text=OFFICE\r\n"
            "EditUserName.Text=ocr\r\n"
            "EditPassword.Text=plain words\r\n");
  WriteFile(window.currentDir() / "NameForm.txt", "Scanner 2\r\n");
  window.Open();

  struct Shown {
    const char* control;
    const char* text;
  };
  const Shown texts[] = {
      {"EditDirImg", "/srv/scans/in"},          {"EditCmdFR", "ocr --in %ImgF% --x=1"},
      {"EditPathSaveHtml", "/srv/scans/pages"}, {"EditDomain", "OFFICE"},
      {"EditUserName", "ocr"},                  {"EditPassword", "plain words"},
      {"SpinEditMaxWait", "-15"},
  };
  for (const Shown& row : texts) {
    EXPECT_EQ(window.Text(row.control), row.text) << row.control;
  }
  struct Checked {
    const char* control;
    bool on;
  };
  const Checked checks[] = {
      {"CheckBoxDelImg", true}, {"CBoxSaveHtml", false}, {"CkBoxDivDir", true}, {"CBoxTestDirPage", true}};
  for (const Checked& row : checks) {
    EXPECT_EQ(window.Checked(row.control), row.on) << row.control;
  }
  EXPECT_EQ(window.Controller().CurrentSettings().limitSeconds, -15);
  EXPECT_EQ(window.Caption(),
            "Scanner 2 - Пакетное распознавание (Hot Folder for  ABBYY® FineReader 8.0 "
            "Professional Edition :)");
}

// A settings file the store cannot take whole: the window opens with what
// it could take and says what it could not.
TEST(WindowBinding, BadNumberInTheSettingsFileKeepsTheDefaultAndIsReported) {
  WindowDriver window;
  WriteFile(window.programFolder() + "ops.txt",
            "EditDirImg.Text=/srv/in\r\nSpinEditMaxWait.Value=two minutes\r\n");
  window.Open();
  EXPECT_EQ(window.Text("EditDirImg"), "/srv/in");
  EXPECT_EQ(window.Text("SpinEditMaxWait"), "120");
  const std::string log = window.Text("MLog");
  EXPECT_NE(log.find("two minutes"), std::string::npos) << log;
}

// The first start shows the program folder as the hot folder; closing
// saves what was edited (the password never in the clear), and the next
// start shows it again.
TEST(WindowBinding, ClosingSavesWhatWasEditedAndTheNextStartShowsIt) {
  WindowDriver window;
  window.Open();
  EXPECT_EQ(window.Text("EditDirImg"), window.programFolder());
  EXPECT_FALSE(Exists(window.programFolder() + "ops.txt"));

  window.Type("EditDirImg", "/srv/scans 1");
  window.Type("EditCmdFR", "\"C:\\FR 8.0\\FineOCR.exe\" %ImgF%  /send WebBrowser");
  window.Type("EditPathSaveHtml", "C:\\Archive");
  window.Type("EditUserName", "ocr");
  window.Type("EditPassword", "never in the clear");
  window.Type("SpinEditMaxWait", "-3");
  window.Click("CBoxSaveHtml");
  window.Click("CkBoxDivDir");
  window.Destroy();

  const std::string saved = ReadFile(window.programFolder() + "ops.txt");
  const std::string expectedLines[] = {
      "EditDirImg.Text=/srv/scans 1\r\n",     "EditPathSaveHtml.Text=C:\\Archive\r\n",
      "CheckBoxDelImg.Checked=0\r\n",         "CBoxSaveHtml.Checked=1\r\n",
      "CkBoxDivDir.Checked=1\r\n",            "SpinEditMaxWait.Value=-3\r\n",
      "EditUserName.Text=ocr\r\n"};
  for (const std::string& line : expectedLines) {
    EXPECT_NE(saved.find(line), std::string::npos) << line << " in\n" << saved;
  }
  EXPECT_EQ(saved.find("never in the clear"), std::string::npos) << saved;

  window.Open();
  EXPECT_EQ(window.Text("EditDirImg"), "/srv/scans 1");
  EXPECT_EQ(window.Text("EditCmdFR"), "\"C:\\FR 8.0\\FineOCR.exe\" %ImgF%  /send WebBrowser");
  EXPECT_EQ(window.Text("EditPassword"), "never in the clear");
  EXPECT_EQ(window.Text("SpinEditMaxWait"), "-3");
  EXPECT_FALSE(window.Checked("CheckBoxDelImg"));
  EXPECT_TRUE(window.Checked("CBoxSaveHtml"));
  EXPECT_TRUE(window.Checked("CkBoxDivDir"));
  EXPECT_EQ(window.Controller().CurrentSettings().limitSeconds, -3);
}

TEST(WindowBinding, FrontEndCallsLandInTheControls) {
  WindowDriver window;
  window.Open();
  MainWindowController& frontEnd = window.Controller();

  // A first start's log holds the line that names the engine; the lines
  // added come below it.
  const std::string firstStart = OwnEngineFirstStartLine(ProgramFolder());
  EXPECT_EQ(window.Text("MLog"), firstStart);
  frontEnd.AddLog("обработан файл /srv/a.jpg");
  frontEnd.AddLog("Ошибка , не могу удалить /srv/b.jpg");
  EXPECT_EQ(window.Text("MLog"), firstStart + "\nобработан файл /srv/a.jpg\nОшибка , не могу удалить /srv/b.jpg");
  EXPECT_EQ(frontEnd.CurrentRun().log.size(), 3u);

  frontEnd.SetStatus("3 жду распознавание файла./srv/a.jpg");
  EXPECT_EQ(window.Text("StatusBar"), "3 жду распознавание файла./srv/a.jpg");
  EXPECT_EQ(frontEnd.CurrentRun().status, "3 жду распознавание файла./srv/a.jpg");

  frontEnd.SetLastText("Первая строка\r\nвторая строка\r\n");
  EXPECT_EQ(window.Text("MemoLastTxt"), "Первая строка\nвторая строка\n");
  EXPECT_EQ(frontEnd.CurrentRun().lastText, "Первая строка\r\nвторая строка\r\n");

  frontEnd.ShowPage(
      "<html><head><meta charset=\"utf-8\"></head><body><h1>Заголовок</h1><p>Text of the page</p></body></html>");
  const std::string page = window.Text("WebBrowser");
  EXPECT_NE(page.find("Заголовок"), std::string::npos) << page;
  EXPECT_NE(page.find("Text of the page"), std::string::npos) << page;
}

}  // namespace
}  // namespace vornel::test
