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

#include "settings/default_engine.h"
#include "settings/run_state.h"
#include "tests/ui_win32/window_test_support_win32.h"
#include "window_layout/main_window_layout.h"
#include "window_layout/readable_colors.h"

namespace vornel::test {
namespace {

std::wstring FaceOf(HFONT font) {
  LOGFONTW logical{};
  GetObjectW(font, sizeof logical, &logical);
  return logical.lfFaceName;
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
    const SIZE sheet = form_.SizeSheetsTo(wanted);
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
  const std::string defaultLine = kFineReaderCommandLine;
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

TEST_F(NativeLayout, EveryCaptionIsWholeAtTheDefaultSizeAndWhenTheWindowGrows) {
  EXPECT_EQ(ClientSize(form_.window().Handle()).cx, 728);
  const auto atDefault = CutCaptions(form_);
  EXPECT_TRUE(atDefault.empty()) << Joined(atDefault);
  SizeSheetsTo({920, 675});
  const auto grown = CutCaptions(form_);
  EXPECT_TRUE(grown.empty()) << Joined(grown);
}

// The pixel height of the font the control named name draws with.
int FontPixelsOf(NativeWindowUnderTest& form, const char* name) {
  return PixelHeightOf(form.window().FontOf(name));
}

// Moved to a monitor of other dots per inch, the system sends the window
// WM_DPICHANGED with the rectangle it suggests there: the window takes that
// rectangle, and its fonts and every place grow by the same factor, with
// every caption whole; back on a monitor of 96, everything is where it was
// drawn again. (The whole window at 144 on a screen of 144 is
// main_window_144dpi_win32_test.cpp's; 120 fits this X display.)
TEST_F(NativeLayout, MovedToAMonitorOfOtherDotsPerInchTheWindowScalesWhole) {
  HWND window = form_.window().Handle();
  ASSERT_EQ(form_.window().Dpi(), 96);
  RECT atHome{};
  GetWindowRect(window, &atHome);
  const auto moveTo = [&](int dpi, const RECT& suggested) {
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    form_.window().Controller().DispatchEvents();
    RECT taken{};
    GetWindowRect(window, &taken);
    EXPECT_TRUE(EqualRect(&taken, &suggested)) << "takes the rectangle the system suggests";
  };

  const RECT suggested{40, 30, 40 + (atHome.right - atHome.left) * 5 / 4,
                       30 + (atHome.bottom - atHome.top) * 5 / 4};
  moveTo(120, suggested);
  EXPECT_EQ(form_.window().Dpi(), 120);
  // 11, 15 and 19 pixels times 1.25, rounded down.
  EXPECT_EQ(FontPixelsOf(form_, "EditCmdFR"), 13);
  EXPECT_EQ(FontPixelsOf(form_, "MemoHelp"), 18);
  EXPECT_EQ(FontPixelsOf(form_, "ButtonExit"), 23);
  const auto offAt120 = PlacesOffTheDrawing(form_, 120);
  EXPECT_TRUE(offAt120.empty()) << Joined(offAt120);
  const auto cutAt120 = CutCaptions(form_);
  EXPECT_TRUE(cutAt120.empty()) << Joined(cutAt120);

  moveTo(96, atHome);
  EXPECT_EQ(FontPixelsOf(form_, "EditCmdFR"), 11);
  EXPECT_EQ(FontPixelsOf(form_, "ButtonExit"), 19);
  const auto offAt96 = PlacesOffTheDrawing(form_, 96);
  EXPECT_TRUE(offAt96.empty()) << Joined(offAt96);
  const auto cutAt96 = CutCaptions(form_);
  EXPECT_TRUE(cutAt96.empty()) << Joined(cutAt96);
}

}  // namespace
}  // namespace vornel::test
