#include "platform/system_names_posix.h"

#include <langinfo.h>

#include <clocale>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/iconv_converter_posix.h"
#include "text/ascii.h"

namespace vornel {
namespace {

bool IsUtf8CodeSet(const std::string& codeSet) {
  return EqualIgnoringAsciiCase(codeSet, "UTF-8") || EqualIgnoringAsciiCase(codeSet, "UTF8");
}

bool IsAsciiCodeSet(const std::string& codeSet) {
  return codeSet == "ANSI_X3.4-1968" || EqualIgnoringAsciiCase(codeSet, "ASCII") ||
         EqualIgnoringAsciiCase(codeSet, "US-ASCII");
}

// Both directions for one character set, opened once per thread: a listing
// converts every name it gives.
struct ConverterPair {
  explicit ConverterPair(const std::string& set)
      : codeSet(set), toSystem("UTF-8", set), toProgram(set, "UTF-8") {}
  std::string codeSet;
  IconvConverter toSystem;
  IconvConverter toProgram;
};

const ConverterPair& ConvertersFor(const std::string& codeSet) {
  thread_local std::unique_ptr<ConverterPair> cached;
  if (!cached || cached->codeSet != codeSet) cached = std::make_unique<ConverterPair>(codeSet);
  return *cached;
}

// Converts each part between the "/" on its own; a part that does not come
// back whole from the other side is kept as it is.
std::string ByParts(const std::string& text, const IconvConverter& forth, const IconvConverter& back) {
  if (IsAscii(text) || !forth.Valid() || !back.Valid()) return text;
  std::string result;
  result.reserve(text.size() * 2);
  std::size_t from = 0;
  for (;;) {
    const std::size_t slash = text.find('/', from);
    const std::size_t end = slash == std::string::npos ? text.size() : slash;
    const std::string part = text.substr(from, end - from);
    std::optional<std::string> there;
    if (!IsAscii(part)) there = forth.Whole(part);
    if (there && back.Whole(*there) == part) {
      result += *there;
    } else {
      result += part;
    }
    if (slash == std::string::npos) return result;
    result += '/';
    from = slash + 1;
  }
}

const NameCharacterSet& LocaleNames() {
  static const NameCharacterSet names(LocaleCodeSet());
  return names;
}

}  // namespace

NameCharacterSet::NameCharacterSet(const std::string& codeSet)
    : codeSet_(IsUtf8CodeSet(codeSet) || IsAsciiCodeSet(codeSet) ? std::string() : codeSet) {}

std::string NameCharacterSet::ToSystem(const std::string& utf8) const {
  if (codeSet_.empty()) return utf8;
  const ConverterPair& converters = ConvertersFor(codeSet_);
  return ByParts(utf8, converters.toSystem, converters.toProgram);
}

std::string NameCharacterSet::ToProgram(const std::string& bytes) const {
  if (codeSet_.empty()) return bytes;
  const ConverterPair& converters = ConvertersFor(codeSet_);
  return ByParts(bytes, converters.toProgram, converters.toSystem);
}

std::string LocaleCodeSet() {
  static const std::string codeSet = [] {
    // The program runs with the user's locale for character types.
    std::setlocale(LC_CTYPE, "");
    const char* name = nl_langinfo(CODESET);
    std::string result = name && *name ? name : "UTF-8";
    // The C locale reports ASCII; taken as UTF-8 so that no byte is lost.
    if (IsAsciiCodeSet(result)) result = "UTF-8";
    return result;
  }();
  return codeSet;
}

std::string SystemName(const std::string& utf8) { return LocaleNames().ToSystem(utf8); }

std::string ProgramName(const std::string& bytes) { return LocaleNames().ToProgram(bytes); }

std::string SystemErrorText(int code) { return ProgramName(std::strerror(code)); }

}  // namespace vornel
