#pragma once
// The native Windows main window: the controls of the layout table as
// Windows controls, bound to the window state, the run modes and the
// association commands, behind the same front-end interface as the Qt
// window. Every edit of a control updates the state at once, so the
// pipeline reads the current value at the moment of use.

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pipeline/front_end.h"
#include "settings/run_state.h"
#include "settings/settings.h"
#include "ui_win32/window_actions.h"
#include "window_layout/main_window_layout.h"

namespace vornel {

class Win32MainWindow : public FrontEnd {
 public:
  // Creates the window (hidden) and loads the settings from "ops.txt" in
  // programFolder (with its trailing separator); they are saved there when
  // the object is destroyed.
  Win32MainWindow(const std::string& programFolder, WindowActions actions);
  ~Win32MainWindow() override;
  Win32MainWindow(const Win32MainWindow&) = delete;
  Win32MainWindow& operator=(const Win32MainWindow&) = delete;

  // FrontEnd.
  Settings& CurrentSettings() override { return settings_; }
  RunState& CurrentRun() override { return run_; }
  void AddLog(const std::string& line) override;
  void SetStatus(const std::string& text) override;
  void SetLastText(const std::string& text) override;
  void ShowPage(const std::string& html) override;
  void ShowMessage(const std::string& text) override;
  void SetBusyCursor(bool busy) override;
  void RunStarted() override;
  void RunFinished() override;
  void DispatchEvents() override;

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

  // Layout (main_window_layout_win32.cpp).
  void BuildLayout();
  HWND CreateControl(const ControlLayout& row, HWND parent, int id);
  void ApplyKeyboardOrder();
  void AddHints();
  void Relayout();
  RECT PlaceOf(std::size_t row) const;
  Font MakeFont(int pixelHeight) const;

  void FormCreate();
  void FormDestroy();
  void ShowSettings();
  void OnCommand(int id, int code, HWND control);
  void OnTabChanged(HWND tabControl);
  void OnClose();
  void Click(const std::string& name);
  // Runs a handler; an error it raises goes to the error box. When a close
  // was asked for during a run, the window closes once the run is over.
  void Guarded(const std::function<void()>& handler);
  void ShowError(const std::string& text);
  void PickFolderInto(const char* fieldName);
  std::string TextOf(const char* name) const;
  void SetText(const char* name, const std::wstring& text);
  void UpdateSettingFrom(const std::string& name);

  std::string programFolder_;
  WindowActions actions_;
  Settings settings_;
  RunState run_;
  HWND window_ = nullptr;
  HWND statusBar_ = nullptr;
  HWND hints_ = nullptr;
  std::vector<HWND> controls_;      // per row of the layout table
  std::vector<RECT> drawn_;         // per row: its place as drawn, fitted to its caption
  std::vector<HWND> spinArrows_;    // per row: the arrows of a spin edit
  Font windowFont_;
  std::vector<Font> rowFonts_;      // per row: its own font, if any
  Brush helpBrush_;
  int busyDepth_ = 0;
  bool closeWhenIdle_ = false;
  bool filling_ = false;            // the controls are being filled from the settings
  std::function<void()> onClosed_;
};

// The interactive start: registers the window classes, creates the window
// for the program folder (with its trailing separator), shows it and runs
// the message loop until it is closed; the settings are saved on the way
// out. Returns the process's exit code.
int RunMainWindow(const std::string& programFolder, WindowActions actions);

}  // namespace vornel
