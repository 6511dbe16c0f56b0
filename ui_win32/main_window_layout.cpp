// The window's controls, built from the layout table (window_layout/): a
// loop over its rows and a switch on the kind of control. Places are pixels
// at 96 dots per inch inside tab sheets drawn 720 x 635, scaled whole to the
// dots per inch of the window's monitor (dpi_scale.h), again when it moves
// to another; on every resize the anchors keep them in step.

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ui_win32/main_window.h"
#include "ui_win32/window_classes.h"
#include "ui_win32/wide_text.h"
#include "ui_win32/window_dpi.h"
#include "window_layout/dpi_scale.h"
#include "platform/working_folder.h"
#include "window_layout/help_text.h"

namespace vornel {
namespace {

// Pixels at 96 dots per inch, scaled like the layout.
constexpr int kSpinArrowWidth = 16;
// Room a check box gives its caption after the box itself.
constexpr int kCheckBoxGap = 4;
// Inside a group box: the frame, and the caption's line above a child.
constexpr int kGroupFrame = 2;
constexpr int kHintWidth = 400;

constexpr DWORD kWindowStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kWindowExStyle = WS_EX_CONTROLPARENT;

SIZE TextExtent(HWND control, HFONT font, const std::wstring& text) {
  SIZE size{0, 0};
  HDC dc = GetDC(control);
  HGDIOBJ previous = SelectObject(dc, font);
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  size.cy = std::max<LONG>(size.cy, metrics.tmHeight);
  SelectObject(dc, previous);
  ReleaseDC(control, dc);
  return size;
}

bool FontFamilyPresent(const wchar_t* family) {
  LOGFONTW wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  wcsncpy(wanted.lfFaceName, family, LF_FACESIZE - 1);
  bool found = false;
  HDC dc = GetDC(nullptr);
  EnumFontFamiliesExW(
      dc, &wanted,
      [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) -> int {
        *reinterpret_cast<bool*>(found) = true;
        return 0;
      },
      reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, dc);
  return found;
}

struct ControlClass {
  const wchar_t* name;
  DWORD style;
  DWORD exStyle;
};

// The Windows control for each kind of row.
ControlClass ClassFor(const ControlLayout& row) {
  constexpr DWORD kContainer = WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  switch (row.kind) {
    case ControlKind::kTabControl:
      return {WC_TABCONTROLW, kContainer | WS_VISIBLE, WS_EX_CONTROLPARENT};
    case ControlKind::kTabSheet:
      return {kSheetClassName, kContainer, WS_EX_CONTROLPARENT};
    case ControlKind::kGroupBox:
      return {L"BUTTON", kContainer | WS_VISIBLE | BS_GROUPBOX, WS_EX_CONTROLPARENT};
    case ControlKind::kLabel:
      return {L"STATIC", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0};
    case ControlKind::kEdit:
      return {L"EDIT",
              WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL |
                  ((row.options & kPassword) ? ES_PASSWORD : 0u),
              WS_EX_CLIENTEDGE};
    case ControlKind::kCheckBox:
      return {L"BUTTON", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0};
    case ControlKind::kButton:
      return {L"BUTTON", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0};
    case ControlKind::kSpinEdit:
      return {L"EDIT", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
    case ControlKind::kMemo:
    case ControlKind::kPageView: {
      DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL;
      if (row.kind == ControlKind::kPageView || (row.options & kReadOnly)) style |= ES_READONLY;
      if (row.options & kHorizontalScrollBar) style |= WS_HSCROLL | ES_AUTOHSCROLL;
      return {L"EDIT", style, WS_EX_CLIENTEDGE};
    }
  }
  return {L"STATIC", WS_CHILD, 0};
}

std::size_t RowOf(const char* name) {
  const auto rows = MainWindowControls();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (std::strcmp(rows[i].name, name) == 0) return i;
  }
  return rows.size();
}

RECT Rect(int left, int top, int width, int height) {
  return {left, top, left + width, top + height};
}

}  // namespace

Win32MainWindow::Font Win32MainWindow::MakeFont(int pixelHeight) const {
  // The places were drawn for Tahoma; where it is missing, the layout's
  // fallback families stand in, and the system's message font is the last
  // resort.
  std::vector<std::wstring> candidates = {Utf16FromUtf8(MainWindowLayout().fontFamily)};
  for (const char* fallback : FallbackFontFamilies()) candidates.push_back(Utf16FromUtf8(fallback));
  std::wstring family;
  for (const std::wstring& candidate : candidates) {
    if (FontFamilyPresent(candidate.c_str())) {
      family = candidate;
      break;
    }
  }
  if (family.empty()) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    family = metrics.lfMessageFont.lfFaceName;
  }
  LOGFONTW font{};
  font.lfHeight = -pixelHeight;  // the height of the characters, as drawn
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfQuality = CLEARTYPE_QUALITY;
  wcsncpy(font.lfFaceName, family.c_str(), LF_FACESIZE - 1);
  return Font(CreateFontIndirectW(&font));
}

HWND Win32MainWindow::CreateControl(const ControlLayout& row, HWND parent, int id) {
  const ControlClass kind = ClassFor(row);
  const std::wstring caption =
      row.kind == ControlKind::kTabSheet ? std::wstring() : Utf16FromUtf8(row.caption);
  HWND control = CreateWindowExW(kind.exStyle, kind.name, caption.c_str(), kind.style, 0, 0, 0, 0,
                                 parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 GetModuleHandleW(nullptr), nullptr);
  if (row.kind == ControlKind::kGroupBox) ForwardNotificationsToTop(control);
  if (row.kind == ControlKind::kMemo && (row.options & kTabMovesOn)) LetTabMoveOn(control);
  if (row.options & kPassword) SendMessageW(control, EM_SETPASSWORDCHAR, L'*', 0);
  return control;
}

void Win32MainWindow::BuildLayout() {
  const WindowLayout& layout = MainWindowLayout();
  const auto rows = MainWindowControls();

  // Created at its size at 96 dots per inch, then sized for the dots per
  // inch of the monitor it opened on, which only the window can tell.
  const SIZE designOuter = OuterSizeFor({layout.clientSize.width, layout.clientSize.height},
                                        kWindowStyle, kWindowExStyle, kDesignDpi);
  window_ = CreateWindowExW(kWindowExStyle, kMainWindowClassName,
                            Utf16FromUtf8(kDesignCaption).c_str(), kWindowStyle, 0, 0,
                            designOuter.cx, designOuter.cy, nullptr, nullptr,
                            GetModuleHandleW(nullptr), this);
  dpi_ = WindowDpi(window_);

  // Placed by Relayout at its drawn height rather than the height the
  // status bar would choose for its font.
  statusBar_ = CreateWindowExW(0, STATUSCLASSNAMEW, L"",
                               WS_CHILD | WS_VISIBLE | CCS_NORESIZE | CCS_NOPARENTALIGN, 0, 0, 0, 0,
                               window_,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
  int wholeWidth = -1;  // one panel, the status line
  SendMessageW(statusBar_, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(&wholeWidth));

  controls_.assign(rows.size(), nullptr);
  drawn_.assign(rows.size(), RECT{});
  spinArrows_.assign(rows.size(), nullptr);
  rowFonts_.resize(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const ControlLayout& row = rows[i];
    const std::size_t parentRow = RowOf(row.parent);
    HWND parent = parentRow < rows.size() ? controls_[parentRow] : window_;
    HWND control = CreateControl(row, parent, kFirstControlId + static_cast<int>(i));
    controls_[i] = control;

    if (row.placement == Placement::kPage) {
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      std::wstring caption = Utf16FromUtf8(row.caption);
      item.pszText = caption.data();
      const int index = static_cast<int>(SendMessageW(parent, TCM_GETITEMCOUNT, 0, 0));
      SendMessageW(parent, TCM_INSERTITEMW, index, reinterpret_cast<LPARAM>(&item));
    }
    if (row.kind == ControlKind::kSpinEdit) {
      constexpr DWORD kArrows =
          WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS;
      HWND arrows = CreateWindowExW(0, UPDOWN_CLASSW, L"", kArrows, 0, 0, 0, 0, parent, nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
      SendMessageW(arrows, UDM_SETBUDDY, reinterpret_cast<WPARAM>(control), 0);
      SendMessageW(arrows, UDM_SETRANGE32, static_cast<WPARAM>(INT_MIN), INT_MAX);
      spinArrows_[i] = arrows;
    }
  }

  ApplyKeyboardOrder();
  AddHints();
  SetText("SpinEditMaxWait", std::to_string(kDefaultLimitSeconds));
  SetText("MemoHelp", HelpText(HelpSystem::kWindows, {WorkingFolder(), WorkingInUserFolder()}));
  ShowTab("PageControlMain", 0);
  ShowTab("PageControlDoc", 0);
  FitToDpi();
  const SIZE outer = OuterSizeFor({ScaledPixels(layout.clientSize.width, dpi_),
                                   ScaledPixels(layout.clientSize.height, dpi_)},
                                  kWindowStyle, kWindowExStyle, dpi_);
  // No larger than the work area of its monitor (the screen without the
  // taskbar), at its top left: at 125 % on a small screen the drawn size
  // would run off the bottom, the status line with it. The log and the last
  // text, anchored on all sides, give up what is missing.
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT& work = monitor.rcWork;
  SetWindowPos(window_, nullptr, work.left, work.top,
               std::min<LONG>(outer.cx, work.right - work.left), std::min<LONG>(outer.cy, work.bottom - work.top),
               SWP_NOZORDER | SWP_NOACTIVATE);
  Relayout();
}

// The fonts at dpi_, and each control's place as drawn, scaled to dpi_
// and fitted to its caption in its font (FittedPlace).
void Win32MainWindow::FitToDpi() {
  const WindowLayout& layout = MainWindowLayout();
  const auto rows = MainWindowControls();
  // The controls let go of the old fonts before they are deleted.
  Font windowFont = MakeFont(ScaledFontPixels(layout.fontPixels, dpi_));
  std::vector<Font> rowFonts(rows.size());
  SendMessageW(statusBar_, WM_SETFONT, reinterpret_cast<WPARAM>(windowFont.get()), FALSE);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const ControlLayout& row = rows[i];
    HWND control = controls_[i];
    if (row.fontPixels != 0) rowFonts[i] = MakeFont(ScaledFontPixels(row.fontPixels, dpi_));
    HFONT font = rowFonts[i] ? rowFonts[i].get() : windowFont.get();
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

    const std::wstring caption = Utf16FromUtf8(row.caption);
    LayoutSize captionSize{};
    int captionWidth = 0;
    if (row.kind == ControlKind::kLabel || (row.options & kWidenToCaption)) {
      const SIZE text = TextExtent(control, font, caption);
      captionSize = {text.cx, text.cy};
      captionWidth = SystemMetricAt(SM_CXMENUCHECK, dpi_) + ScaledPixels(kCheckBoxGap, dpi_) + text.cx;
    }
    std::optional<LayoutRect> previous;
    if (i > 0) {
      const RECT& before = drawn_[i - 1];
      previous = LayoutRect{before.left, before.top, before.right - before.left, before.bottom - before.top};
    }
    const LayoutRect place =
        FittedPlace(row, dpi_, captionSize, captionWidth, previous ? &*previous : nullptr);
    drawn_[i] = Rect(place.left, place.top, place.width, place.height);
  }
  windowFont_ = std::move(windowFont);
  rowFonts_ = std::move(rowFonts);
  SendMessageW(hints_, TTM_SETMAXTIPWIDTH, 0, ScaledPixels(kHintWidth, dpi_));
}

// Moved to a monitor of other dots per inch: the same layout at the new
// dots per inch, in the rectangle the system suggests.
void Win32MainWindow::OnDpiChanged(int dpi, const RECT& suggested) {
  dpi_ = dpi;
  FitToDpi();
  SetWindowPos(window_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  Relayout();
  InvalidateRect(window_, nullptr, TRUE);
}

// The dialog manager visits controls in the order of their windows, parent
// by parent: put each control, and each container on its way up, after
// the one before it in the keyboard order.
void Win32MainWindow::ApplyKeyboardOrder() {
  std::map<HWND, HWND> lastInParent;
  std::set<HWND> placed;
  for (const char* name : MainWindowKeyboardOrder()) {
    for (HWND control = Control(name); control && control != window_;
         control = GetParent(control)) {
      if (!placed.insert(control).second) break;
      HWND parent = GetParent(control);
      HWND& last = lastInParent[parent];
      SetWindowPos(control, last ? last : HWND_TOP, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      last = control;
    }
  }
}

void Win32MainWindow::AddHints() {
  hints_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
  const auto rows = MainWindowControls();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!*rows[i].hint) continue;
    std::wstring hint = Utf16FromUtf8(rows[i].hint);
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = GetParent(controls_[i]);
    tool.uId = reinterpret_cast<UINT_PTR>(controls_[i]);
    tool.lpszText = hint.data();
    SendMessageW(hints_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

// Where row's control goes in its parent as the parent is now.
RECT Win32MainWindow::PlaceOf(std::size_t index) const {
  const ControlLayout& row = MainWindowControls()[index];
  HWND parent = GetParent(controls_[index]);
  RECT room{};
  GetClientRect(parent, &room);
  switch (row.placement) {
    case Placement::kPage:
      SendMessageW(parent, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&room));
      return room;
    case Placement::kFill: {
      if (parent == window_) {
        RECT bar{};
        GetWindowRect(statusBar_, &bar);
        room.bottom -= bar.bottom - bar.top;
        return room;
      }
      const ControlLayout* parentRow = FindControlLayout(row.parent);
      if (parentRow && parentRow->kind == ControlKind::kGroupBox) {
        // Inside the frame, below the caption's line.
        const SIZE caption = TextExtent(parent, windowFont_.get(), L"Ag");
        const int frame = ScaledPixels(kGroupFrame, dpi_);
        InflateRect(&room, -frame, -frame);
        room.top += *parentRow->caption ? caption.cy - frame : caption.cy / 2;
      }
      const int margin = ScaledPixels(row.place.left, dpi_);
      InflateRect(&room, -margin, -margin);
      return room;
    }
    case Placement::kAnchored: {
      const ControlLayout* parentRow = FindControlLayout(row.parent);
      const RECT& drawn = drawn_[index];
      const LayoutRect placed = AnchoredRect(
          {drawn.left, drawn.top, drawn.right - drawn.left, drawn.bottom - drawn.top}, row.anchors,
          ScaledSize(parentRow->designSize, dpi_), {room.right - room.left, room.bottom - room.top});
      return Rect(placed.left, placed.top, placed.width, placed.height);
    }
  }
  return room;
}

void Win32MainWindow::Relayout() {
  // Also called while the window is being created, before its controls.
  if (!window_ || !statusBar_) return;
  RECT client{};
  GetClientRect(window_, &client);
  const int barHeight = ScaledPixels(MainWindowLayout().statusBarHeight, dpi_);
  const int arrowWidth = ScaledPixels(kSpinArrowWidth, dpi_);
  MoveWindow(statusBar_, 0, client.bottom - barHeight, client.right, barHeight, TRUE);
  const auto rows = MainWindowControls();
  // Parents come before their children in the table, so each parent has
  // its new size by the time its children are placed.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    RECT place = PlaceOf(i);
    if (spinArrows_[i]) {
      MoveWindow(spinArrows_[i], place.right - arrowWidth, place.top, arrowWidth,
                 place.bottom - place.top, TRUE);
      place.right -= arrowWidth;
    }
    MoveWindow(controls_[i], place.left, place.top, place.right - place.left,
               place.bottom - place.top, TRUE);
  }
}

void Win32MainWindow::ShowTab(const char* tabControl, int index) {
  HWND tabs = Control(tabControl);
  if (!tabs) return;
  SendMessageW(tabs, TCM_SETCURSEL, index, 0);
  OnTabChanged(tabs);
}

void Win32MainWindow::OnTabChanged(HWND tabControl) {
  const int current = static_cast<int>(SendMessageW(tabControl, TCM_GETCURSEL, 0, 0));
  const auto rows = MainWindowControls();
  int page = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].placement != Placement::kPage || GetParent(controls_[i]) != tabControl) continue;
    ShowWindow(controls_[i], page++ == current ? SW_SHOW : SW_HIDE);
  }
}

HWND Win32MainWindow::Control(const char* name) const {
  if (std::strcmp(name, MainWindowLayout().statusBarName) == 0) return statusBar_;
  const std::size_t row = RowOf(name);
  return row < controls_.size() ? controls_[row] : nullptr;
}

HFONT Win32MainWindow::FontOf(const char* name) const {
  const std::size_t row = RowOf(name);
  if (row < rowFonts_.size() && rowFonts_[row]) return rowFonts_[row].get();
  return windowFont_.get();
}

}  // namespace vornel
