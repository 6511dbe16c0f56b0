// The window's controls, their places, captions and hints, all in one place.
// Places are pixels at 96 dots per inch inside a tab sheet drawn 720 x 635;
// the anchors keep them in step when the window is resized.

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/anchors.h"
#include "ui/help_text.h"
#include "ui/limit_box.h"
#include "ui/main_window.h"
#include "ui/page_view.h"
#include "ui/readable_colors.h"

namespace vornel {
namespace {

constexpr int kClientWidth = 728;
constexpr int kClientHeight = 682;
constexpr int kStatusBarHeight = 19;
constexpr QSize kSheetDesignSize(720, 635);
constexpr int kGroupWidth = 720;
// The least contrast of text on its background that reads well for most eyes.
constexpr double kReadableContrast = 4.5;

// Widgets are owned by their parent, which deletes them with itself.
template <class Widget>
Widget* Create(QWidget* parent, const char* objectName) {
  auto* widget = new Widget(parent);
  widget->setObjectName(QString::fromLatin1(objectName));
  return widget;
}

// The places were drawn for Tahoma. Where it is missing, a narrow sans
// keeps the captions inside their controls better than the wider default.
QFont Tahoma(int pixelHeight) {
  QFont::insertSubstitutions(QStringLiteral("Tahoma"),
                             {QStringLiteral("DejaVu Sans Condensed"),
                              QStringLiteral("Liberation Sans Narrow"),
                              QStringLiteral("Liberation Sans")});
  QFont font(QStringLiteral("Tahoma"));
  font.setPixelSize(pixelHeight);
  return font;
}

// A child that fills its parent, with a small margin inside group boxes.
void Fill(QWidget* parent, QWidget* child, int margin) {
  auto* layout = new QVBoxLayout(parent);
  layout->setContentsMargins(margin, margin, margin, margin);
  layout->addWidget(child);
}

// There is no caption colour to ask for on every desktop; the theme's
// highlight colour is the one it uses for active, emphasised areas.
QColor ActiveCaptionColor() { return QPalette().color(QPalette::Active, QPalette::Highlight); }

QWidget* AddSheet(QTabWidget* tabs, const char* objectName, const QString& caption) {
  auto* sheet = new QWidget;
  sheet->setObjectName(QString::fromLatin1(objectName));
  tabs->addTab(sheet, caption);  // the tab control takes ownership
  return sheet;
}

// A group box of the settings sheet, the full width of the sheet.
QGroupBox* AddGroup(AnchorSet& sheet, QWidget* sheetWidget, const char* objectName, int top,
                    int height, const QString& caption, unsigned anchors = kAnchorStretch) {
  auto* box = Create<QGroupBox>(sheetWidget, objectName);
  box->setTitle(caption);
  sheet.Add(box, QRect(0, top, kGroupWidth, height), anchors);
  return box;
}

template <class Widget>
Widget* Place(AnchorSet& anchors, QWidget* parent, const char* objectName, QRect design,
              unsigned anchoring = kAnchorTopLeft) {
  auto* widget = Create<Widget>(parent, objectName);
  anchors.Add(widget, design, anchoring);
  return widget;
}

QLabel* PlaceLabel(QWidget* parent, const char* objectName, int left, int top,
                   const QString& caption) {
  auto* label = Create<QLabel>(parent, objectName);
  label->setText(caption);
  label->adjustSize();
  label->move(left, top);
  return label;
}

// The places were drawn for Tahoma. Where the font in use is wider, a check
// box whose caption would be cut grows to the right just enough to show it
// whole; otherwise it keeps its drawn size.
QCheckBox* PlaceCheckBox(AnchorSet& anchors, QWidget* parent, const char* objectName,
                         QRect design, const QString& caption) {
  auto* box = Create<QCheckBox>(parent, objectName);
  box->setText(caption);
  design.setWidth(std::max(design.width(), box->sizeHint().width()));
  anchors.Add(box, design, kAnchorTopLeft);
  return box;
}

// A control drawn to the right of a label on the same line moves right, if
// it must, so that the label's text is not covered.
QRect ClearOfLabel(QRect design, const QLabel& label) {
  constexpr int kGapAfterLabel = 6;
  design.moveLeft(std::max(design.left(), label.geometry().right() + 1 + kGapAfterLabel));
  return design;
}

}  // namespace

void TFormFRCmd::BuildLayout() {
  setObjectName(QStringLiteral("FormFRCmd"));
  setWindowTitle(QString::fromUtf8(kDesignCaption));
  setFont(Tahoma(11));

  StatusBar = Create<QStatusBar>(this, "StatusBar");
  StatusBar->setFixedHeight(kStatusBarHeight);
  setStatusBar(StatusBar);

  PageControlMain = Create<QTabWidget>(this, "PageControlMain");
  setCentralWidget(PageControlMain);

  // Tab 1: settings and control.
  TabSheetControl =
      AddSheet(PageControlMain, "TabSheetControl", QStringLiteral("Настройки-Управление (Control)"));
  auto* sheet = new AnchorSet(TabSheetControl, kSheetDesignSize);

  GroupBoxFROp = AddGroup(
      *sheet, TabSheetControl, "GroupBoxFROp", 0, 77,
      QStringLiteral(" Командная строка для запуска FineOCR.exe прим.: \"C:\\FR 8.0\\FineOCR.exe\" "
                     "%ImgF%  /send WebBrowser"));
  {
    auto* box = new AnchorSet(GroupBoxFROp, QSize(kGroupWidth, 77));
    EditCmdFR = Place<QLineEdit>(*box, GroupBoxFROp, "EditCmdFR", {3, 16, 714, 21}, kAnchorStretch);
    LabelDomain = PlaceLabel(GroupBoxFROp, "LabelDomain", 16, 48, QStringLiteral("Domain"));
    EditDomain = Place<QLineEdit>(*box, GroupBoxFROp, "EditDomain", {57, 45, 121, 21});
    LabelUserName = PlaceLabel(GroupBoxFROp, "LabelUserName", 200, 48, QStringLiteral("UserName"));
    EditUserName = Place<QLineEdit>(*box, GroupBoxFROp, "EditUserName", {257, 45, 121, 21});
    LabelPassword = PlaceLabel(GroupBoxFROp, "LabelPassword", 401, 48, QStringLiteral("Password"));
    EditPassword = Place<QLineEdit>(*box, GroupBoxFROp, "EditPassword", {457, 45, 121, 21});
    EditPassword->setEchoMode(QLineEdit::Password);
    // A star per character, as drawn, instead of the style's bullet.
    EditPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
  }

  GroupBoxOCR = AddGroup(
      *sheet, TabSheetControl, "GroupBoxOCR", 77, 64,
      QStringLiteral("Каталог с изображением для преобразования в текстовый файл.(The directory "
                     "with image for transformation in text file, Hot Folder)"));
  {
    auto* box = new AnchorSet(GroupBoxOCR, QSize(kGroupWidth, 64));
    EditDirImg = Place<QLineEdit>(*box, GroupBoxOCR, "EditDirImg", {3, 16, 654, 21}, kAnchorStretch);
    ButtonGetDirImg =
        Place<QPushButton>(*box, GroupBoxOCR, "ButtonGetDirImg", {668, 16, 43, 21}, kAnchorTopRight);
    ButtonGetDirImg->setText(QStringLiteral("?"));
    CheckBoxDelImg = PlaceCheckBox(
        *box, GroupBoxOCR, "CheckBoxDelImg", {3, 42, 575, 17},
        QStringLiteral("Удалять файлы изображений после их распознвания. (Delete  image files "
                       "after their recognition.)"));
  }

  GBoxPathSaveHtml = AddGroup(
      *sheet, TabSheetControl, "GBoxPathSaveHtml", 141, 88,
      QStringLiteral(" Папка, где будут создаваться новые папки с результатом распознавания в виде "
                     "*.htm файлов и файлов изображений к ним "));
  {
    auto* box = new AnchorSet(GBoxPathSaveHtml, QSize(kGroupWidth, 88));
    EditPathSaveHtml = Place<QLineEdit>(*box, GBoxPathSaveHtml, "EditPathSaveHtml",
                                        {3, 16, 654, 21}, kAnchorStretch);
    ButtonGetPathSaveHtml = Place<QPushButton>(*box, GBoxPathSaveHtml, "ButtonGetPathSaveHtml",
                                               {668, 16, 43, 21}, kAnchorTopRight);
    ButtonGetPathSaveHtml->setText(QStringLiteral("?"));
    CBoxSaveHtml = PlaceCheckBox(
        *box, GBoxPathSaveHtml, "CBoxSaveHtml", {3, 43, 398, 15},
        QStringLiteral("Сохранять результат распоз. в виде *.htm файлов и файлов изобр. к ним  "));
    CBoxSaveHtml->setToolTip(
        QStringLiteral("имя папки для *.htm файла это имя файла с изображением страницы, Важно что "
                       "бы эти мена были уникальны!"));
    CkBoxDivDir = PlaceCheckBox(*box, GBoxPathSaveHtml, "CkBoxDivDir", {419, 43, 278, 15},
                                QStringLiteral("Создавать подпапки (2 первых символа от имени)"));
    CkBoxDivDir->setToolTip(
        QStringLiteral("папка для *.htm создается в подпапке с именем из 2-ух первых симв. имени "
                       "папки"));
    CBoxTestDirPage = PlaceCheckBox(
        *box, GBoxPathSaveHtml, "CBoxTestDirPage", {3, 61, 638, 15},
        QStringLiteral("Не сохранять результат распоз. в виде *.htm файлов и файлов изобр. к ним,  "
                       "если страница ранее была распознана"));
    CBoxTestDirPage->setToolTip(
        QStringLiteral("Проверяем, есть ли уже папка с результатами распознавания конкретной "
                       "страницы. Если есть не сохраняем повторно результаты OCR"));
  }

  GroupBoxAcEx = AddGroup(
      *sheet, TabSheetControl, "GroupBoxAcEx", 229, 144,
      QStringLiteral("Изменение сопоставлений файлов, берем обработку *.htm файлов на себя.(take "
                     "the processing *. htm files themselves.)"));
  {
    auto* box = new AnchorSet(GroupBoxAcEx, QSize(kGroupWidth, 144));
    auto addButton = [&](const char* name, int top, int height, const QString& caption) {
      auto* button =
          Place<QPushButton>(*box, GroupBoxAcEx, name, {7, top, 705, height}, kAnchorStretch);
      button->setText(caption);
      return button;
    };
    ButtonFTYPE = addButton(
        "ButtonFTYPE", 16, 17,
        QStringLiteral("(1) Создаем свой тип файла.(Create a file type) = FTYPE "
                       "HtmForVornel=Vornel.exe %1"));
    ButtonSaveAss = addButton(
        "ButtonSaveAss", 39, 18,
        QStringLiteral("(2) Сохраняем старое сопоставление файла *.htm.(Save the old comparison of "
                       "the file *. htm)"));
    ButtonAppAss = addButton(
        "ButtonAppAss", 63, 18,
        QStringLiteral("(3) Назначаем новое сопост. файла *.htm<=>HtmForVornel(Appoints new "
                       "associations file *. htm <=> HtmForVornel)"));
    ButtonRestoreAss = addButton(
        "ButtonRestoreAss", 88, 18,
        QStringLiteral("(4) Востанвливаем сопост. файла *.htm (Restore associations file *. htm )"));
    ButtonASSOCHtm = addButton(
        "ButtonASSOCHtm", 112, 18,
        QStringLiteral("Выполнить команду \"ASSOC .htm=htmlfile\" (Run the command \"ASSOC. Htm = "
                       "htmlfile\")"));
  }

  GroupBoxControl = AddGroup(*sheet, TabSheetControl, "GroupBoxControl", 373, 75,
                             QStringLiteral("Управление (Control)"));
  {
    auto* box = new AnchorSet(GroupBoxControl, QSize(kGroupWidth, 75));
    ButtonStartOne =
        Place<QPushButton>(*box, GroupBoxControl, "ButtonStartOne", {7, 16, 194, 29});
    ButtonStartOne->setText(QStringLiteral("Запуск однократно.(Start once)"));
    ButtonStart = Place<QPushButton>(*box, GroupBoxControl, "ButtonStart", {207, 15, 178, 30});
    ButtonStart->setText(QStringLiteral("Запуск! (Start Hot Folder)"));
    ButtonStop = Place<QPushButton>(*box, GroupBoxControl, "ButtonStop", {391, 15, 320, 30},
                                    kAnchorStretch);
    ButtonStop->setText(QStringLiteral("СТОП! (STOP)"));
    LabelMaxWait = PlaceLabel(
        GroupBoxControl, "LabelMaxWait", 16, 51,
        QStringLiteral("Макс. время распознавания одной страницы(Max. wait FineOCR and kill it)"));
    SpinEditMaxWait = Place<LimitBox>(*box, GroupBoxControl, "SpinEditMaxWait",
                                      ClearOfLabel({392, 48, 49, 22}, *LabelMaxWait));
    SpinEditMaxWait->setValue(kDefaultMaxWait);
  }

  GroupBoxLog = AddGroup(*sheet, TabSheetControl, "GroupBoxLog", 448,
                         kSheetDesignSize.height() - 448,
                         QStringLiteral(" Протокол работы.(The Protocol of the work.) "), kAnchorAll);
  MLog = Create<QPlainTextEdit>(GroupBoxLog, "MLog");
  MLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The log is the program's record: it is read, not typed into, and Tab
  // goes on to the next control as the keyboard order says.
  MLog->setReadOnly(true);
  MLog->setTabChangesFocus(true);
  Fill(GroupBoxLog, MLog, 2);

  // The keyboard visits the group boxes in this order, not in their order
  // on the sheet.
  QWidget* const focusOrder[] = {
      EditCmdFR,      EditDomain,       EditUserName,     EditPassword,
      EditDirImg,     ButtonGetDirImg,  CheckBoxDelImg,   ButtonFTYPE,
      ButtonSaveAss,  ButtonAppAss,     ButtonRestoreAss, ButtonASSOCHtm,
      ButtonStartOne, ButtonStart,      ButtonStop,       SpinEditMaxWait,
      MLog,           EditPathSaveHtml, ButtonGetPathSaveHtml, CBoxSaveHtml,
      CkBoxDivDir,    CBoxTestDirPage};
  for (std::size_t i = 1; i < std::size(focusOrder); ++i) {
    setTabOrder(focusOrder[i - 1], focusOrder[i]);
  }

  // Tab 2: the last document, as a page and as text.
  TabSheetWebB =
      AddSheet(PageControlMain, "TabSheetWebB", QStringLiteral("Последний документ (Last document)"));
  GroupBoxLastDoc = Create<QGroupBox>(TabSheetWebB, "GroupBoxLastDoc");
  Fill(TabSheetWebB, GroupBoxLastDoc, 0);
  PageControlDoc = Create<QTabWidget>(GroupBoxLastDoc, "PageControlDoc");
  Fill(GroupBoxLastDoc, PageControlDoc, 2);
  TabSheetHtm = AddSheet(PageControlDoc, "TabSheetHtm", QStringLiteral("Htm"));
  WebBrowser = Create<PageView>(TabSheetHtm, "WebBrowser");
  Fill(TabSheetHtm, WebBrowser, 0);
  TabSheetTxt = AddSheet(PageControlDoc, "TabSheetTxt", QStringLiteral("Txt"));
  MemoLastTxt = Create<QPlainTextEdit>(TabSheetTxt, "MemoLastTxt");
  MemoLastTxt->setLineWrapMode(QPlainTextEdit::NoWrap);
  MemoLastTxt->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  MemoLastTxt->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Fill(TabSheetTxt, MemoLastTxt, 0);

  // Tab 3: help.
  TabSheetHelp = AddSheet(PageControlMain, "TabSheetHelp", QStringLiteral("Помощь - Help"));
  MemoHelp = Create<QPlainTextEdit>(TabSheetHelp, "MemoHelp");
  MemoHelp->setReadOnly(true);
  MemoHelp->setFont(Tahoma(15));
  MemoHelp->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  {
    QPalette palette = MemoHelp->palette();
    const QColor aqua(0x00, 0xFF, 0xFF);
    palette.setColor(QPalette::Text, aqua);
    // Light themes have a light highlight colour: darken it until the aqua
    // text reads well (a contrast of at least 4.5:1).
    palette.setColor(QPalette::Base,
                     DarkenedForContrast(ActiveCaptionColor(), aqua, kReadableContrast));
    MemoHelp->setPalette(palette);
  }
  MemoHelp->setPlainText(HelpText());
  Fill(TabSheetHelp, MemoHelp, 0);

  // Tab 4: exit.
  TabSheetExit = AddSheet(PageControlMain, "TabSheetExit", QStringLiteral("Выход - Exit"));
  {
    auto* exitSheet = new AnchorSet(TabSheetExit, kSheetDesignSize);
    ButtonExit = Place<QPushButton>(*exitSheet, TabSheetExit, "ButtonExit", {320, 555, 382, 60},
                                    kAnchorBottomRight);
    ButtonExit->setFont(Tahoma(19));
    ButtonExit->setText(QStringLiteral("Был рад Вам почочь! Выход-Exit  тут :)"));
  }

  PageControlMain->setCurrentIndex(0);
  PageControlDoc->setCurrentIndex(0);
  resize(kClientWidth, kClientHeight);
  move(0, 0);
}

}  // namespace vornel
