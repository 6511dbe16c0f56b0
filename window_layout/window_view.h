#pragma once
// What the window's behaviour (MainWindowController) needs from a toolkit:
// the controls of the layout table, read and written by object name, and
// the boxes, cursor, event loop and closing of the window. The Qt window and
// the native Windows window each implement it and nothing more; they report
// a control's edit and a button's click back to the controller. Texts are
// UTF-8.

#include <string>

namespace vornel {

class WindowView {
 public:
  virtual ~WindowView() = default;

  // A control's text: an edit's, a spin edit's number, a memo's lines, the
  // status line's.
  virtual std::string Text(const char* control) const = 0;
  // Sets it; the lines of a memo may end in "\r\n" or "\n".
  virtual void SetText(const char* control, const std::string& text) = 0;
  // Adds a line at the end of a memo.
  virtual void AppendLine(const char* control, const std::string& line) = 0;
  virtual bool Checked(const char* control) const = 0;
  virtual void SetChecked(const char* control, bool checked) = 0;
  virtual void Enable(const char* control, bool enabled) = 0;
  // Brings the tab sheet named sheet to the front of its tab control.
  virtual void ShowSheet(const char* sheet) = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  // Shows an HTML page in the page view named control, fetching nothing it
  // refers to.
  virtual void ShowPage(const char* control, const std::string& html) = 0;
  // A modal box with only the text; returns when it is closed.
  virtual void ShowMessage(const std::string& text) = 0;
  // The same with the error icon.
  virtual void ShowError(const std::string& text) = 0;
  virtual void SetBusyCursor(bool busy) = 0;
  // Runs the handlers of the events waiting, then returns.
  virtual void DispatchEvents() = 0;
  // Asks the event loop for one call of the controller's RunTurn() after
  // milliseconds.
  virtual void ScheduleRunTurn(unsigned milliseconds) = 0;
  // Lets the user choose a folder for the edit field, starting at the one
  // it names; a chosen folder becomes the field's text, as if typed.
  virtual void PickFolderInto(const char* field) = 0;
  // Closes the window (the controller has agreed).
  virtual void Close() = 0;
};

}  // namespace vornel
