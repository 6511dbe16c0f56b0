// Names between the program's UTF-8 and the bytes a Linux file system keeps
// in the locale's character set.
#include <gtest/gtest.h>

#include <string>

#include "platform/system_names_posix.h"

namespace vornel {
namespace {

TEST(SystemNames, ConvertedPartByPartAndAlwaysReachable) {
  struct Case {
    const char* what;
    const char* codeSet;
    std::string program;   // the name inside the program
    std::string system;    // its bytes on disk
    std::string readBack;  // what a listing of those bytes gives the program
  };
  const std::string scans = "\xD0\xA1\xD0\xBA\xD0\xB0\xD0\xBD\xD1\x8B";  // "Сканы" in UTF-8
  const std::string scans1251 = "\xD1\xEA\xE0\xED\xFB";
  const std::string invalidUtf8 = "\xFF\x98 a.png";
  const Case cases[] = {
      {"UTF-8 keeps every byte, invalid UTF-8 too", "UTF-8", "/tmp/" + scans + "/" + invalidUtf8,
       "/tmp/" + scans + "/" + invalidUtf8, "/tmp/" + scans + "/" + invalidUtf8},
      {"the C locale keeps raw bytes", "ANSI_X3.4-1968", "/tmp/" + scans1251 + "/a.png",
       "/tmp/" + scans1251 + "/a.png", "/tmp/" + scans1251 + "/a.png"},
      {"a CP1251 name", "CP1251", "/tmp/" + scans + "/\xD0\xBB\xD0\xB8\xD1\x81\xD1\x82 1.png",
       "/tmp/" + scans1251 + "/\xEB\xE8\xF1\xF2 1.png", "/tmp/" + scans + "/\xD0\xBB\xD0\xB8\xD1\x81\xD1\x82 1.png"},
      {"a byte with no character in CP1251 stays as it is, its folder converts", "CP1251",
       "/tmp/" + scans + "/\x98.png", "/tmp/" + scans1251 + "/\x98.png", "/tmp/" + scans + "/\x98.png"},
      // "日本.png": CP1251 cannot hold it, so it goes as its UTF-8 bytes; a
      // listing reads those bytes as CP1251 text, which leads back to them.
      {"a character CP1251 lacks goes as its bytes", "CP1251",
       "/tmp/" + scans + "/\xE6\x97\xA5\xE6\x9C\xAC.png", "/tmp/" + scans1251 + "/\xE6\x97\xA5\xE6\x9C\xAC.png",
       "/tmp/" + scans + "/\xD0\xB6\xE2\x80\x94\xD2\x90\xD0\xB6\xD1\x9A\xC2\xAC.png"},
      {"a KOI8-R name", "KOI8-R", "/" + scans, "/\xF3\xCB\xC1\xCE\xD9", "/" + scans},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const NameCharacterSet names(c.codeSet);
    EXPECT_EQ(names.ToSystem(c.program), c.system);
    EXPECT_EQ(names.ToProgram(c.system), c.readBack);
    // Whatever a listing gave, it names the same file again.
    EXPECT_EQ(names.ToSystem(names.ToProgram(c.system)), c.system);
  }
}

}  // namespace
}  // namespace vornel
