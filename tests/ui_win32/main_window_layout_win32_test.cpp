// What only the native window's layout shows (each control's place,
// caption, hint and anchors are tests/window/window_layout_test.cpp's, from
// the layout table): size, caption, font, the tab controls, the keyboard
// order, the controls' styles, the help, and every caption whole with the
// font in use (measured with the system's text metrics).
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/default_engine.h"
#include "settings/run_state.h"
#include "tests/ui_win32/window_test_support_win32.h"
#include "window_layout/main_window_layout.h"
#include "window_layout/readable_colors.h"

namespace vornel::test {
namespace {

// The place of control inside its parent's client area.
RECT PlaceInParent(HWND control) {
  RECT place{};
  GetWindowRect(control, &place);
  MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
  return place;
}

SIZE ClientSize(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return {client.right, client.bottom};
}

std::wstring FaceOf(HFONT font) {
  LOGFONTW logical{};
  GetObjectW(font, sizeof logical, &logical);
  return logical.lfFaceName;
}

int PixelHeightOf(HFONT font) {
  LOGFONTW logical{};
  GetObjectW(font, sizeof logical, &logical);
  return logical.lfHeight < 0 ? -logical.lfHeight : logical.lfHeight;
}

std::wstring TabText(HWND tabs, int index) {
  wchar_t text[256] = {};
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = text;
  item.cchTextMax = 256;
  SendMessageW(tabs, TCM_GETITEMW, index, reinterpret_cast<LPARAM>(&item));
  return text;
}

class NativeLayout : public testing::Test {
 protected:
  void SetUp() override { form_.Open(); }

  HWND Control(const char* name) { return form_.Control(name); }

  void ShowTab(int index) {
    form_.window().ShowTab("PageControlMain", index);
    form_.window().Controller().DispatchEvents();
  }

  // Resizes the window so that the tab sheets have the given client size.
  void SizeSheetsTo(SIZE wanted) {
    ShowTab(0);
    HWND window = form_.window().Handle();
    for (int round = 0; round < 3; ++round) {
      const SIZE sheet = ClientSize(Control("TabSheetControl"));
      RECT outer{};
      GetWindowRect(window, &outer);
      SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left + wanted.cx - sheet.cx,
                   outer.bottom - outer.top + wanted.cy - sheet.cy,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      form_.window().Controller().DispatchEvents();
    }
    const SIZE sheet = ClientSize(Control("TabSheetControl"));
    ASSERT_EQ(sheet.cx, wanted.cx);
    ASSERT_EQ(sheet.cy, wanted.cy);
  }

  NativeWindowUnderTest form_;
};

TEST_F(NativeLayout, WindowOpensAtTheTopLeftWithItsSizeCaptionAndFont) {
  HWND window = form_.window().Handle();
  const SIZE client = ClientSize(window);
  EXPECT_EQ(client.cx, 728);
  EXPECT_EQ(client.cy, 682);
  RECT outer{};
  GetWindowRect(window, &outer);
  EXPECT_EQ(outer.left, 0);
  EXPECT_EQ(outer.top, 0);
  EXPECT_FALSE(IsZoomed(window));
  EXPECT_FALSE(IsIconic(window));
  EXPECT_TRUE(GetWindowLongW(window, GWL_STYLE) & WS_THICKFRAME) << "a sizeable frame";
  EXPECT_EQ(TextOf(window), Wide(kDesignCaption));

  // Tahoma where present (Wine's own Tahoma is installed by the set-up).
  const HFONT font = form_.window().FontOf("EditCmdFR");
  EXPECT_EQ(FaceOf(font), L"Tahoma");
  EXPECT_EQ(PixelHeightOf(font), 11);

  HWND status = Control("StatusBar");
  ASSERT_NE(status, nullptr);
  const RECT bar = PlaceInParent(status);
  EXPECT_EQ(bar.bottom - bar.top, 19);
  EXPECT_EQ(bar.bottom, 682);
  const RECT pages = PlaceInParent(Control("PageControlMain"));
  EXPECT_EQ(pages.left, 0);
  EXPECT_EQ(pages.top, 0);
  EXPECT_EQ(pages.right, 728);
  EXPECT_EQ(pages.bottom, 682 - 19);
}

TEST_F(NativeLayout, TabsShowOnlyTheFrontSheet) {
  // The captions in their order are tests/window/window_layout_test.cpp's.
  EXPECT_TRUE(IsWindowVisible(Control("TabSheetControl")));
  for (const char* hidden : {"TabSheetWebB", "TabSheetHelp", "TabSheetExit", "TabSheetHtm", "TabSheetTxt"}) {
    EXPECT_FALSE(IsWindowVisible(Control(hidden))) << hidden;
  }
  EXPECT_EQ(SendMessageW(Control("PageControlMain"), TCM_GETITEMCOUNT, 0, 0), 4);
  EXPECT_EQ(SendMessageW(Control("PageControlDoc"), TCM_GETITEMCOUNT, 0, 0), 2);
  // The last document's tab control sits in a group box without caption.
  EXPECT_EQ(TextOf(Control("GroupBoxLastDoc")), L"");
  EXPECT_TRUE(IsChild(Control("GroupBoxLastDoc"), Control("PageControlDoc")));
  EXPECT_TRUE(IsChild(Control("TabSheetHtm"), Control("WebBrowser")));
  EXPECT_TRUE(IsChild(Control("TabSheetTxt"), Control("MemoLastTxt")));

  // Choosing a tab shows its sheet and hides the others.
  ShowTab(2);
  EXPECT_TRUE(IsWindowVisible(Control("MemoHelp")));
  EXPECT_FALSE(IsWindowVisible(Control("TabSheetControl")));
}

// The order in which Tab visits the settings sheet, by group box, as the
// dialog manager moves the focus.
TEST_F(NativeLayout, TabKeyVisitsTheGroupBoxesInTheirKeyboardOrder) {
  HWND window = form_.window().Handle();
  HWND sheet = Control("TabSheetControl");
  std::vector<std::string> visited;
  HWND start = Control("EditCmdFR");
  HWND control = start;
  int steps = 0;
  do {
    for (HWND up = control; up && up != sheet; up = GetParent(up)) {
      if (GetParent(up) != sheet) continue;
      for (const ControlLayout& row : MainWindowControls()) {
        if (Control(row.name) == up && (visited.empty() || visited.back() != row.name)) {
          visited.push_back(row.name);
        }
      }
    }
    control = GetNextDlgTabItem(window, control, FALSE);
  } while (control && control != start && ++steps < 100);
  EXPECT_EQ(control, start) << "Tab comes round again";
  EXPECT_EQ(visited, (std::vector<std::string>{"GroupBoxFROp", "GroupBoxOCR", "GroupBoxAcEx",
                                               "GroupBoxControl", "GroupBoxLog",
                                               "GBoxPathSaveHtml"}));
}

TEST_F(NativeLayout, ControlsAreSetUpForTheirUse) {
  EXPECT_EQ(SendMessageW(Control("EditPassword"), EM_GETPASSWORDCHAR, 0, 0), L'*');
  EXPECT_EQ(TextOf(Control("SpinEditMaxWait")), L"120");
  for (const char* readOnly : {"MLog", "MemoHelp", "WebBrowser"}) {
    EXPECT_TRUE(GetWindowLongW(Control(readOnly), GWL_STYLE) & ES_READONLY) << readOnly;
  }
  EXPECT_FALSE(GetWindowLongW(Control("MemoLastTxt"), GWL_STYLE) & ES_READONLY);
  EXPECT_TRUE(GetWindowLongW(Control("MemoLastTxt"), GWL_STYLE) & WS_HSCROLL);
  EXPECT_TRUE(GetWindowLongW(Control("MLog"), GWL_STYLE) & WS_VSCROLL);
  EXPECT_EQ(PixelHeightOf(form_.window().FontOf("MemoHelp")), 15);
  EXPECT_EQ(PixelHeightOf(form_.window().FontOf("ButtonExit")), 19);
  EXPECT_EQ(FaceOf(form_.window().FontOf("ButtonExit")), L"Tahoma");

  // Aqua on the colour of active captions, darkened until it reads well
  // (a contrast of at least 4.5:1), as the window draws the help.
  HDC dc = CreateCompatibleDC(nullptr);
  SendMessageW(form_.window().Handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
               reinterpret_cast<LPARAM>(Control("MemoHelp")));
  const COLORREF text = GetTextColor(dc);
  const COLORREF ground = GetBkColor(dc);
  DeleteDC(dc);
  EXPECT_EQ(text, RGB(0, 255, 255));
  EXPECT_GE(ContrastRatio({GetRValue(text), GetGValue(text), GetBValue(text)},
                          {GetRValue(ground), GetGValue(ground), GetBValue(ground)}),
            4.5);

  // The help covers purpose, how it works, set-up, the account and the
  // hand-off, with the commands Windows uses.
  const std::wstring help = TextOf(Control("MemoHelp"));
  for (const char* topic : {"буфера обмена", ".jpg", ".tif", ".png", ".bmp", ".txt", "(1)", "(2)",
                            "(3)", "(4)", "отдельной учётной записью", "поверх", "Flag.txt",
                            "вторую копию", "только одна", "FTYPE", "ASSOC"}) {
    EXPECT_NE(help.find(Wide(topic)), std::wstring::npos) << topic;
  }
}

// On Windows the engine is an outside program the user installs: the help
// says so, shows the command line a first start offers, and where the
// engine must put its page; nothing of the Linux engine.
TEST_F(NativeLayout, HelpTellsWhatTheEngineIsOnWindows) {
  const std::wstring help = TextOf(Control("MemoHelp"));
  const std::string defaultLine = "\"C:\\FR8 8.0\\FineOCR.exe\" %ImgF%  /send WebBrowser";
  ASSERT_EQ(DefaultEngineCommandLine(), defaultLine);
  for (const std::string& topic :
       {std::string("не входит в Vornel"), std::string("установить самому"), defaultLine,
        std::string("временную папку"), std::string("%TEMP%"), std::string("EnginePageFolders"),
        std::string("нет по указанному пути")}) {
    EXPECT_NE(help.find(Wide(topic.c_str())), std::wstring::npos) << topic;
  }
  for (const char* linuxOnly : {"vornel-ocr-engine", "Tesseract", "xdg"}) {
    EXPECT_EQ(help.find(Wide(linuxOnly)), std::wstring::npos) << linuxOnly;
  }
}

// Why the caption of control is not whole; empty when it is. The room each
// kind of control gives its text is measured with the font it draws with.
std::string CutCaption(HWND control, const ControlLayout& row) {
  std::wstring text = TextOf(control);
  if (row.kind == ControlKind::kTabSheet || row.kind == ControlKind::kEdit ||
      row.kind == ControlKind::kSpinEdit || row.kind == ControlKind::kMemo ||
      row.kind == ControlKind::kPageView || row.kind == ControlKind::kTabControl || text.empty()) {
    return {};
  }
  HDC dc = GetDC(control);
  HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, previous);
  ReleaseDC(control, dc);

  RECT client{};
  GetClientRect(control, &client);
  int room = client.right;
  int height = client.bottom;
  switch (row.kind) {
    case ControlKind::kButton:
      room -= 2 * (GetSystemMetrics(SM_CXEDGE) + 1);  // the raised frame
      height -= 2;
      break;
    case ControlKind::kCheckBox:
      room -= GetSystemMetrics(SM_CXMENUCHECK) + 3;  // the box and the gap after it
      break;
    case ControlKind::kGroupBox:
      room -= 2 * 8;  // the caption starts inside the frame's corner
      break;
    default:
      break;
  }
  std::string why;
  if (size.cx > room || metrics.tmHeight > height) {
    why = "needs " + std::to_string(size.cx) + " x " + std::to_string(metrics.tmHeight) + ", has " +
          std::to_string(room) + " x " + std::to_string(height);
  }
  // Inside its parent and covered by no sibling.
  RECT place = PlaceInParent(control);
  RECT parent{};
  GetClientRect(GetParent(control), &parent);
  RECT inside{};
  IntersectRect(&inside, &place, &parent);
  if (!EqualRect(&inside, &place)) why += " runs out of its parent";
  for (HWND sibling = GetWindow(GetParent(control), GW_CHILD); sibling;
       sibling = GetWindow(sibling, GW_HWNDNEXT)) {
    if (sibling == control || !IsWindowVisible(sibling)) continue;
    RECT other = PlaceInParent(sibling);
    RECT overlap{};
    if (IntersectRect(&overlap, &place, &other)) why += " is covered by a sibling";
  }
  return why;
}

std::vector<std::string> CutCaptions(NativeWindowUnderTest& form) {
  std::vector<std::string> cut;
  for (const ControlLayout& row : MainWindowControls()) {
    const std::string why = CutCaption(form.Control(row.name), row);
    if (!why.empty()) cut.push_back(std::string(row.name) + ": " + why);
  }
  // Each tab is at least as wide as its text.
  for (const char* tabsName : {"PageControlMain", "PageControlDoc"}) {
    HWND tabs = form.Control(tabsName);
    HDC dc = GetDC(tabs);
    HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(tabs, WM_GETFONT, 0, 0)));
    const int count = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
    RECT bar{};
    GetClientRect(tabs, &bar);
    for (int i = 0; i < count; ++i) {
      const std::wstring text = TabText(tabs, i);
      SIZE size{};
      GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
      RECT tab{};
      SendMessageW(tabs, TCM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&tab));
      if (tab.right - tab.left < size.cx || tab.right > bar.right) {
        cut.push_back(std::string(tabsName) + " tab " + std::to_string(i));
      }
    }
    SelectObject(dc, previous);
    ReleaseDC(tabs, dc);
  }
  return cut;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  return all;
}

TEST_F(NativeLayout, EveryCaptionIsWholeAtTheDefaultSizeAndWhenTheWindowGrows) {
  EXPECT_EQ(ClientSize(form_.window().Handle()).cx, 728);
  const auto atDefault = CutCaptions(form_);
  EXPECT_TRUE(atDefault.empty()) << Joined(atDefault);
  SizeSheetsTo({920, 675});
  const auto grown = CutCaptions(form_);
  EXPECT_TRUE(grown.empty()) << Joined(grown);
}

}  // namespace
}  // namespace vornel::test
