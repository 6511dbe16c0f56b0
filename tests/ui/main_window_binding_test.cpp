// The window as a binding of controls to the state: edits reach the state at
// once, the settings file fills the controls and receives them again, the
// front end's calls land in the controls, and the buttons reach their
// handlers.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QScreen>
#include <QTextBrowser>
#include <QTreeView>

#include "settings/setting_bindings.h"
#include "tests/ui/window_test_support.h"
#include "ui/folder_picker.h"

namespace vornel::test {
namespace {

TEST(WindowBinding, EditsReachTheSettingsAtOnce) {
  WindowUnderTest form;
  MainWindow& window = form.Open();
  Settings& settings = window.Controller().CurrentSettings();

  // Every control the binding table names, each through its own kind of
  // edit; the limit has a test of its own.
  for (const SettingBinding& binding : SettingBindings()) {
    if (!ShownInWindow(binding)) continue;
    SCOPED_TRACE(binding.control);
    if (const auto* text = std::get_if<std::string Settings::*>(&binding.member)) {
      auto* edit = form.Find<QLineEdit>(binding.control);
      const std::string typed = std::string("Каталог ") + binding.control + " =%ImgF%";
      edit->setText(QString::fromStdString(typed));
      EXPECT_EQ(settings.*(*text), typed);
      edit->clear();
      EXPECT_EQ(settings.*(*text), "");
    } else if (const auto* flag = std::get_if<bool Settings::*>(&binding.member)) {
      auto* box = form.Find<QCheckBox>(binding.control);
      box->click();
      EXPECT_TRUE(settings.*(*flag));
      box->click();
      EXPECT_FALSE(settings.*(*flag));
    } else {
      EXPECT_NE(form.Find<QSpinBox>(binding.control), nullptr);
    }
  }
}

// The limit is what the box's text says; a text that is no whole number
// counts as 0.
TEST(WindowBinding, LimitFollowsTheTextOfItsBox) {
  WindowUnderTest form;
  MainWindow& window = form.Open();
  auto* spin = form.Find<QSpinBox>("SpinEditMaxWait");
  auto* text = spin->findChild<QLineEdit*>();
  ASSERT_NE(text, nullptr);
  struct Case {
    const char* typed;
    int limit;
  };
  const Case cases[] = {{"300", 300}, {"-7", -7}, {"", 0}, {"-", 0}, {"2147483647", 2147483647},
                        {"0", 0},     {"45", 45}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    text->setText(QString::fromLatin1(c.typed));
    EXPECT_EQ(window.Controller().CurrentSettings().limitSeconds, c.limit);
  }
  spin->setValue(-20);
  EXPECT_EQ(window.Controller().CurrentSettings().limitSeconds, -20);
}

TEST(WindowBinding, SettingsFileFillsTheControlsAndNameFormPrefixesTheCaption) {
  WindowUnderTest form;
  WriteFile(form.programFolder() + "ops.txt",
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
  WriteFile(form.currentDir() / "NameForm.txt", "Scanner 2\r\n");
  form.Open();

  struct Shown {
    const char* control;
    const char* text;
  };
  const Shown texts[] = {
      {"EditDirImg", "/srv/scans/in"},       {"EditCmdFR", "ocr --in %ImgF% --x=1"},
      {"EditPathSaveHtml", "/srv/scans/pages"}, {"EditDomain", "OFFICE"},
      {"EditUserName", "ocr"},               {"EditPassword", "plain words"},
  };
  for (const Shown& row : texts) {
    EXPECT_EQ(form.Find<QLineEdit>(row.control)->text(), QString::fromUtf8(row.text)) << row.control;
  }
  struct Checked {
    const char* control;
    bool on;
  };
  const Checked checks[] = {{"CheckBoxDelImg", true},
                            {"CBoxSaveHtml", false},
                            {"CkBoxDivDir", true},
                            {"CBoxTestDirPage", true}};
  for (const Checked& row : checks) {
    EXPECT_EQ(form.Find<QCheckBox>(row.control)->isChecked(), row.on) << row.control;
  }
  EXPECT_EQ(form.Find<QSpinBox>("SpinEditMaxWait")->value(), -15);
  EXPECT_EQ(form.window().windowTitle(),
            "Scanner 2 - Пакетное распознавание (Hot Folder for  ABBYY® FineReader 8.0 "
            "Professional Edition :)");
}

// A settings file the store cannot take whole: the window opens with what
// it could take and says what it could not.
TEST(WindowBinding, BadNumberInTheSettingsFileKeepsTheDefaultAndIsReported) {
  WindowUnderTest form;
  WriteFile(form.programFolder() + "ops.txt",
            "EditDirImg.Text=/srv/in\r\nSpinEditMaxWait.Value=two minutes\r\n");
  MessageBoxAnswerer answerer;
  form.Open();
  EXPECT_EQ(form.Find<QLineEdit>("EditDirImg")->text(), "/srv/in");
  EXPECT_EQ(form.Find<QSpinBox>("SpinEditMaxWait")->value(), 120);
  const QString log = form.Find<QPlainTextEdit>("MLog")->toPlainText() + answerer.texts.join("\n");
  EXPECT_TRUE(log.contains(QStringLiteral("two minutes"))) << log.toStdString();
}

TEST(WindowBinding, FirstStartShowsTheProgramFolderAndClosingSavesWhatWasEdited) {
  WindowUnderTest form;
  form.Open();
  EXPECT_EQ(form.Find<QLineEdit>("EditDirImg")->text().toStdString(), form.programFolder());
  EXPECT_FALSE(Exists(form.programFolder() + "ops.txt"));

  form.Find<QLineEdit>("EditDirImg")->setText(QStringLiteral("/srv/входящие"));
  form.Find<QCheckBox>("CBoxSaveHtml")->click();
  form.Find<QSpinBox>("SpinEditMaxWait")->setValue(-3);
  form.Find<QLineEdit>("EditPassword")->setText(QStringLiteral("never in the clear"));
  form.Destroy();

  const std::string saved = ReadFile(form.programFolder() + "ops.txt");
  const std::string expectedLines[] = {
      "EditDirImg.Text=/srv/входящие\r\n", "CheckBoxDelImg.Checked=0\r\n",
      "CBoxSaveHtml.Checked=1\r\n", "SpinEditMaxWait.Value=-3\r\n"};
  for (const std::string& line : expectedLines) {
    EXPECT_NE(saved.find(line), std::string::npos) << line << " in\n" << saved;
  }
  EXPECT_EQ(saved.find("never in the clear"), std::string::npos) << saved;
}

TEST(WindowBinding, FrontEndCallsLandInTheControls) {
  WindowUnderTest form;
  MainWindow& window = form.Open();

  window.Controller().AddLog("обработан файл /srv/a.jpg");
  window.Controller().AddLog("Ошибка , не могу удалить /srv/b.jpg");
  EXPECT_EQ(form.Find<QPlainTextEdit>("MLog")->toPlainText(),
            "обработан файл /srv/a.jpg\nОшибка , не могу удалить /srv/b.jpg");
  EXPECT_EQ(window.Controller().CurrentRun().log.size(), 2u);

  window.Controller().SetStatus("3 жду распознавание файла./srv/a.jpg");
  EXPECT_EQ(form.Find<QStatusBar>("StatusBar")->currentMessage(),
            "3 жду распознавание файла./srv/a.jpg");
  EXPECT_EQ(window.Controller().CurrentRun().status, "3 жду распознавание файла./srv/a.jpg");

  window.Controller().SetLastText("Первая строка\r\nвторая строка\r\n");
  EXPECT_EQ(form.Find<QPlainTextEdit>("MemoLastTxt")->toPlainText(),
            "Первая строка\nвторая строка\n");
  EXPECT_EQ(window.Controller().CurrentRun().lastText, "Первая строка\r\nвторая строка\r\n");

  window.Controller().ShowPage("<html><body><h1>Заголовок</h1><p>Text of the page</p></body></html>");
  const QString page = form.Find<QTextBrowser>("WebBrowser")->toPlainText();
  EXPECT_TRUE(page.contains(QStringLiteral("Заголовок"))) << page.toStdString();
  EXPECT_TRUE(page.contains(QStringLiteral("Text of the page"))) << page.toStdString();

  window.Controller().SetBusyCursor(true);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  window.Controller().SetBusyCursor(false);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  MessageBoxAnswerer answerer;
  window.Controller().ShowMessage("Не могу создать папку /srv/x");
  EXPECT_EQ(answerer.texts, QStringList{QStringLiteral("Не могу создать папку /srv/x")});
}

// The state holds text in the ANSI code page, whatever Qt takes for the
// local 8-bit encoding.
// Text crosses between the controls and the program as UTF-8 whatever the
// ANSI code page (the locale's character set).
TEST(WindowBinding, TextCrossesAsUtf8WhateverTheAnsiCodePage) {
  for (const char* codePage : {"CP1251", "KOI8-R", "UTF-8"}) {
    SCOPED_TRACE(codePage);
    ScopedAnsiCodePage ansi(codePage);
    WindowUnderTest form;
    MainWindow& window = form.Open();
    form.Find<QLineEdit>("EditDirImg")->setText(QStringLiteral("/srv/Скан"));
    EXPECT_EQ(window.Controller().CurrentSettings().hotFolder, "/srv/Скан");
    window.Controller().AddLog("обработан файл /srv/Скан/σελίδα.png");
    EXPECT_EQ(form.Find<QPlainTextEdit>("MLog")->toPlainText(),
              QStringLiteral("обработан файл /srv/Скан/σελίδα.png"));
    window.Controller().SetStatus("Жду");
    EXPECT_EQ(form.Find<QStatusBar>("StatusBar")->currentMessage(), QStringLiteral("Жду"));
  }
}

// A page is shown without fetching what it refers to: it comes from outside.
TEST(WindowBinding, PageViewFetchesNothingThePageRefersTo) {
  WindowUnderTest form;
  form.Open();
  TempDir pictures;
  WriteFile(pictures / "picture.txt", "local file a page could point at");
  auto* view = form.Find<QTextBrowser>("WebBrowser");
  for (const QUrl& url : {QUrl::fromLocalFile(QString::fromStdString(pictures / "picture.txt")),
                          QUrl(QStringLiteral("http://example.invalid/a.png")),
                          QUrl(QStringLiteral("picture.txt"))}) {
    SCOPED_TRACE(url.toString().toStdString());
    EXPECT_FALSE(view->loadResource(QTextDocument::ImageResource, url).isValid());
  }
}

// The "Htm" view reads a page in the character set the page declares (by a
// byte-order mark or a <meta>), as the converter does, and an undeclared
// page in the ANSI code page.
TEST(WindowBinding, PageViewReadsThePageInItsOwnCharacterSet) {
  struct Case {
    const char* name;
    const char* ansiCodePage;
    std::string page;
  };
  const std::string body1251 = "\xC7\xE0\xE3\xEE\xEB\xEE\xE2\xEE\xEA";  // "Заголовок"
  const std::string bodyKoi8 = "\xFA\xC1\xC7\xCF\xCC\xCF\xD7\xCF\xCB";
  const std::string bodyUtf8 = "Заголовок";
  const Case cases[] = {
      {"meta charset windows-1251", "UTF-8",
       "<html><head><meta charset=\"windows-1251\"></head><body><p>" + body1251 + "</p></body></html>"},
      {"http-equiv koi8-r", "CP1251",
       "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=koi8-r\">"
       "</head><body><p>" + bodyKoi8 + "</p></body></html>"},
      {"meta charset utf-8", "CP1251",
       "<html><head><meta charset=\"utf-8\"></head><body><p>" + bodyUtf8 + "</p></body></html>"},
      {"byte-order mark", "CP1251", "\xEF\xBB\xBF<html><body><p>" + bodyUtf8 + "</p></body></html>"},
      {"undeclared", "CP1251", "<html><body><p>" + body1251 + "</p></body></html>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedAnsiCodePage ansi(c.ansiCodePage);
    WindowUnderTest form;
    form.Open().Controller().ShowPage(c.page);
    EXPECT_EQ(form.Find<QTextBrowser>("WebBrowser")->toPlainText().trimmed(),
              QStringLiteral("Заголовок"));
  }
}

// What a folder chooser shows when it opens, and what it did.
struct PickerSeen {
  bool seen = false;
  QString title;
  QString prompt;        // the text shown inside the chooser
  bool promptVisible = false;
  QString preselected;   // the folder selected when it opened
  QStringList buttons;   // the captions of its visible buttons
  bool listsFiles = true;
  QRect placed;
  QRect screenArea;
};

// Each "?" button opens the folder chooser for its own field: folders only,
// the prompt visible inside it, Qt's texts in the window's language, no
// button that makes folders, centred on the screen, the field's folder
// selected.
TEST(WindowBinding, FolderPickersFillTheirFieldOrLeaveItOnCancel) {
  struct Case {
    const char* button;
    const char* field;
    bool fieldHoldsFolder;  // else it holds a path that does not exist
    bool choose;            // else cancel
  };
  const Case cases[] = {
      {"ButtonGetDirImg", "EditDirImg", true, true},
      {"ButtonGetDirImg", "EditDirImg", false, false},
      {"ButtonGetDirImg", "EditDirImg", true, false},
      {"ButtonGetPathSaveHtml", "EditPathSaveHtml", true, true},
      {"ButtonGetPathSaveHtml", "EditPathSaveHtml", false, true},
      {"ButtonGetPathSaveHtml", "EditPathSaveHtml", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.button) + (c.fieldHoldsFolder ? " folder" : " missing") +
                 (c.choose ? " choose" : " cancel"));
    WindowUnderTest form;
    MainWindow& window = form.Open();
    window.show();
    TempDir start;
    WriteFile(start / "page.txt", "a file, which the chooser does not list");
    TempDir target;
    const QString startText = c.fieldHoldsFolder
                                  ? QString::fromStdString(start.path())
                                  : QString::fromStdString(start / "not there");
    auto* field = form.Find<QLineEdit>(c.field);
    field->setText(startText);

    PickerSeen seen;
    Repeating answer(20, [&] {
      auto* picker = qobject_cast<FolderPicker*>(QApplication::activeModalWidget());
      if (!picker || seen.seen) return;
      seen.seen = true;
      seen.title = picker->windowTitle();
      for (auto* label : picker->findChildren<QLabel*>()) {
        if (label->isVisible()) {
          seen.prompt += label->text();
          seen.promptVisible = true;
        }
      }
      seen.preselected = picker->SelectedFolder();
      for (auto* button : picker->findChildren<QAbstractButton*>()) {
        if (button->isVisible()) seen.buttons << button->text();
      }
      auto* tree = picker->findChild<QTreeView*>();
      const auto* model = tree ? qobject_cast<const QFileSystemModel*>(tree->model()) : nullptr;
      seen.listsFiles = !model || (model->filter() & QDir::Files);
      seen.placed = picker->frameGeometry();
      seen.screenArea = picker->screen()->geometry();
      if (c.choose) {
        picker->SelectFolder(QString::fromStdString(target.path()));
        QMetaObject::invokeMethod(picker, "accept");
      } else {
        QMetaObject::invokeMethod(picker, "reject");
      }
    });
    form.Find<QPushButton>(c.button)->click();

    ASSERT_TRUE(seen.seen);
    EXPECT_EQ(seen.title, QStringLiteral(" Выбор каталога "));
    EXPECT_EQ(seen.prompt, QStringLiteral(" Выбор каталога "));
    EXPECT_FALSE(seen.listsFiles);
    // OK and Cancel in the window's language, and nothing else.
    EXPECT_EQ(seen.buttons.size(), 2) << seen.buttons.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(seen.buttons.contains(QStringLiteral("Отмена")))
        << seen.buttons.join(QLatin1Char('|')).toStdString();
    // Centred on the screen (the window itself sits at its top-left corner),
    // give or take the width of a frame.
    EXPECT_LE(std::abs(seen.placed.center().x() - seen.screenArea.center().x()), 3);
    EXPECT_LE(std::abs(seen.placed.center().y() - seen.screenArea.center().y()), 3);
    if (c.fieldHoldsFolder) {
      EXPECT_EQ(seen.preselected, startText);
    } else {
      // Nothing, or the top of the tree once the tree has the focus.
      EXPECT_TRUE(seen.preselected.isEmpty() || seen.preselected == QDir::rootPath())
          << seen.preselected.toStdString();
    }
    const QString expected = c.choose ? QString::fromStdString(target.path()) : startText;
    EXPECT_EQ(field->text(), expected);
    EXPECT_EQ(QString::fromStdString(c.field == std::string("EditDirImg")
                                         ? window.Controller().CurrentSettings().hotFolder
                                         : window.Controller().CurrentSettings().archiveFolder),
              expected);
  }
}

// The five association buttons each write and run their own batch file in
// the current directory.
TEST(WindowBinding, AssociationButtonsRunTheirCommands) {
  WindowUnderTest form;
  form.Open();
  // A saved association, so that (4) has something to restore.
  WriteFile(form.currentDir() / "OldAssosHtm.txt", ".htm=htmlfile\r\n");
  struct Case {
    const char* button;
    const char* batch;
  };
  const Case cases[] = {{"ButtonFTYPE", "mFTYPE.bat"},
                        {"ButtonSaveAss", "defASSOC.bat"},
                        {"ButtonAppAss", "mASSOC.bat"},
                        {"ButtonRestoreAss", "oASSOC.bat"},
                        {"ButtonASSOCHtm", "dASSOC.bat"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    const std::string batch = form.currentDir() / c.batch;
    EXPECT_FALSE(Exists(batch));
    form.Find<QPushButton>(c.button)->click();
    EXPECT_TRUE(Exists(batch));
  }
}

}  // namespace
}  // namespace vornel::test
