#pragma once
// Names between the program and the system on Linux. Inside the program a
// path is UTF-8 (platform/codepage.h); the system keeps a name as bytes in
// the locale's character set. Every path the POSIX files of the platform
// layer hand to a system call goes through SystemName, and every name a
// system call gives (a listing, a link, the current folder, an environment
// value that is a path, an argument) through ProgramName.
//
// A path is converted one part at a time, between its "/": a path joined
// from a folder that converted and a name that did not still leads where
// both lead. A part that does not convert (a character the locale cannot
// hold, a byte with no character, such as 0x98 in CP1251) stays the bytes it
// is, so that a name that exists is always reachable.

#include <string>

namespace vornel {

// The conversion between UTF-8 and one character set, as nl_langinfo names
// it. For UTF-8 and for ASCII (the C locale, whose names are taken as the
// raw bytes they are) it leaves every name as it is, at no cost.
class NameCharacterSet {
 public:
  explicit NameCharacterSet(const std::string& codeSet);

  std::string ToSystem(const std::string& utf8) const;
  std::string ToProgram(const std::string& bytes) const;

 private:
  std::string codeSet_;  // empty: names stay as they are
};

// The locale's character set (LC_CTYPE of the environment, read once);
// "UTF-8" for the C locale.
std::string LocaleCodeSet();

// Bytes for a system call, from a path of the program.
std::string SystemName(const std::string& utf8);
// A path of the program, from the bytes a system call gave.
std::string ProgramName(const std::string& bytes);
// The system's text for an error number (strerror), in UTF-8.
std::string SystemErrorText(int code);

}  // namespace vornel
