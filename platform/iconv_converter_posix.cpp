#include "platform/iconv_converter_posix.h"

#include <cerrno>
#include <string_view>
#include <utility>

#include "text/ascii.h"

namespace vornel {

IconvConverter::IconvConverter(std::string from, const std::string& to)
    : from_(std::move(from)), cd_(iconv_open(to.c_str(), from_.c_str())) {}

IconvConverter::~IconvConverter() {
  if (Valid()) iconv_close(cd_);
}

std::string IconvConverter::WithReplacements(const std::string& text) const {
  iconv(cd_, nullptr, nullptr, nullptr, nullptr);
  std::string result;
  result.reserve(text.size() * 2);
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  char buffer[4096];
  while (inLeft > 0) {
    char* out = buffer;
    std::size_t outLeft = sizeof buffer;
    const std::size_t rc = iconv(cd_, &in, &inLeft, &out, &outLeft);
    result.append(buffer, sizeof buffer - outLeft);
    if (rc != static_cast<std::size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    if (errno == EILSEQ) {
      // Skip one whole source character when the source is UTF-8 and it was
      // well formed but unrepresentable; one unit of UTF-16 (a lone
      // surrogate), so that the rest stays in step; otherwise one byte.
      std::size_t skip = 1;
      if (EqualIgnoringAsciiCase(std::string_view(from_).substr(0, 6), "UTF-16") && inLeft >= 2) {
        skip = 2;
      } else if (EqualIgnoringAsciiCase(from_, "UTF-8")) {
        const auto lead = static_cast<unsigned char>(*in);
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        bool wellFormed = length <= inLeft;
        for (std::size_t i = 1; wellFormed && i < length; ++i)
          wellFormed = (static_cast<unsigned char>(in[i]) & 0xC0) == 0x80;
        if (wellFormed) skip = length;
      }
      in += skip;
      inLeft -= skip;
      result += '?';
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
      continue;
    }
    // EINVAL: an incomplete sequence at the end.
    result += '?';
    break;
  }
  // Flush a stateful encoder.
  char* out = buffer;
  std::size_t outLeft = sizeof buffer;
  iconv(cd_, nullptr, nullptr, &out, &outLeft);
  result.append(buffer, sizeof buffer - outLeft);
  return result;
}

std::optional<std::string> IconvConverter::Whole(const std::string& text) const {
  iconv(cd_, nullptr, nullptr, nullptr, nullptr);
  std::string result;
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  char buffer[1024];
  for (;;) {
    char* out = buffer;
    std::size_t outLeft = sizeof buffer;
    // A flush at the end, for an encoder with shift states.
    const std::size_t rc = inLeft > 0 ? iconv(cd_, &in, &inLeft, &out, &outLeft)
                                      : iconv(cd_, nullptr, nullptr, &out, &outLeft);
    result.append(buffer, sizeof buffer - outLeft);
    if (rc == static_cast<std::size_t>(-1)) {
      if (errno == E2BIG) continue;
      return std::nullopt;
    }
    // An irreversible conversion would lead to another name.
    if (rc > 0) return std::nullopt;
    if (inLeft == 0 && out == buffer) return result;
  }
}

}  // namespace vornel
