// The window as drawn: controls, places, captions, hints, keyboard order and
// how the controls follow the window when it is resized.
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

#include "tests/ui/window_test_support.h"

namespace vornel::test {
namespace {

// The tab sheets are drawn 720 x 635; the tab control's frame depends on the
// style, so tests that check places first size the window to give the
// sheets exactly that size.
const QSize kSheetDesign(720, 635);

class WindowLayout : public testing::Test {
 protected:
  void SetUp() override {
    form_.Open().show();
    QApplication::processEvents();
  }

  QWidget* Sheet() { return form_.Find<QWidget>("TabSheetControl"); }

  void SizeSheetsToDesign() {
    ShowTab(0);
    const QSize extra = Sheet()->size() - kSheetDesign;
    form_.window().resize(form_.window().size() - extra);
    SettleSheetAt(kSheetDesign);
  }

  // A new window size reaches the sheets through the platform's queue of
  // window events; wait (bounded) until it has.
  // Only the current tab follows the window at once, so show the first.
  void SettleSheetAt(QSize expected) {
    form_.Find<QTabWidget>("PageControlMain")->setCurrentIndex(0);
    for (int round = 0; round < 200 && Sheet()->size() != expected; ++round) {
      QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    ASSERT_EQ(Sheet()->size(), expected);
  }

  void ShowTab(int index) {
    form_.Find<QTabWidget>("PageControlMain")->setCurrentIndex(index);
    QApplication::processEvents();
  }

  WindowUnderTest form_;
};

TEST_F(WindowLayout, WindowOpensAtTheTopLeftWithItsSizeCaptionAndFont) {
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

TEST_F(WindowLayout, TabsCarryTheirCaptionsAndOpenOnTheFirst) {
  struct Tab {
    const char* control;
    const char* sheet;
    const char* caption;
  };
  const Tab tabs[] = {
      {"PageControlMain", "TabSheetControl", "Настройки-Управление (Control)"},
      {"PageControlMain", "TabSheetWebB", "Последний документ (Last document)"},
      {"PageControlMain", "TabSheetHelp", "Помощь - Help"},
      {"PageControlMain", "TabSheetExit", "Выход - Exit"},
      {"PageControlDoc", "TabSheetHtm", "Htm"},
      {"PageControlDoc", "TabSheetTxt", "Txt"},
  };
  int indexInControl = 0;
  QString previousControl;
  for (const Tab& tab : tabs) {
    SCOPED_TRACE(tab.sheet);
    if (previousControl != tab.control) indexInControl = 0;
    previousControl = tab.control;
    auto* control = form_.Find<QTabWidget>(tab.control);
    auto* sheet = form_.Find<QWidget>(tab.sheet);
    EXPECT_EQ(control->indexOf(sheet), indexInControl++);
    EXPECT_EQ(control->tabText(control->indexOf(sheet)), QString::fromUtf8(tab.caption));
    EXPECT_EQ(control->currentIndex(), 0);
  }
  // The last document's tab control sits in a group box without caption.
  auto* docBox = form_.Find<QGroupBox>("GroupBoxLastDoc");
  EXPECT_TRUE(docBox->title().isEmpty());
  EXPECT_TRUE(docBox->isAncestorOf(form_.Find<QTabWidget>("PageControlDoc")));
  EXPECT_TRUE(form_.Find<QWidget>("TabSheetHtm")->isAncestorOf(form_.Find<QTextBrowser>("WebBrowser")));
  EXPECT_TRUE(form_.Find<QWidget>("TabSheetTxt")->isAncestorOf(form_.Find<QPlainTextEdit>("MemoLastTxt")));
}

// Where the font in use is wider than the one the window was drawn for, a
// check box may grow to the right and a control beside a label may move
// right, so that no caption is cut; the rest stays as drawn.
enum Fit { kAsDrawn, kMayWiden, kMayMoveRight };

struct Placed {
  const char* name;
  const char* parent;
  int tab;  // of PageControlMain
  QRect place;  // width and height 0: only the position is given
  const char* caption;  // nullptr: the control has none of its own
  const char* hint;
  Fit fit = kAsDrawn;
};

const Placed kPlaces[] = {
    {"GroupBoxFROp", "TabSheetControl", 0, {0, 0, 720, 77},
     " Командная строка для запуска FineOCR.exe прим.: \"C:\\FR 8.0\\FineOCR.exe\" %ImgF%  /send WebBrowser", ""},
    {"EditCmdFR", "GroupBoxFROp", 0, {3, 16, 714, 21}, nullptr, ""},
    {"LabelDomain", "GroupBoxFROp", 0, {16, 48, 0, 0}, "Domain", ""},
    {"EditDomain", "GroupBoxFROp", 0, {57, 45, 121, 21}, nullptr, ""},
    {"LabelUserName", "GroupBoxFROp", 0, {200, 48, 0, 0}, "UserName", ""},
    {"EditUserName", "GroupBoxFROp", 0, {257, 45, 121, 21}, nullptr, ""},
    {"LabelPassword", "GroupBoxFROp", 0, {401, 48, 0, 0}, "Password", ""},
    {"EditPassword", "GroupBoxFROp", 0, {457, 45, 121, 21}, nullptr, ""},
    {"GroupBoxOCR", "TabSheetControl", 0, {0, 77, 720, 64},
     "Каталог с изображением для преобразования в текстовый файл.(The directory with image for "
     "transformation in text file, Hot Folder)", ""},
    {"EditDirImg", "GroupBoxOCR", 0, {3, 16, 654, 21}, nullptr, ""},
    {"ButtonGetDirImg", "GroupBoxOCR", 0, {668, 16, 43, 21}, "?", ""},
    {"CheckBoxDelImg", "GroupBoxOCR", 0, {3, 42, 575, 17},
     "Удалять файлы изображений после их распознвания. (Delete  image files after their recognition.)", "", kMayWiden},
    {"GBoxPathSaveHtml", "TabSheetControl", 0, {0, 141, 720, 88},
     " Папка, где будут создаваться новые папки с результатом распознавания в виде *.htm файлов и "
     "файлов изображений к ним ", ""},
    {"EditPathSaveHtml", "GBoxPathSaveHtml", 0, {3, 16, 654, 21}, nullptr, ""},
    {"ButtonGetPathSaveHtml", "GBoxPathSaveHtml", 0, {668, 16, 43, 21}, "?", ""},
    {"CBoxSaveHtml", "GBoxPathSaveHtml", 0, {3, 43, 398, 15},
     "Сохранять результат распоз. в виде *.htm файлов и файлов изобр. к ним  ",
     "имя папки для *.htm файла это имя файла с изображением страницы, Важно что бы эти мена были "
     "уникальны!", kMayWiden},
    {"CkBoxDivDir", "GBoxPathSaveHtml", 0, {419, 43, 278, 15},
     "Создавать подпапки (2 первых символа от имени)",
     "папка для *.htm создается в подпапке с именем из 2-ух первых симв. имени папки", kMayWiden},
    {"CBoxTestDirPage", "GBoxPathSaveHtml", 0, {3, 61, 638, 15},
     "Не сохранять результат распоз. в виде *.htm файлов и файлов изобр. к ним,  если страница "
     "ранее была распознана",
     "Проверяем, есть ли уже папка с результатами распознавания конкретной страницы. Если есть не "
     "сохраняем повторно результаты OCR", kMayWiden},
    {"GroupBoxAcEx", "TabSheetControl", 0, {0, 229, 720, 144},
     "Изменение сопоставлений файлов, берем обработку *.htm файлов на себя.(take the processing *. "
     "htm files themselves.)", ""},
    {"ButtonFTYPE", "GroupBoxAcEx", 0, {7, 16, 705, 17},
     "(1) Создаем свой тип файла.(Create a file type) = FTYPE HtmForVornel=Vornel.exe %1", ""},
    {"ButtonSaveAss", "GroupBoxAcEx", 0, {7, 39, 705, 18},
     "(2) Сохраняем старое сопоставление файла *.htm.(Save the old comparison of the file *. htm)", ""},
    {"ButtonAppAss", "GroupBoxAcEx", 0, {7, 63, 705, 18},
     "(3) Назначаем новое сопост. файла *.htm<=>HtmForVornel(Appoints new associations file *. htm "
     "<=> HtmForVornel)", ""},
    {"ButtonRestoreAss", "GroupBoxAcEx", 0, {7, 88, 705, 18},
     "(4) Востанвливаем сопост. файла *.htm (Restore associations file *. htm )", ""},
    {"ButtonASSOCHtm", "GroupBoxAcEx", 0, {7, 112, 705, 18},
     "Выполнить команду \"ASSOC .htm=htmlfile\" (Run the command \"ASSOC. Htm = htmlfile\")", ""},
    {"GroupBoxControl", "TabSheetControl", 0, {0, 373, 720, 75}, "Управление (Control)", ""},
    {"ButtonStartOne", "GroupBoxControl", 0, {7, 16, 194, 29}, "Запуск однократно.(Start once)", ""},
    {"ButtonStart", "GroupBoxControl", 0, {207, 15, 178, 30}, "Запуск! (Start Hot Folder)", ""},
    {"ButtonStop", "GroupBoxControl", 0, {391, 15, 320, 30}, "СТОП! (STOP)", ""},
    {"LabelMaxWait", "GroupBoxControl", 0, {16, 51, 0, 0},
     "Макс. время распознавания одной страницы(Max. wait FineOCR and kill it)", ""},
    {"SpinEditMaxWait", "GroupBoxControl", 0, {392, 48, 49, 22}, nullptr, "", kMayMoveRight},
    {"GroupBoxLog", "TabSheetControl", 0, {0, 448, 720, 635 - 448},
     " Протокол работы.(The Protocol of the work.) ", ""},
    {"ButtonExit", "TabSheetExit", 3, {320, 555, 382, 60}, "Был рад Вам почочь! Выход-Exit  тут :)", ""},
};

QString Caption(const QWidget* widget) {
  const QVariant title = widget->property("title");
  return title.isValid() ? title.toString() : widget->property("text").toString();
}

TEST_F(WindowLayout, ControlsSitWhereDrawnWithTheirCaptionsAndHints) {
  SizeSheetsToDesign();
  for (const Placed& row : kPlaces) {
    SCOPED_TRACE(row.name);
    ShowTab(row.tab);
    auto* widget = form_.Find<QWidget>(row.name);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->parentWidget()->objectName(), row.parent);
    const QRect placed = widget->geometry();
    if (row.place.width() == 0) {
      EXPECT_EQ(placed.topLeft(), row.place.topLeft());
    } else if (row.fit == kMayWiden) {
      EXPECT_EQ(placed.topLeft(), row.place.topLeft());
      EXPECT_EQ(placed.height(), row.place.height());
      EXPECT_GE(placed.width(), row.place.width());
    } else if (row.fit == kMayMoveRight) {
      EXPECT_EQ(placed.top(), row.place.top());
      EXPECT_EQ(placed.size(), row.place.size());
      EXPECT_GE(placed.left(), row.place.left());
    } else {
      EXPECT_EQ(placed, row.place);
    }
    if (row.caption) {
      EXPECT_EQ(Caption(widget), QString::fromUtf8(row.caption));
    }
    EXPECT_EQ(widget->toolTip(), QString::fromUtf8(row.hint));
  }
}

TEST_F(WindowLayout, ControlsFollowTheWindowWhenItIsResized) {
  struct Follow {
    const char* name;
    int tab;
    int dx, dy, dw, dh;  // per pixel the window grows: 1 follows, 0 stays
  };
  const Follow rows[] = {
      {"GroupBoxFROp", 0, 0, 0, 1, 0},     {"EditCmdFR", 0, 0, 0, 1, 0},
      {"EditDomain", 0, 0, 0, 0, 0},       {"EditPassword", 0, 0, 0, 0, 0},
      {"GroupBoxOCR", 0, 0, 0, 1, 0},      {"EditDirImg", 0, 0, 0, 1, 0},
      {"ButtonGetDirImg", 0, 1, 0, 0, 0},  {"CheckBoxDelImg", 0, 0, 0, 0, 0},
      {"GBoxPathSaveHtml", 0, 0, 0, 1, 0}, {"EditPathSaveHtml", 0, 0, 0, 1, 0},
      {"ButtonGetPathSaveHtml", 0, 1, 0, 0, 0}, {"CkBoxDivDir", 0, 0, 0, 0, 0},
      {"GroupBoxAcEx", 0, 0, 0, 1, 0},     {"ButtonFTYPE", 0, 0, 0, 1, 0},
      {"ButtonASSOCHtm", 0, 0, 0, 1, 0},   {"GroupBoxControl", 0, 0, 0, 1, 0},
      {"ButtonStartOne", 0, 0, 0, 0, 0},   {"ButtonStart", 0, 0, 0, 0, 0},
      {"ButtonStop", 0, 0, 0, 1, 0},       {"SpinEditMaxWait", 0, 0, 0, 0, 0},
      {"GroupBoxLog", 0, 0, 0, 1, 1},      {"ButtonExit", 3, 1, 1, 0, 0},
  };
  const QSize growth(150, 90);
  for (const QSize change : {growth, QSize(-40, -30)}) {
    SizeSheetsToDesign();
    std::vector<QRect> before;
    for (const Follow& row : rows) {
      ShowTab(row.tab);
      before.push_back(form_.Find<QWidget>(row.name)->geometry());
    }
    form_.window().resize(form_.window().size() + change);
    SettleSheetAt(kSheetDesign + change);
    for (std::size_t i = 0; i < std::size(rows); ++i) {
      const Follow& row = rows[i];
      SCOPED_TRACE(row.name);
      ShowTab(row.tab);
      const QRect expected(before[i].x() + row.dx * change.width(),
                           before[i].y() + row.dy * change.height(),
                           before[i].width() + row.dw * change.width(),
                           before[i].height() + row.dh * change.height());
      EXPECT_EQ(form_.Find<QWidget>(row.name)->geometry(), expected);
    }
  }
  // The log fills its box whatever the size.
  auto* log = form_.Find<QPlainTextEdit>("MLog");
  EXPECT_TRUE(form_.Find<QGroupBox>("GroupBoxLog")->contentsRect().contains(log->geometry()));
  EXPECT_GT(log->width(), 700 - 40);
}

// The order in which Tab visits the settings sheet, by group box.
TEST_F(WindowLayout, TabKeyVisitsTheGroupBoxesInTheirKeyboardOrder) {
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
TEST_F(WindowLayout, TabInTheLogMovesOnAndTheLogStaysAsWritten) {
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
  EXPECT_EQ(log->toPlainText(), QStringLiteral("обработан файл /srv/a.jpg"));
  EXPECT_EQ(QApplication::focusWidget(), form_.Find<QLineEdit>("EditPathSaveHtml"));
}

TEST_F(WindowLayout, PasswordShowsAStarPerCharacter) {
  auto* password = form_.Find<QLineEdit>("EditPassword");
  password->setText(QStringLiteral("s3cr\u00e9t"));
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);
  EXPECT_EQ(password->displayText(), QStringLiteral("******"));
}

TEST_F(WindowLayout, LimitBoxHasNoBoundsAndStartsAt120) {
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

TEST_F(WindowLayout, MemosAreSetUpForTheirUse) {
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
TEST_F(WindowLayout, HelpCoversEveryTopic) {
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
