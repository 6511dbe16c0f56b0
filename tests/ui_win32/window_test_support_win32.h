#pragma once
// Helpers for the native window's tests: a window with its own program
// folder and current directory, actions on the message loop while a
// handler runs, bounded waits, and the modal boxes the window opens.

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "ui_win32/main_window.h"

namespace vornel::test {

// Calls action every intervalMs from the thread's message loop (also from
// the loops of modal boxes and of a running handler) while the object lives.
class Repeating {
 public:
  Repeating(int intervalMs, std::function<void()> action);
  ~Repeating();
  Repeating(const Repeating&) = delete;
  Repeating& operator=(const Repeating&) = delete;

 private:
  static void CALLBACK Fire(HWND, UINT, UINT_PTR id, DWORD);
  UINT_PTR id_;
  std::function<void()> action_;
};

// Dispatches messages until done() or limitMs have passed; done()'s value.
bool PumpUntil(const std::function<bool()>& done, int limitMs = 10000);

// The window's text and class name.
std::wstring TextOf(HWND window);
std::wstring ClassOf(HWND window);
std::wstring Wide(const char* utf8);
// The caption of a tab control's tab.
std::wstring TabText(HWND tabs, int index);
// The height in pixels a font was made with.
int PixelHeightOf(HFONT font);

// The first visible dialog box (a message box, the folder browser) of this
// thread; null when none is open.
HWND OpenDialog();
// The texts of a dialog's static controls, joined by "\n".
std::wstring DialogTexts(HWND dialog);

// The size of a window's client area, and a control's place in its
// parent's client area.
SIZE ClientSize(HWND window);
RECT PlaceInParent(HWND control);

// A native window whose "ops.txt" lives in a temporary program folder, run
// from a temporary current directory.
class NativeWindowUnderTest {
 public:
  NativeWindowUnderTest();
  ~NativeWindowUnderTest();

  // Creates the window with actions (loading the settings) and shows it.
  Win32MainWindow& Open(WindowActions actions = {});
  // Destroys the window object, which saves the settings.
  void Destroy() { window_.reset(); }
  Win32MainWindow& window() { return *window_; }
  HWND Control(const char* name) const { return window_->Control(name); }
  // Brings the settings sheet to the front and resizes the window until
  // its tab sheets have the client size wanted; the size they got.
  SIZE SizeSheetsTo(SIZE wanted);
  std::string programFolder() const { return programDir_.path() + "\\"; }
  const TempDir& currentDir() const { return currentDir_; }

 private:
  TempDir programDir_;
  TempDir currentDir_;
  ScopedCurrentDirectory inCurrentDir_;
  std::unique_ptr<Win32MainWindow> window_;
};

// Every caption of the window that is not whole (measured with the font the
// control draws with against the room it gives its text), runs out of its
// parent or is covered by a sibling, and every tab narrower than its text:
// a line each, with the reason.
std::vector<std::string> CutCaptions(NativeWindowUnderTest& form);

// Every control of the layout table that is not where it was drawn, at dpi
// dots per inch: its drawn place times dpi / 96, give or take a pixel of
// rounding, with the tab sheets at their drawn size times dpi / 96. As
// drawn, labels take the size of their text, check boxes may grow right to
// their caption and the limit may move right clear of its label. A line
// each, with the places.
std::vector<std::string> PlacesOffTheDrawing(NativeWindowUnderTest& form, int dpi);

// The lines, each ended by "\n".
std::string Joined(const std::vector<std::string>& lines);

}  // namespace vornel::test
