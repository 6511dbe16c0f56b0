#pragma once
// The edge of the text model on Windows (see platform/codepage.h): the
// program's UTF-8 text becomes the system's UTF-16 for every ...W call, and
// what the system gives back becomes UTF-8 again.

#include <windows.h>

#include <string>

namespace vornel {

std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);
std::string Utf8(const wchar_t* wide);

// A path for the wide file calls. A path longer than the classic limit
// (MAX_PATH, less room for an 8.3 name as CreateDirectoryW needs) gets the
// "\\?\" prefix on its full form, which lifts the limit to 32767 characters
// whatever the system's long-path setting.
std::wstring WidePath(const std::string& utf8);

}  // namespace vornel
