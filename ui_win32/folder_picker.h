#pragma once
// The folder chooser behind the "?" buttons: the system's folder dialog
// (Explorer's own, in its form for folders), owned by the main window,
// centred on the monitor nearest it, with a button that makes a new folder.

#include <windows.h>

#include <string>

namespace vornel {

// The dialog's title, one blank on each side.
inline constexpr const char* kFolderPrompt = " Выбор каталога ";
// The caption of the button that makes a new folder, and the new folder's
// name ("Новая папка (2)" and on when the name is taken), as Explorer names
// one.
inline constexpr const char* kNewFolderName = "Новая папка";

// Lets the user choose a folder, starting in current when it names one.
// True with the chosen folder's path; false when the user cancelled.
bool PickFolder(HWND owner, const std::wstring& current, std::wstring& chosen);

}  // namespace vornel
