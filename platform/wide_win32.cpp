/*
 * Converts between UTF-8 and UTF-16 and turns long UTF-8 paths into extended-length wide paths.
 * Each conversion first asks the system for the needed length and then fills a buffer of exactly
 * that size. An empty input or a failed length query gives an empty result.
 */
#include "platform/wide_win32.h"

namespace vornel {
namespace {

// MAX_PATH less the 12 characters of an 8.3 name: the longest folder path
// that CreateDirectoryW takes without the prefix.
constexpr std::size_t kClassicPathLimit = MAX_PATH - 12;

std::wstring FullPath(const std::wstring& path) {
  const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  // The path is returned unchanged when its full form cannot be had, or when the full form grew
  // between the two calls.
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  const DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return path;
  full.resize(length);
  return full;
}

}  // namespace

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
  return wide;
}

std::string Utf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string utf8(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

std::string Utf8(const wchar_t* wide) { return wide ? Utf8(std::wstring(wide)) : std::string(); }

std::wstring WidePath(const std::string& utf8) {
  const std::wstring path = Wide(utf8);
  // A path shorter than 248 characters (MAX_PATH 260 less 12), or one already prefixed, passes
  // through unchanged.
  if (path.size() < kClassicPathLimit || path.rfind(L"\\\\?\\", 0) == 0) return path;
  // The prefix turns off the system's path rules ("/", ".", ".."): the full
  // form applies them first.
  const std::wstring full = FullPath(path);
  // "\\server\share\x" becomes "\\?\UNC\server\share\x" and "C:\x" becomes "\\?\C:\x"; any other
  // full form is returned without a prefix.
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  if (full.size() >= 3 && full[1] == L':') return L"\\\\?\\" + full;
  return full;
}

}  // namespace vornel
