// What only the Qt window's binding shows (the cases both windows share are
// tests/window/window_binding_test.cpp): the limit's arrows, a Cyrillic
// folder in "ops.txt", the busy cursor and message box, text crossing as
// UTF-8 whatever the ANSI code page, the page view, the folder chooser and
// the association buttons.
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

#include "platform/paths.h"
#include "settings/setting_bindings.h"
#include "tests/ui/window_test_support.h"
#include "ui/folder_picker.h"

namespace vornel::test {
namespace {

// The arrows step the limit as well (the texts typed into its box are
// tests/window/window_binding_test.cpp's).
TEST(WindowBinding, LimitFollowsTheArrowsOfItsBox) {
  WindowUnderTest form;
  MainWindow& window = form.Open();
  form.Find<QSpinBox>("SpinEditMaxWait")->setValue(-20);
  EXPECT_EQ(window.Controller().CurrentSettings().limitSeconds, -20);
}

// "ops.txt" holds a folder of any characters (the code page here is UTF-8).
TEST(WindowBinding, ClosingSavesACyrillicFolderAsWritten) {
  WindowUnderTest form;
  form.Open();
  form.Find<QLineEdit>("EditDirImg")->setText(QStringLiteral("/srv/входящие"));
  form.Destroy();
  const std::string saved = ReadFile(form.programFolder() + "ops.txt");
  EXPECT_NE(saved.find("EditDirImg.Text=/srv/входящие\r\n"), std::string::npos) << saved;
}

// The busy cursor and the message box; the log, status line, last text and
// page are tests/window/window_binding_test.cpp's.
TEST(WindowBinding, BusyCursorAndMessageBox) {
  WindowUnderTest form;
  MainWindow& window = form.Open();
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
    // Below the first start's line that names the engine.
    EXPECT_EQ(form.Find<QPlainTextEdit>("MLog")->toPlainText(),
              QString::fromStdString(OwnEngineFirstStartLine(ProgramFolder())) +
                  QStringLiteral("\nобработан файл /srv/Скан/σελίδα.png"));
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
