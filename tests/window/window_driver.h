#pragma once
// The window tests of both toolkits are written once against this driver:
// a real main window of this system (the Qt window on Linux, the native
// window on Windows under Wine), with its own program folder and current
// directory, driven by the controls' object names as a user would drive it.
// Texts are UTF-8. tests/ui/window_driver.cpp implements it for Qt,
// tests/ui_win32/window_driver_win32.cpp for Win32.

#include <functional>
#include <memory>
#include <string>

#include "tests/support/test_support.h"
#include "window_layout/main_window_controller.h"
#include "window_layout/main_window_layout.h"

namespace vornel::test {

class WindowDriver {
 public:
  WindowDriver();
  ~WindowDriver();
  WindowDriver(const WindowDriver&) = delete;
  WindowDriver& operator=(const WindowDriver&) = delete;

  // Creates and shows the window, which loads "ops.txt"; call once the
  // folders hold what the test wants the window to find.
  void Open();
  // Destroys the window, which saves "ops.txt".
  void Destroy();
  // The window is on the screen.
  bool IsOpen() const;
  // The window's behaviour, which is the pipeline's front end.
  MainWindowController& Controller();
  // With its trailing separator.
  std::string programFolder() const;
  const TempDir& currentDir() const;

  void Click(const char* button);
  // Replaces the text of an edit or of the limit's box, as typing does.
  void Type(const char* control, const std::string& text);
  // What a control shows: an edit's or the limit's text, a memo's or the
  // page view's lines joined by "\n", the status line.
  std::string Text(const char* control) const;
  bool Checked(const char* control) const;
  bool Enabled(const char* control) const;
  // Shown on the screen (its window and every parent shown).
  bool Visible(const char* control) const;
  // The window's caption.
  std::string Caption() const;

  // The caption of a group box, label, check box or button; a tab sheet's
  // is the text of its tab.
  std::string CaptionOf(const char* control) const;
  // The hint shown over it; "" for none.
  std::string HintOf(const char* control) const;
  // The object name of the control of the layout table (or the window's)
  // that holds it.
  std::string ParentOf(const char* control) const;
  // Where it is in its parent, in pixels; the limit's edit and arrows
  // together.
  LayoutRect PlaceOf(const char* control) const;
  // The object name of the sheet a tab control shows.
  std::string FrontSheet(const char* tabControl) const;
  // Brings a tab sheet to the front of its tab control, as a click on its
  // tab does.
  void ShowSheet(const char* sheet);
  // Resizes the window until the tab sheets have the given size.
  void SizeSheetsTo(LayoutSize size);

  // Asks the window to close, as the frame's close button does.
  void CloseFromFrame();
  // Runs the handlers of the events waiting.
  void Pump();
  // Runs the window's event loop, as the program's own loop does, until no
  // run is active: a run started by a button goes on in the loop's turns.
  void WaitForRunEnd();

 private:
  struct Toolkit;
  std::unique_ptr<Toolkit> toolkit_;
};

// Calls action every intervalMs from the window's event loop (also from
// the loop of a running handler or of a modal box) while the object lives.
class Every {
 public:
  Every(int intervalMs, std::function<void()> action);
  ~Every();
  Every(const Every&) = delete;
  Every& operator=(const Every&) = delete;

 private:
  struct Timer;
  std::unique_ptr<Timer> timer_;
};

}  // namespace vornel::test
