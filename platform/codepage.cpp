#include "platform/codepage.h"

// The conversions between the program's UTF-8 and the system's two code
// pages, the same on both systems; the code pages and the conversion itself
// are each system's (codepage_posix.cpp, codepage_win32.cpp).

namespace vornel {

std::string AnsiToUtf8(const std::string& ansi) {
  return ConvertCodePage(ansi, AnsiCodePageName(), "UTF-8");
}

std::string Utf8ToAnsi(const std::string& utf8) {
  return ConvertCodePage(utf8, "UTF-8", AnsiCodePageName());
}

std::string OemToUtf8(const std::string& oem) {
  return ConvertCodePage(oem, OemCodePageName(), "UTF-8");
}

std::string Utf8ToOem(const std::string& utf8) {
  return ConvertCodePage(utf8, "UTF-8", OemCodePageName());
}

}  // namespace vornel
