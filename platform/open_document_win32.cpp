#include "platform/open_document.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/handle_win32.h"
#include "platform/wide_win32.h"

namespace vornel {

bool OpenDocument(const std::string& path, unsigned limitMs) {
  if (path.empty()) return false;
  SHELLEXECUTEINFOW open{};
  open.cbSize = sizeof open;
  // No error dialog of the shell's own: a failure is our caller's to report.
  open.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
  const std::wstring file = Wide(path);
  open.lpVerb = L"open";
  open.lpFile = file.c_str();
  open.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&open)) return false;
  // The shell hands back the started program when there is one (not when a
  // running program took the document over); it is waited for up to the
  // limit and then left to run on its own.
  Handle process(open.hProcess ? open.hProcess : INVALID_HANDLE_VALUE);
  if (!process.Valid()) return true;
  if (WaitForSingleObject(process.get(), limitMs) != WAIT_OBJECT_0) return true;
  DWORD exitCode = 0;
  return GetExitCodeProcess(process.get(), &exitCode) && exitCode == 0;
}

bool OpenDocumentAs(const std::string& fileType, const std::string& path) {
  if (fileType.empty() || path.empty()) return false;
  const std::wstring widePath = Wide(path);
  const std::wstring wideType = Wide(fileType);
  SHELLEXECUTEINFOW open{};
  open.cbSize = sizeof open;
  // The verb of that class, whatever ".htm" is associated with now.
  open.fMask = SEE_MASK_CLASSNAME | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
  open.lpVerb = L"open";
  open.lpFile = widePath.c_str();
  open.lpClass = wideType.c_str();
  open.nShow = SW_SHOWNORMAL;
  return ShellExecuteExW(&open) != 0;
}

// File types are registry classes here: OpenDocumentAs opens by them.
bool StartDetached(const std::vector<std::string>&) { return false; }

}  // namespace vornel
