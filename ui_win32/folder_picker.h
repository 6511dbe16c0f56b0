#pragma once
// The folder chooser behind the "?" buttons: the system's classic folder
// browser, owned by the main window, centred on the monitor nearest it.

#include <windows.h>

#include <string>

namespace vornel {

// The prompt shown above the folder tree, one blank on each side.
inline constexpr const char* kFolderPrompt = " Выбор каталога ";

// Lets the user choose a folder, starting at current when it names one.
// True with the chosen folder's path; false when the user cancelled.
bool PickFolder(HWND owner, const std::wstring& current, std::wstring& chosen);

}  // namespace vornel
