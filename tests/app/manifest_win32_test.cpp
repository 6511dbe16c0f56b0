// What both programs declare to the system in their manifest, as the
// system's loader reads it from the executable: the window drawn by the
// program itself at each monitor's dots per inch, and paths of any length.
// A setting in a wrong namespace or with a typing error is silently ignored
// by the system; here it is not found.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "tests/support/test_support.h"

namespace vornel {
namespace {

constexpr const wchar_t* k2005 = L"http://schemas.microsoft.com/SMI/2005/WindowsSettings";
constexpr const wchar_t* k2016 = L"http://schemas.microsoft.com/SMI/2016/WindowsSettings";

std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// The program's manifest (resource 1) as an activation context.
class Manifest {
 public:
  explicit Manifest(const std::wstring& program) {
    ACTCTXW request{};
    request.cbSize = sizeof request;
    request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    request.lpSource = program.c_str();
    request.lpResourceName = MAKEINTRESOURCEW(1);
    context_ = CreateActCtxW(&request);
  }
  ~Manifest() {
    if (Read()) ReleaseActCtx(context_);
  }
  Manifest(const Manifest&) = delete;
  Manifest& operator=(const Manifest&) = delete;

  bool Read() const { return context_ != INVALID_HANDLE_VALUE; }

  // The value of a windowsSettings element; "(none)" when there is none.
  std::wstring Setting(const wchar_t* space, const wchar_t* name) const {
    wchar_t value[256] = {};
    SIZE_T written = 0;
    if (!QueryActCtxSettingsW(0, context_, space, name, value, 256, &written)) return L"(none)";
    return value;
  }

 private:
  HANDLE context_ = INVALID_HANDLE_VALUE;
};

TEST(ProgramManifest, DeclaresPerMonitorDpiAwarenessAndLongPaths) {
  for (const char* program : {"Vornel.exe", "vornel-watch.exe"}) {
    SCOPED_TRACE(program);
    const Manifest manifest(Wide(test::BuildBinDir() + "\\" + program));
    ASSERT_TRUE(manifest.Read()) << GetLastError();
    // Windows 10 version 1607 and later read dpiAwareness; version 1703
    // and later know PerMonitorV2, the others take the next in the list.
    EXPECT_EQ(manifest.Setting(k2016, L"dpiAwareness"), L"PerMonitorV2, PerMonitor");
    // Older systems read dpiAware only.
    EXPECT_EQ(manifest.Setting(k2005, L"dpiAware"), L"true/pm");
    EXPECT_EQ(manifest.Setting(k2016, L"longPathAware"), L"true");
  }
}

}  // namespace
}  // namespace vornel
