#include "ui_win32/folder_picker.h"

#include <windows.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "platform/com_win32.h"
#include "platform/handle_win32.h"
#include "ui_win32/wide_text.h"

namespace vornel {
namespace {

constexpr DWORD kNewFolderButton = 1;
constexpr const wchar_t* kMessageTitle = L"Vornel";

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring FileSystemPath(IShellItem* item) {
  PWSTR path = nullptr;
  if (!item || FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) return {};
  std::wstring result = path;
  CoTaskMemFree(path);
  return result;
}

HWND WindowOf(IUnknown* dialog) {
  ComPtr<IOleWindow> window;
  HWND handle = nullptr;
  if (SUCCEEDED(dialog->QueryInterface(IID_PPV_ARGS(window.out())))) window->GetWindow(&handle);
  return handle;
}

// Half the difference between the size of the monitor nearest the owner
// and the dialog's own size, counted from the screen's top-left corner.
void Centre(HWND dialog, HWND owner) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor);
  RECT own{};
  GetWindowRect(dialog, &own);
  const int left = ((monitor.rcMonitor.right - monitor.rcMonitor.left) - (own.right - own.left)) / 2;
  const int top = ((monitor.rcMonitor.bottom - monitor.rcMonitor.top) - (own.bottom - own.top)) / 2;
  SetWindowPos(dialog, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Makes "Новая папка" in folder, or the first free "Новая папка (N)";
// its name, or empty with error when none could be made.
std::wstring MakeNewFolder(const std::wstring& folder, DWORD& error) {
  const std::wstring base = Utf16FromUtf8(kNewFolderName);
  const std::wstring parent = folder.back() == L'\\' ? folder : folder + L'\\';
  for (int number = 1;; ++number) {
    const std::wstring name = number == 1 ? base : base + L" (" + std::to_wstring(number) + L")";
    const std::wstring path = parent + name;
    if (CreateDirectoryW(path.c_str(), nullptr)) {
      // Open views of the folder show the new one at once.
      SHChangeNotify(SHCNE_MKDIR, SHCNF_PATHW, path.c_str(), nullptr);
      return name;
    }
    error = GetLastError();
    if (error != ERROR_ALREADY_EXISTS) return {};
  }
}

// What the dialog reports while it is open: its first folder, when it is on
// the screen and gets centred, and a click on the new-folder button. It
// lives on PickFolder's stack, longer than the dialog that holds it, so its
// reference count is not kept.
class DialogEvents : public IFileDialogEvents, public IFileDialogControlEvents {
 public:
  explicit DialogEvents(HWND owner) : owner_(owner) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (id == IID_IUnknown || id == IID_IFileDialogEvents) {
      *object = static_cast<IFileDialogEvents*>(this);
    } else if (id == IID_IFileDialogControlEvents) {
      *object = static_cast<IFileDialogControlEvents*>(this);
    } else {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  HRESULT STDMETHODCALLTYPE OnFolderChange(IFileDialog* dialog) override {
    if (!centred_) {
      if (HWND window = WindowOf(dialog)) Centre(window, owner_);
      centred_ = true;
    }
    return S_OK;
  }
  // The new folder is made in the folder the dialog shows and its name put
  // into the dialog's name box, so that confirming chooses it.
  HRESULT STDMETHODCALLTYPE OnButtonClicked(IFileDialogCustomize* customize, DWORD button) override {
    if (button != kNewFolderButton) return S_OK;
    ComPtr<IFileDialog> dialog;
    if (FAILED(customize->QueryInterface(IID_PPV_ARGS(dialog.out())))) return S_OK;
    ComPtr<IShellItem> shown;
    dialog->GetFolder(shown.out());
    const std::wstring folder = FileSystemPath(shown.get());
    DWORD error = ERROR_PATH_NOT_FOUND;
    const std::wstring name = folder.empty() ? std::wstring() : MakeNewFolder(folder, error);
    if (!name.empty()) {
      dialog->SetFileName(name.c_str());
    } else {
      const std::string text = "Не могу создать папку в " + (folder.empty() ? "этом месте" : Utf8FromUtf16(folder)) +
                               ": " + SystemErrorText(error);
      MessageBoxW(WindowOf(dialog.get()), Utf16FromUtf8(text).c_str(), kMessageTitle, MB_OK | MB_ICONERROR);
    }
    return S_OK;
  }

  // What the dialog does by itself is kept.
  HRESULT STDMETHODCALLTYPE OnFileOk(IFileDialog*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnFolderChanging(IFileDialog*, IShellItem*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnSelectionChange(IFileDialog*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnShareViolation(IFileDialog*, IShellItem*, FDE_SHAREVIOLATION_RESPONSE*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE OnTypeChange(IFileDialog*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnOverwrite(IFileDialog*, IShellItem*, FDE_OVERWRITE_RESPONSE*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE OnItemSelected(IFileDialogCustomize*, DWORD, DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnCheckButtonToggled(IFileDialogCustomize*, DWORD, BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnControlActivating(IFileDialogCustomize*, DWORD) override { return S_OK; }

 private:
  HWND owner_;
  bool centred_ = false;
};

// The process's error mode while it lives: a drive without a medium must not
// stop the user with a system box.
class NoCriticalErrorBoxes {
 public:
  NoCriticalErrorBoxes() : previous_(SetErrorMode(SEM_FAILCRITICALERRORS)) {}
  ~NoCriticalErrorBoxes() { SetErrorMode(previous_); }
  NoCriticalErrorBoxes(const NoCriticalErrorBoxes&) = delete;
  NoCriticalErrorBoxes& operator=(const NoCriticalErrorBoxes&) = delete;

 private:
  UINT previous_;
};

}  // namespace

bool PickFolder(HWND owner, const std::wstring& current, std::wstring& chosen) {
  // The dialog is made of the shell's COM objects, which want a
  // single-threaded apartment.
  const ComScope com(COINIT_APARTMENTTHREADED);
  const NoCriticalErrorBoxes noErrorBoxes;
  DialogEvents events(owner);
  ComPtr<IFileOpenDialog> dialog;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(dialog.out())))) {
    return false;
  }
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  // Folders of the file system only; the current directory, where
  // "NameForm.txt" is read, stays where it is.
  dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_NOCHANGEDIR);
  dialog->SetTitle(Utf16FromUtf8(kFolderPrompt).c_str());
  dialog->SetFileNameLabel(L"Папка:");
  dialog->SetOkButtonLabel(L"Выбрать папку");
  if (IsFolder(current)) {
    ComPtr<IShellItem> start;
    if (SUCCEEDED(SHCreateItemFromParsingName(current.c_str(), nullptr, IID_PPV_ARGS(start.out())))) {
      dialog->SetFolder(start.get());
    }
  }
  ComPtr<IFileDialogCustomize> customize;
  if (SUCCEEDED(dialog->QueryInterface(IID_PPV_ARGS(customize.out())))) {
    customize->AddPushButton(kNewFolderButton, Utf16FromUtf8(kNewFolderName).c_str());
  }
  DWORD cookie = 0;
  const bool advised = SUCCEEDED(dialog->Advise(&events, &cookie));

  bool picked = false;
  if (SUCCEEDED(dialog->Show(owner))) {
    ComPtr<IShellItem> result;
    if (SUCCEEDED(dialog->GetResult(result.out()))) {
      const std::wstring path = FileSystemPath(result.get());
      picked = !path.empty();
      if (picked) chosen = path;
    }
  }
  if (advised) dialog->Unadvise(cookie);
  return picked;
}

}  // namespace vornel
