/*
 * Registers the main window's class and the tab sheets' class once per process, and subclasses
 * single controls. Sheets, and group boxes given ForwardNotificationsToTop, pass control
 * notifications and colour requests up to the top-level window, so its procedure sees every
 * child's commands whatever container holds the child; the group boxes also paint their own
 * ground. Memos given LetTabMoveOn leave Tab to the dialog manager.
 */
#include "ui_win32/window_classes.h"

#include <windows.h>
#include <commctrl.h>

namespace vornel {
namespace {

// The messages a child sends its parent to report or to ask for colours; their answer comes from
// the top-level window.
bool IsNotification(UINT message) {
  switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX:
      return true;
    default:
      return false;
  }
}

LRESULT CALLBACK SheetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (IsNotification(message)) {
    return SendMessageW(GetAncestor(window, GA_ROOT), message, wParam, lParam);
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK ForwardingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                UINT_PTR, DWORD_PTR) {
  if (IsNotification(message)) {
    return SendMessageW(GetAncestor(window, GA_ROOT), message, wParam, lParam);
  }
  // A group box draws only its frame and caption: the ground inside it,
  // which its parent leaves to it, is painted here.
  if (message == WM_ERASEBKGND) {
    RECT area{};
    GetClientRect(window, &area);
    FillRect(reinterpret_cast<HDC>(wParam), &area, GetSysColorBrush(COLOR_BTNFACE));
    return TRUE;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

LRESULT CALLBACK TabMovesOnProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                UINT_PTR, DWORD_PTR) {
  const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
  // Clearing these bits leaves Tab to the dialog manager, which moves focus on instead of the edit
  // taking the key.
  if (message == WM_GETDLGCODE) return result & ~(DLGC_WANTTAB | DLGC_WANTALLKEYS);
  return result;
}

}  // namespace

void RegisterWindowClasses(WNDPROC mainWindowProc) {
  // The static is initialised once, so later calls register nothing and their mainWindowProc is
  // ignored.
  static const bool registered = [mainWindowProc] {
    INITCOMMONCONTROLSEX controls{sizeof controls,
                                  ICC_TAB_CLASSES | ICC_BAR_CLASSES | ICC_UPDOWN_CLASS |
                                      ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    WNDCLASSEXW mainClass{};
    mainClass.cbSize = sizeof mainClass;
    mainClass.lpfnWndProc = mainWindowProc;
    mainClass.hInstance = GetModuleHandleW(nullptr);
    mainClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    mainClass.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    mainClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    mainClass.lpszClassName = kMainWindowClassName;
    RegisterClassExW(&mainClass);
    // The sheet class copies the main class's cursor, instance and button-face background.
    WNDCLASSEXW sheetClass = mainClass;
    sheetClass.lpfnWndProc = SheetProc;
    sheetClass.hIcon = nullptr;
    sheetClass.lpszClassName = kSheetClassName;
    RegisterClassExW(&sheetClass);
    return true;
  }();
  (void)registered;
}

void ForwardNotificationsToTop(HWND container) {
  SetWindowSubclass(container, ForwardingProc, 1, 0);
}

void LetTabMoveOn(HWND edit) { SetWindowSubclass(edit, TabMovesOnProc, 1, 0); }

}  // namespace vornel
