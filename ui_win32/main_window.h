#pragma once
// The native Windows main window: a thin view of the controls of the layout
// table as Windows controls. The window's behaviour is
// MainWindowController's; this class creates the controls, reads and writes
// them, shows the boxes and reports edits and clicks to the controller.

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "window_layout/dpi_scale.h"
#include "window_layout/main_window_controller.h"
#include "window_layout/main_window_layout.h"
#include "window_layout/window_actions.h"
#include "window_layout/window_view.h"

namespace vornel {

class Win32MainWindow : public WindowView {
 public:
  // Creates the window (hidden) and loads the settings from "ops.txt" in
  // programFolder (with its trailing separator); they are saved there when
  // the object is destroyed.
  Win32MainWindow(const std::string& programFolder, WindowActions actions);
  ~Win32MainWindow() override;
  Win32MainWindow(const Win32MainWindow&) = delete;
  Win32MainWindow& operator=(const Win32MainWindow&) = delete;

  // The window's behaviour, which is the pipeline's front end.
  MainWindowController& Controller() { return *controller_; }

  // WindowView.
  std::string Text(const char* control) const override;
  void SetText(const char* control, const std::string& text) override;
  void AppendLine(const char* control, const std::string& line) override;
  bool Checked(const char* control) const override;
  void SetChecked(const char* control, bool checked) override;
  void Enable(const char* control, bool enabled) override;
  void ShowSheet(const char* sheet) override;
  void SetCaption(const std::string& caption) override;
  void ShowPage(const char* control, const std::string& html) override;
  void ShowMessage(const std::string& text) override;
  void ShowError(const std::string& text) override;
  void SetBusyCursor(bool busy) override;
  void DispatchEvents() override;
  void ScheduleRunTurn(unsigned milliseconds) override;
  void PickFolderInto(const char* field) override;
  void Close() override;

  void Show(int showCommand);
  // The top-level window; null once it has been closed.
  HWND Handle() const { return window_; }
  // The control with the object name given in the layout table; for the
  // status line, the table's status bar name. Null when there is none.
  HWND Control(const char* name) const;
  // Shows tab index of the tab control named tabControl, as a click would.
  void ShowTab(const char* tabControl, int index);
  // The font the window's captions are drawn with, and the one of name.
  HFONT FontOf(const char* name) const;
  // The dots per inch the window is laid out for.
  int Dpi() const { return dpi_; }
  // Runs when the window has been destroyed (the interactive start ends
  // its message loop there).
  void SetOnClosed(std::function<void()> onClosed) { onClosed_ = std::move(onClosed); }

 private:
  struct FontDeleter {
    void operator()(HFONT font) const { DeleteObject(font); }
  };
  using Font = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter>;
  struct BrushDeleter {
    void operator()(HBRUSH brush) const { DeleteObject(brush); }
  };
  using Brush = std::unique_ptr<std::remove_pointer_t<HBRUSH>, BrushDeleter>;

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  // Layout (main_window_layout.cpp).
  void BuildLayout();
  HWND CreateControl(const ControlLayout& row, HWND parent, int id);
  void ApplyKeyboardOrder();
  void AddHints();
  void FitToDpi();
  void OnDpiChanged(int dpi, const RECT& suggested);
  void Relayout();
  RECT PlaceOf(std::size_t row) const;
  Font MakeFont(int pixelHeight) const;

  void OnCommand(int id, int code, HWND control);
  void OnTabChanged(HWND tabControl);
  void SetWideText(const char* name, const std::wstring& text);

  HWND window_ = nullptr;
  HWND statusBar_ = nullptr;
  HWND hints_ = nullptr;
  std::vector<HWND> controls_;      // per row of the layout table
  int dpi_ = kDesignDpi;            // of the window's monitor
  std::vector<RECT> drawn_;         // per row: its place as drawn at dpi_, fitted to its caption
  std::vector<HWND> spinArrows_;    // per row: the arrows of a spin edit
  Font windowFont_;
  std::vector<Font> rowFonts_;      // per row: its own font, if any
  Brush helpBrush_;
  bool busy_ = false;
  std::function<void()> onClosed_;
  std::unique_ptr<MainWindowController> controller_;
};

// The interactive start: registers the window classes, creates the window
// for the program folder (with its trailing separator), shows it and runs
// the message loop until it is closed; the settings are saved on the way
// out. Returns the process's exit code.
int RunMainWindow(const std::string& programFolder, WindowActions actions);

}  // namespace vornel
