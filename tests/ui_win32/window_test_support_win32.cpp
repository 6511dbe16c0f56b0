/*
 * Helpers for the native window tests: reading a window's text, class and place, pumping this
 * thread's messages with or without a limit, timers fired from any message loop, finding dialog
 * boxes, and two layout checks. CutCaptions and PlacesOffTheDrawing walk the layout table from
 * MainWindowControls; the second sizes the sheets and brings each control's tab sheets to the
 * front before measuring it. NativeWindowUnderTest owns two temporary folders and points the
 * current directory at one before any window exists. Its window(), Control and SizeSheetsTo need
 * Open to have run.
 */
#include "tests/ui_win32/window_test_support_win32.h"

#include <commctrl.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

#include "ui_win32/wide_text.h"
#include "window_layout/main_window_layout.h"

namespace vornel::test {
namespace {

// Maps each timer id to the action of a live Repeating. Fire looks actions up here, and the
// destructor's erase keeps a WM_TIMER that is still queued from calling a destroyed action.
std::map<UINT_PTR, std::function<void()>*>& ActiveTimers() {
  static std::map<UINT_PTR, std::function<void()>*> timers;
  return timers;
}

// Why the caption of control is not whole; empty when it is. The room each
// kind of control gives its text is measured with the font it draws with.
std::string CutCaption(HWND control, const ControlLayout& row) {
  std::wstring text = TextOf(control);
  // Typed contents and tab sheets are skipped, as are empty captions; tab captions are measured
  // separately in CutCaptions.
  if (row.kind == ControlKind::kTabSheet || row.kind == ControlKind::kEdit ||
      row.kind == ControlKind::kSpinEdit || row.kind == ControlKind::kMemo ||
      row.kind == ControlKind::kPageView || row.kind == ControlKind::kTabControl || text.empty()) {
    return {};
  }
  HDC dc = GetDC(control);
  // The text is measured with the control's own font, and the old object is restored before the DC
  // is released.
  HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, previous);
  ReleaseDC(control, dc);

  RECT client{};
  GetClientRect(control, &client);
  // The room starts as the client size and loses what each kind draws beside its text. For
  // example, with an edge of 2, a button 75 wide gives 75 - 2*(2+1) = 69.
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
  // The caption is whole when the text's width fits the room and the font's height fits the
  // height. For example, a 40 x 13 text in 38 x 17 gives "needs 40 x 13, has 38 x 17".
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
  // The control is wholly inside only when its intersection with the parent's client area equals
  // its own rectangle.
  if (!EqualRect(&inside, &place)) why += " runs out of its parent";
  // Each visible sibling that overlaps appends the phrase once more; hidden siblings are passed
  // over.
  for (HWND sibling = GetWindow(GetParent(control), GW_CHILD); sibling;
       sibling = GetWindow(sibling, GW_HWNDNEXT)) {
    if (sibling == control || !IsWindowVisible(sibling)) continue;
    RECT other = PlaceInParent(sibling);
    RECT overlap{};
    if (IntersectRect(&overlap, &place, &other)) why += " is covered by a sibling";
  }
  return why;
}

// The arrows of a spin edit: the up-down control whose buddy it is.
HWND ArrowsOf(HWND edit) {
  for (HWND sibling = GetWindow(GetParent(edit), GW_CHILD); sibling;
       sibling = GetWindow(sibling, GW_HWNDNEXT)) {
    if (ClassOf(sibling) == UPDOWN_CLASSW &&
        reinterpret_cast<HWND>(SendMessageW(sibling, UDM_GETBUDDY, 0, 0)) == edit) {
      return sibling;
    }
  }
  return nullptr;
}

std::string Describe(const RECT& place) {
  return std::to_string(place.left) + "," + std::to_string(place.top) + " " +
         std::to_string(place.right - place.left) + " x " + std::to_string(place.bottom - place.top);
}

}  // namespace

int PixelHeightOf(HFONT font) {
  LOGFONTW logical{};
  GetObjectW(font, sizeof logical, &logical);
  // lfHeight is negative for a character height and positive for a cell height; the magnitude is
  // returned either way.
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

// A timer with no window calls Fire from whatever loop dispatches its WM_TIMER, modal loops
// included. The map keeps the address of action_, which stays put because Repeating cannot be
// copied or moved.
Repeating::Repeating(int intervalMs, std::function<void()> action) : action_(std::move(action)) {
  id_ = SetTimer(nullptr, 0, static_cast<UINT>(intervalMs), Fire);
  ActiveTimers()[id_] = &action_;
}

Repeating::~Repeating() {
  KillTimer(nullptr, id_);
  ActiveTimers().erase(id_);
}

void CALLBACK Repeating::Fire(HWND, UINT, UINT_PTR id, DWORD) {
  const auto found = ActiveTimers().find(id);
  if (found != ActiveTimers().end()) (*found->second)();
}

// done() is checked before each round, so a condition that is already true returns at once;
// otherwise the queue is drained and the loop sleeps 5 ms. The unsigned subtraction of tick counts
// stays right across GetTickCount's wraparound.
bool PumpUntil(const std::function<bool()>& done, int limitMs) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (static_cast<int>(GetTickCount() - start) > limitMs) return false;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    Sleep(5);
  }
  return true;
}

std::wstring TextOf(HWND window) {
  // Makes room for the reported length plus the terminator, then cuts the string to what
  // GetWindowTextW copied, so no trailing null is kept.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return name;
}

std::wstring Wide(const char* utf8) { return Utf16FromUtf8(utf8); }

// Only this thread's top-level windows are walked, and the first visible one of the dialog class
// #32770 wins.
HWND OpenDialog() {
  HWND found = nullptr;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM found) -> BOOL {
        if (IsWindowVisible(window) && ClassOf(window) == L"#32770") {
          *reinterpret_cast<HWND*>(found) = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

std::wstring DialogTexts(HWND dialog) {
  std::wstring texts;
  EnumChildWindows(
      dialog,
      [](HWND child, LPARAM texts) -> BOOL {
        // Both spellings of the class name are accepted because the comparison is exact;
        // EnumChildWindows also reaches grandchildren.
        if (ClassOf(child) == L"Static" || ClassOf(child) == L"STATIC") {
          auto& all = *reinterpret_cast<std::wstring*>(texts);
          if (!all.empty()) all += L"\n";
          all += TextOf(child);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&texts));
  return texts;
}

NativeWindowUnderTest::NativeWindowUnderTest() : inCurrentDir_(currentDir_.path()) {}

// The window is destroyed before the members, so its saving runs while the current directory is
// still switched and both folders still exist.
NativeWindowUnderTest::~NativeWindowUnderTest() { window_.reset(); }

SIZE ClientSize(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return {client.right, client.bottom};
}

RECT PlaceInParent(HWND control) {
  RECT place{};
  GetWindowRect(control, &place);
  // Converts both corners of the screen rectangle into the parent's client coordinates.
  MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
  return place;
}

SIZE NativeWindowUnderTest::SizeSheetsTo(SIZE wanted) {
  window_->ShowTab("PageControlMain", 0);
  window_->Controller().DispatchEvents();
  HWND window = window_->Handle();
  // Each round changes the whole window by the sheet's shortfall; for example, a sheet 700 wide
  // with 720 wanted widens the frame by 20. Three rounds let sizes that follow a resize settle,
  // and the size reached is returned whatever it is.
  for (int round = 0; round < 3; ++round) {
    const SIZE sheet = ClientSize(Control("TabSheetControl"));
    RECT outer{};
    GetWindowRect(window, &outer);
    SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left + wanted.cx - sheet.cx,
                 outer.bottom - outer.top + wanted.cy - sheet.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    window_->Controller().DispatchEvents();
  }
  return ClientSize(Control("TabSheetControl"));
}

// Replaces any window already open. The new window is shown and pumped so its controls have their
// places before the first check.
Win32MainWindow& NativeWindowUnderTest::Open(WindowActions actions) {
  window_ = std::make_unique<Win32MainWindow>(programFolder(), std::move(actions));
  window_->Show(SW_SHOWNORMAL);
  window_->Controller().DispatchEvents();
  return *window_;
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
      // A tab counts as cut when its rectangle is narrower than its text in the tab control's font
      // or reaches past the control's client area.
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


std::vector<std::string> PlacesOffTheDrawing(NativeWindowUnderTest& form, int dpi) {
  // At 120 dpi the scale is 1.25, so the sheets are asked for 900 x 794 (lround of 793.75). A
  // drawn top of 8 is then met by 9, 10 or 11.
  const double scale = dpi / 96.0;
  // At most a pixel from the drawn length times the scale.
  const auto nearDrawn = [scale](long actual, int drawn) {
    return std::fabs(static_cast<double>(actual) - drawn * scale) <= 1.0;
  };
  const auto atLeastDrawn = [scale](long actual, int drawn) { return actual >= drawn * scale - 1.0; };
  const SIZE sheet = form.SizeSheetsTo({std::lround(720 * scale), std::lround(635 * scale)});
  std::vector<std::string> off;
  if (!nearDrawn(sheet.cx, 720) || !nearDrawn(sheet.cy, 635)) {
    off.push_back("the tab sheets are " + std::to_string(sheet.cx) + " x " + std::to_string(sheet.cy));
  }
  for (const ControlLayout& row : MainWindowControls()) {
    if (row.placement != Placement::kAnchored) continue;
    // Every tab sheet on the way up at the front, the outer one first.
    std::vector<const char*> sheets;
    for (const ControlLayout* up = &row; up && *up->parent; up = FindControlLayout(up->parent)) {
      if (up->kind == ControlKind::kTabSheet) sheets.push_back(up->name);
    }
    // The sheets were gathered inner to outer, so the reverse walk shows the outer one first.
    for (auto it = sheets.rbegin(); it != sheets.rend(); ++it) form.window().ShowSheet(*it);
    form.window().Controller().DispatchEvents();

    HWND control = form.Control(row.name);
    RECT place = PlaceInParent(control);
    // A spin edit is measured together with its arrows, found as the up-down control whose buddy
    // it is.
    if (row.kind == ControlKind::kSpinEdit) {
      if (HWND arrows = ArrowsOf(control)) {
        const RECT arrowsPlace = PlaceInParent(arrows);
        UnionRect(&place, &place, &arrowsPlace);
      }
    }
    const long width = place.right - place.left;
    const long height = place.bottom - place.top;
    const LayoutRect& drawn = row.place;
    // The top must always match; what else must match depends on the row's kind and options.
    bool fits = nearDrawn(place.top, drawn.top);
    if (row.kind == ControlKind::kLabel) {
      fits = fits && nearDrawn(place.left, drawn.left);
    } else if (row.options & kWidenToCaption) {
      fits = fits && nearDrawn(place.left, drawn.left) && nearDrawn(height, drawn.height) &&
             atLeastDrawn(width, drawn.width);
    } else if (row.options & kClearOfLabelBefore) {
      fits = fits && atLeastDrawn(place.left, drawn.left) && nearDrawn(width, drawn.width) &&
             nearDrawn(height, drawn.height);
    } else {
      fits = fits && nearDrawn(place.left, drawn.left) && nearDrawn(width, drawn.width) &&
             nearDrawn(height, drawn.height);
    }
    if (!fits) {
      off.push_back(std::string(row.name) + " at " + Describe(place) + ", drawn at " +
                    Describe(RECT{drawn.left, drawn.top, drawn.left + drawn.width,
                                  drawn.top + drawn.height}));
    }
  }
  return off;
}

}  // namespace vornel::test
