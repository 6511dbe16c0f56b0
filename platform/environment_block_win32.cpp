#include "platform/environment_block_win32.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>

#include "platform/wide_win32.h"

namespace vornel {
namespace {

// The name of "NAME=value", upper-cased: Windows compares the names of
// variables ignoring case. An entry of the form "=C:=C:\\" is named by
// what follows its first "=".
std::wstring VariableName(const std::wstring& entry) {
  const std::size_t equals = entry.find(L'=', 1);
  std::wstring name = entry.substr(0, equals);
  CharUpperBuffW(name.data(), static_cast<DWORD>(name.size()));
  return name;
}

}  // namespace

std::wstring EnvironmentBlockWith(const std::vector<std::string>& edits) {
  std::vector<std::wstring> entries;
  if (wchar_t* strings = GetEnvironmentStringsW()) {
    for (const wchar_t* entry = strings; *entry; entry += wcslen(entry) + 1) entries.emplace_back(entry);
    FreeEnvironmentStringsW(strings);
  }
  for (const std::string& edit : edits) {
    const std::wstring wide = Wide(edit);
    const std::wstring name = VariableName(wide);
    std::erase_if(entries, [&](const std::wstring& entry) { return VariableName(entry) == name; });
    if (wide.find(L'=', 1) != std::wstring::npos) entries.push_back(wide);
  }
  // The system expects the block sorted by name, case ignored; the "=C:"
  // entries sort first by the same rule.
  std::stable_sort(entries.begin(), entries.end(), [](const std::wstring& a, const std::wstring& b) {
    return VariableName(a) < VariableName(b);
  });
  std::wstring block;
  for (const std::wstring& entry : entries) {
    block += entry;
    block += L'\0';
  }
  block += L'\0';
  return block;
}

}  // namespace vornel
