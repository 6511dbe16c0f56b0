/*
 * Holds the main window's layout as one constexpr table of control rows, each naming its parent,
 * and answers lookups on it: the window's own layout, the rows, the keyboard order, a row by name,
 * and a tab sheet's index among its siblings. The rows are built by small constexpr helpers that
 * fill ControlLayout's positional fields in a single order. FittedPlace turns a row's 96-dpi place
 * into pixels, applying the row's options. AnchoredRect moves or stretches a place as its parent
 * grows past its design size.
 */
#include "window_layout/main_window_layout.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "window_layout/dpi_scale.h"

namespace vornel {
namespace {

// One axis: a control anchored to both edges grows with the parent, one
// anchored to the far edge only moves with it, any other stays put.
void AnchorAxis(int& position, int& length, bool nearEdge, bool farEdge, int growth) {
  // With growth 80, EditCmdFR, stretched at width 714, becomes 794 wide, while ButtonGetDirImg,
  // anchored right at left 668, moves to 748.
  if (nearEdge && farEdge) {
    length += growth;
  } else if (farEdge) {
    position += growth;
  }
}

// The design size shared by the settings sheet, the exit sheet and the window's own sheet, so they
// stay one value.
constexpr LayoutSize kSheet{720, 635};
constexpr int kGroupWidth = 720;
// The group boxes stack without gaps: 0+77, 77+64 = 141, 141+88 = 229, 229+144 = 373, 373+75 =
// 448. The log box then runs from 448 to the sheet's bottom, 635 - 448 = 187 high.
constexpr int kLogTop = 448;

constexpr WindowLayout kWindow{"FormFRCmd", {728, 682}, "Tahoma", 11, 19, "StatusBar", kSheet};

using enum ControlKind;
using enum Placement;

// A group box of the settings sheet: the full width, stretching with it.
constexpr ControlLayout Group(const char* name, int top, int height, const char* caption,
                              unsigned anchors = kAnchorStretch) {
  // Every group box sits at x 0 with kGroupWidth, the sheet's width, and its design size is its
  // own place size.
  return {name, kGroupBox, "TabSheetControl", caption, kAnchored, {0, top, kGroupWidth, height},
          anchors, {kGroupWidth, height}, "", 0, 0};
}

constexpr ControlLayout Sheet(const char* name, const char* tabControl, const char* caption,
                              LayoutSize designSize = {}) {
  // A sheet has no place of its own. Only the sheets that hold anchored rows are given kSheet as
  // their design size; the others keep an empty one.
  return {name, kTabSheet, tabControl, caption, kPage, {}, 0, designSize, "", 0, 0};
}

constexpr ControlLayout At(const char* name, ControlKind kind, const char* parent,
                           LayoutRect place, unsigned anchors = kAnchorTopLeft,
                           const char* caption = "", const char* hint = "",
                           unsigned options = 0) {
  // Rows from At are placed by their own rectangle and default to top-left anchoring, so they
  // neither move nor grow.
  return {name, kind, parent, caption, kAnchored, place, anchors, {}, hint, 0, options};
}

constexpr ControlLayout Filling(const char* name, ControlKind kind, const char* parent,
                                int margin, unsigned options = 0) {
  // The margin is kept in the place's left and top, with width and height 0 and no anchors; kFill,
  // not the place, decides the size.
  return {name, kind, parent, "", kFill, {margin, margin, 0, 0}, 0, {}, "", 0, options};
}

// SheetIndex counts tab sheets in this order, so a sheet's tab position is its rank among the
// sheet rows sharing its parent. Every parent row here comes before its children.
constexpr ControlLayout kControls[] = {
    {"PageControlMain", kTabControl, "", "", kFill, {}, 0, {}, "", 0, 0},

    // Tab 1: settings and control.
    Sheet("TabSheetControl", "PageControlMain", "Настройки-Управление (Control)", kSheet),

    Group("GroupBoxFROp", 0, 77,
          " Командная строка для запуска FineOCR.exe прим.: \"C:\\FR 8.0\\FineOCR.exe\" %ImgF%  "
          "/send WebBrowser"),
    At("EditCmdFR", kEdit, "GroupBoxFROp", {3, 16, 714, 21}, kAnchorStretch),
    At("LabelDomain", kLabel, "GroupBoxFROp", {16, 48, 0, 0}, kAnchorTopLeft, "Domain"),
    At("EditDomain", kEdit, "GroupBoxFROp", {57, 45, 121, 21}),
    At("LabelUserName", kLabel, "GroupBoxFROp", {200, 48, 0, 0}, kAnchorTopLeft, "UserName"),
    At("EditUserName", kEdit, "GroupBoxFROp", {257, 45, 121, 21}),
    At("LabelPassword", kLabel, "GroupBoxFROp", {401, 48, 0, 0}, kAnchorTopLeft, "Password"),
    At("EditPassword", kEdit, "GroupBoxFROp", {457, 45, 121, 21}, kAnchorTopLeft, "", "",
       kPassword),

    Group("GroupBoxOCR", 77, 64,
          "Каталог с изображением для преобразования в текстовый файл.(The directory with image "
          "for transformation in text file, Hot Folder)"),
    At("EditDirImg", kEdit, "GroupBoxOCR", {3, 16, 654, 21}, kAnchorStretch),
    At("ButtonGetDirImg", kButton, "GroupBoxOCR", {668, 16, 43, 21}, kAnchorTopRight, "?"),
    At("CheckBoxDelImg", kCheckBox, "GroupBoxOCR", {3, 42, 575, 17}, kAnchorTopLeft,
       "Удалять файлы изображений после их распознвания. (Delete  image files after their "
       "recognition.)",
       "", kWidenToCaption),

    Group("GBoxPathSaveHtml", 141, 88,
          " Папка, где будут создаваться новые папки с результатом распознавания в виде *.htm "
          "файлов и файлов изображений к ним "),
    At("EditPathSaveHtml", kEdit, "GBoxPathSaveHtml", {3, 16, 654, 21}, kAnchorStretch),
    At("ButtonGetPathSaveHtml", kButton, "GBoxPathSaveHtml", {668, 16, 43, 21}, kAnchorTopRight,
       "?"),
    At("CBoxSaveHtml", kCheckBox, "GBoxPathSaveHtml", {3, 43, 398, 15}, kAnchorTopLeft,
       "Сохранять результат распоз. в виде *.htm файлов и файлов изобр. к ним  ",
       "имя папки для *.htm файла это имя файла с изображением страницы, Важно что бы эти мена "
       "были уникальны!",
       kWidenToCaption),
    At("CkBoxDivDir", kCheckBox, "GBoxPathSaveHtml", {419, 43, 278, 15}, kAnchorTopLeft,
       "Создавать подпапки (2 первых символа от имени)",
       "папка для *.htm создается в подпапке с именем из 2-ух первых симв. имени папки",
       kWidenToCaption),
    At("CBoxTestDirPage", kCheckBox, "GBoxPathSaveHtml", {3, 61, 638, 15}, kAnchorTopLeft,
       "Не сохранять результат распоз. в виде *.htm файлов и файлов изобр. к ним,  если "
       "страница ранее была распознана",
       "Проверяем, есть ли уже папка с результатами распознавания конкретной страницы. Если есть "
       "не сохраняем повторно результаты OCR",
       kWidenToCaption),

    Group("GroupBoxAcEx", 229, 144,
          "Изменение сопоставлений файлов, берем обработку *.htm файлов на себя.(take the "
          "processing *. htm files themselves.)"),
    At("ButtonFTYPE", kButton, "GroupBoxAcEx", {7, 16, 705, 17}, kAnchorStretch,
       "(1) Создаем свой тип файла.(Create a file type) = FTYPE HtmForVornel=Vornel.exe %1"),
    At("ButtonSaveAss", kButton, "GroupBoxAcEx", {7, 39, 705, 18}, kAnchorStretch,
       "(2) Сохраняем старое сопоставление файла *.htm.(Save the old comparison of the file *. "
       "htm)"),
    At("ButtonAppAss", kButton, "GroupBoxAcEx", {7, 63, 705, 18}, kAnchorStretch,
       "(3) Назначаем новое сопост. файла *.htm<=>HtmForVornel(Appoints new associations file *. "
       "htm <=> HtmForVornel)"),
    At("ButtonRestoreAss", kButton, "GroupBoxAcEx", {7, 88, 705, 18}, kAnchorStretch,
       "(4) Востанвливаем сопост. файла *.htm (Restore associations file *. htm )"),
    At("ButtonASSOCHtm", kButton, "GroupBoxAcEx", {7, 112, 705, 18}, kAnchorStretch,
       "Выполнить команду \"ASSOC .htm=htmlfile\" (Run the command \"ASSOC. Htm = htmlfile\")"),

    Group("GroupBoxControl", 373, 75, "Управление (Control)"),
    At("ButtonStartOne", kButton, "GroupBoxControl", {7, 16, 194, 29}, kAnchorTopLeft,
       "Запуск однократно.(Start once)"),
    At("ButtonStart", kButton, "GroupBoxControl", {207, 15, 178, 30}, kAnchorTopLeft,
       "Запуск! (Start Hot Folder)"),
    At("ButtonStop", kButton, "GroupBoxControl", {391, 15, 320, 30}, kAnchorStretch,
       "СТОП! (STOP)"),
    At("LabelMaxWait", kLabel, "GroupBoxControl", {16, 51, 0, 0}, kAnchorTopLeft,
       "Макс. время распознавания одной страницы(Max. wait FineOCR and kill it)"),
    At("SpinEditMaxWait", kSpinEdit, "GroupBoxControl", {392, 48, 49, 22}, kAnchorTopLeft, "", "",
       kClearOfLabelBefore),

    Group("GroupBoxLog", kLogTop, kSheet.height - kLogTop,
          " Протокол работы.(The Protocol of the work.) ", kAnchorAll),
    Filling("MLog", kMemo, "GroupBoxLog", 2, kReadOnly | kVerticalScrollBar | kTabMovesOn),

    // Tab 2: the last document, as a page and as text.
    Sheet("TabSheetWebB", "PageControlMain", "Последний документ (Last document)"),
    Filling("GroupBoxLastDoc", kGroupBox, "TabSheetWebB", 0),
    Filling("PageControlDoc", kTabControl, "GroupBoxLastDoc", 2),
    Sheet("TabSheetHtm", "PageControlDoc", "Htm"),
    Filling("WebBrowser", kPageView, "TabSheetHtm", 0),
    Sheet("TabSheetTxt", "PageControlDoc", "Txt"),
    Filling("MemoLastTxt", kMemo, "TabSheetTxt", 0, kVerticalScrollBar | kHorizontalScrollBar),

    // Tab 3: help.
    Sheet("TabSheetHelp", "PageControlMain", "Помощь - Help"),
    {"MemoHelp", kMemo, "TabSheetHelp", "", kFill, {}, 0, {}, "", 15,
     kReadOnly | kVerticalScrollBar | kAquaOnCaptionColour},

    // Tab 4: exit.
    Sheet("TabSheetExit", "PageControlMain", "Выход - Exit", kSheet),
    {"ButtonExit", kButton, "TabSheetExit", "Был рад Вам почочь! Выход-Exit  тут :)", kAnchored,
     {320, 555, 382, 60}, kAnchorBottomRight, {}, "", 19, 0},
};

// The keyboard visits the group boxes in this order, not in their order on
// the sheet.
constexpr const char* kKeyboardOrder[] = {
    "EditCmdFR",      "EditDomain",       "EditUserName",          "EditPassword",
    "EditDirImg",     "ButtonGetDirImg",  "CheckBoxDelImg",        "ButtonFTYPE",
    "ButtonSaveAss",  "ButtonAppAss",     "ButtonRestoreAss",      "ButtonASSOCHtm",
    "ButtonStartOne", "ButtonStart",      "ButtonStop",            "SpinEditMaxWait",
    "MLog",           "EditPathSaveHtml", "ButtonGetPathSaveHtml", "CBoxSaveHtml",
    "CkBoxDivDir",    "CBoxTestDirPage"};

}  // namespace

// Growth on each axis is the parent's actual size minus its design size. It is negative when the
// parent is smaller than drawn, and then stretched rows shrink and right- or bottom-anchored rows
// move back.
LayoutRect AnchoredRect(const LayoutRect& design, unsigned anchors, const LayoutSize& designParent,
                        const LayoutSize& actual) {
  LayoutRect placed = design;
  AnchorAxis(placed.left, placed.width, anchors & kAnchorLeft, anchors & kAnchorRight,
             actual.width - designParent.width);
  AnchorAxis(placed.top, placed.height, anchors & kAnchorTop, anchors & kAnchorBottom,
             actual.height - designParent.height);
  // A parent that shrinks far enough would give a negative length; it stops at 0 while the
  // position stays as computed.
  placed.width = std::max(placed.width, 0);
  placed.height = std::max(placed.height, 0);
  return placed;
}

// The spans and the reference below point into static tables, so they stay valid for the whole
// program.
const WindowLayout& MainWindowLayout() { return kWindow; }

std::span<const ControlLayout> MainWindowControls() { return kControls; }

std::span<const char* const> MainWindowKeyboardOrder() { return kKeyboardOrder; }

const ControlLayout* FindControlLayout(const char* name) {
  // A linear search by string comparison that returns the first row of that name, or nullptr when
  // no row has it.
  const auto found = std::find_if(std::begin(kControls), std::end(kControls),
                                  [name](const ControlLayout& c) { return std::strcmp(c.name, name) == 0; });
  return found == std::end(kControls) ? nullptr : &*found;
}

// TabSheetHelp's index is 2: before it, TabSheetControl and TabSheetWebB share its parent
// PageControlMain, while TabSheetHtm has PageControlDoc as its parent. TabSheetTxt is 1 under
// PageControlDoc. An unknown name or a row that is not a sheet gives -1.
int SheetIndex(const char* sheet) {
  const ControlLayout* wanted = FindControlLayout(sheet);
  if (!wanted || wanted->kind != ControlKind::kTabSheet) return -1;
  int index = 0;
  for (const ControlLayout& row : kControls) {
    if (&row == wanted) return index;
    if (row.kind == ControlKind::kTabSheet && std::strcmp(row.parent, wanted->parent) == 0) ++index;
  }
  return -1;
}

// A fixed list of family names, returned as a span over static storage.
std::span<const char* const> FallbackFontFamilies() {
  static constexpr const char* kFamilies[] = {"DejaVu Sans Condensed", "Liberation Sans Narrow",
                                              "Arial Narrow", "Liberation Sans"};
  return kFamilies;
}

LayoutRect FittedPlace(const ControlLayout& control, int dpi, const LayoutSize& captionSize,
                       int captionWidth, const LayoutRect* previous) {
  // 6 pixels at 96 dpi; at 144 dpi this is 6*144/96 = 9.
  const int gapAfterLabel = ScaledPixels(6, dpi);
  LayoutRect place = ScaledRect(control.place, dpi);
  // A label's place gives only its corner; its size is the measured caption size as given.
  if (control.kind == ControlKind::kLabel) {
    place.width = captionSize.width;
    place.height = captionSize.height;
  }
  // Widening never narrows. captionWidth is compared with the already scaled place, so it must be
  // in pixels at dpi.
  if (control.options & kWidenToCaption) place.width = std::max(place.width, captionWidth);
  // At 96 dpi, with a previous label at left 16 that is 380 wide, SpinEditMaxWait moves from 392
  // to max(392, 16+380+6) = 402. With previous null, the place stays as scaled.
  if ((control.options & kClearOfLabelBefore) && previous) {
    place.left = std::max(place.left, previous->left + previous->width + gapAfterLabel);
  }
  return place;
}

}  // namespace vornel
