// What only the Qt window's layout shows (each control's place, caption,
// hint and anchors are tests/window/window_layout_test.cpp's, from the
// layout table): the window's size, place and font, the keyboard order,
// Tab in the log, the password and limit boxes, the memos and the help.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QKeyEvent>
#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/paths.h"
#include "tests/ui/window_test_support.h"

namespace vornel::test {
namespace {

class QtWindowLayout : public testing::Test {
 protected:
  void SetUp() override {
    form_.Open().show();
    QApplication::processEvents();
  }

  QWidget* Sheet() { return form_.Find<QWidget>("TabSheetControl"); }

  WindowUnderTest form_;
};

TEST_F(QtWindowLayout, WindowOpensAtTheTopLeftWithItsSizeCaptionAndFont) {
  MainWindow& window = form_.window();
  EXPECT_EQ(window.objectName(), "FormFRCmd");
  EXPECT_STREQ(window.metaObject()->className(), "vornel::MainWindow");
  EXPECT_EQ(window.windowTitle(),
            "Пакетное распознавание (Hot Folder for  ABBYY® FineReader 8.0 Professional Edition :)");
  EXPECT_EQ(window.size(), QSize(728, 682));
  EXPECT_EQ(window.pos(), QPoint(0, 0));
  EXPECT_FALSE(window.isMaximized());
  EXPECT_FALSE(window.isMinimized());
  EXPECT_EQ(window.font().family(), "Tahoma");
  EXPECT_EQ(window.font().pixelSize(), 11);

  auto* status = form_.Find<QStatusBar>("StatusBar");
  EXPECT_EQ(status->height(), 19);
  EXPECT_EQ(status->geometry().bottom(), 681);
  auto* pages = form_.Find<QTabWidget>("PageControlMain");
  EXPECT_EQ(pages->geometry(), QRect(0, 0, 728, 682 - 19));
}

// The log fills its box (how it follows the window is
// tests/window/window_layout_test.cpp's).
TEST_F(QtWindowLayout, LogFillsItsBox) {
  auto* log = form_.Find<QPlainTextEdit>("MLog");
  EXPECT_TRUE(form_.Find<QGroupBox>("GroupBoxLog")->contentsRect().contains(log->geometry()));
  EXPECT_GT(log->width(), 700 - 40);
}

// The order in which Tab visits the settings sheet, by group box.
TEST_F(QtWindowLayout, TabKeyVisitsTheGroupBoxesInTheirKeyboardOrder) {
  QWidget* sheet = Sheet();
  QStringList visited;
  QWidget* start = form_.Find<QLineEdit>("EditCmdFR");
  QWidget* widget = start;
  do {
    if ((widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && sheet->isAncestorOf(widget)) {
      for (QWidget* up = widget; up && up != sheet; up = up->parentWidget()) {
        if (qobject_cast<QGroupBox*>(up) && up->parentWidget() == sheet) {
          if (visited.isEmpty() || visited.back() != up->objectName()) visited << up->objectName();
          break;
        }
      }
    }
    widget = widget->nextInFocusChain();
  } while (widget != start);
  EXPECT_EQ(visited, QStringList({"GroupBoxFROp", "GroupBoxOCR", "GroupBoxAcEx", "GroupBoxControl",
                                  "GroupBoxLog", "GBoxPathSaveHtml"}));
}

// Tab in the log goes on to the next group box instead of typing into the
// log, which only the program writes.
TEST_F(QtWindowLayout, TabInTheLogMovesOnAndTheLogStaysAsWritten) {
  MainWindow& window = form_.window();
  window.Controller().AddLog("обработан файл /srv/a.jpg");
  QApplication::setActiveWindow(&window);
  auto* log = form_.Find<QPlainTextEdit>("MLog");
  log->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), log);

  for (const int key : {int(Qt::Key_X), int(Qt::Key_Tab)}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Tab ? "\t" : "x");
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, key == Qt::Key_Tab ? "\t" : "x");
    QApplication::sendEvent(QApplication::focusWidget(), &press);
    QApplication::sendEvent(QApplication::focusWidget(), &release);
  }
  // Below the first start's line that names the engine.
  EXPECT_EQ(log->toPlainText(), QString::fromStdString(OwnEngineFirstStartLine(ProgramFolder())) +
                                    QStringLiteral("\nобработан файл /srv/a.jpg"));
  EXPECT_EQ(QApplication::focusWidget(), form_.Find<QLineEdit>("EditPathSaveHtml"));
}

TEST_F(QtWindowLayout, PasswordShowsAStarPerCharacter) {
  auto* password = form_.Find<QLineEdit>("EditPassword");
  password->setText(QStringLiteral("s3cr\u00e9t"));
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);
  EXPECT_EQ(password->displayText(), QStringLiteral("******"));
}

TEST_F(QtWindowLayout, LimitBoxHasNoBoundsAndStartsAt120) {
  auto* spin = form_.Find<QSpinBox>("SpinEditMaxWait");
  EXPECT_EQ(spin->minimum(), INT_MIN);
  EXPECT_EQ(spin->maximum(), INT_MAX);
  EXPECT_EQ(spin->value(), 120);
}

// Contrast of two colours as the Web Content Accessibility Guidelines define
// it, from 1 to 21.
double Contrast(const QColor& first, const QColor& second) {
  auto luminance = [](const QColor& color) {
    auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) +
           0.0722 * linear(color.blueF());
  };
  const double a = luminance(first);
  const double b = luminance(second);
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

TEST_F(QtWindowLayout, MemosAreSetUpForTheirUse) {
  auto* help = form_.Find<QPlainTextEdit>("MemoHelp");
  EXPECT_TRUE(help->isReadOnly());
  EXPECT_EQ(help->font().family(), "Tahoma");
  EXPECT_EQ(help->font().pixelSize(), 15);
  // Aqua on a caption-like background of the theme's highlight hue, dark
  // enough for a contrast of at least 4.5:1.
  const QColor text = help->palette().color(QPalette::Text);
  const QColor background = help->palette().color(QPalette::Base);
  EXPECT_EQ(text, QColor(0, 255, 255));
  EXPECT_GE(Contrast(text, background), 4.5) << background.name().toStdString();
  const QColor highlight = QPalette().color(QPalette::Active, QPalette::Highlight);
  if (highlight.hsvHue() >= 0) {
    EXPECT_NEAR(background.hsvHue(), highlight.hsvHue(), 3);
  }
  EXPECT_EQ(help->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

  auto* last = form_.Find<QPlainTextEdit>("MemoLastTxt");
  EXPECT_EQ(last->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(last->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(form_.Find<QPlainTextEdit>("MLog")->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

  auto* exit = form_.Find<QPushButton>("ButtonExit");
  EXPECT_EQ(exit->font().family(), "Tahoma");
  EXPECT_EQ(exit->font().pixelSize(), 19);
}

// The help page covers what a user needs: purpose, how it works, set-up
// with the four buttons, the separate account and the hand-off.
TEST_F(QtWindowLayout, HelpCoversEveryTopic) {
  const QString help = form_.Find<QPlainTextEdit>("MemoHelp")->toPlainText();
  const char* topics[] = {
      "буфера обмена",  // results to files without the clipboard
      ".jpg", ".tif", ".png", ".bmp", ".txt",
      "(1)", "(2)", "(3)", "(4)", "команд",
      "отдельной учётной записью", "поверх",
      "Flag.txt", "вторую копию", "завершается", "только одна",
  };
  for (const char* topic : topics) {
    EXPECT_TRUE(help.contains(QString::fromUtf8(topic))) << topic;
  }
}

}  // namespace
}  // namespace vornel::test
