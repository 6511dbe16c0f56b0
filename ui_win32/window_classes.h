#pragma once
// The window classes of the native window and the few adjustments its
// standard controls need: containers pass their controls' notifications on
// to the top-level window, which handles them all.

#include <windows.h>

namespace vornel {

inline constexpr const wchar_t* kMainWindowClassName = L"VornelMainWindow";
inline constexpr const wchar_t* kSheetClassName = L"VornelTabSheet";
// Control identifiers are this plus the row of the layout table.
inline constexpr int kFirstControlId = 1000;

// Registers both classes once per process; the main window's messages go
// to mainWindowProc.
void RegisterWindowClasses(WNDPROC mainWindowProc);

// A standard control that holds other controls (a group box) passes their
// notifications on to the top-level window, as a tab sheet does.
void ForwardNotificationsToTop(HWND container);

// Tab in a multi-line edit moves on to the next control instead of being
// typed into it.
void LetTabMoveOn(HWND edit);

}  // namespace vornel
