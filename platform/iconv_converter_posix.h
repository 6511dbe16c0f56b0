#pragma once
// One iconv conversion descriptor, owned by one object: every conversion
// between character sets in the POSIX files of the platform layer goes
// through it.

#include <iconv.h>

#include <optional>
#include <string>

namespace vornel {

class IconvConverter {
 public:
  // From one iconv character set to another; not Valid() when iconv has no
  // such conversion.
  IconvConverter(std::string from, const std::string& to);
  ~IconvConverter();
  IconvConverter(const IconvConverter&) = delete;
  IconvConverter& operator=(const IconvConverter&) = delete;

  bool Valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // The text converted; every input sequence that is invalid in the source,
  // or that the target cannot hold, becomes one "?".
  std::string WithReplacements(const std::string& text) const;
  // The whole text converted, or nothing when any of it is invalid in the
  // source or has no place in the target.
  std::optional<std::string> Whole(const std::string& text) const;

 private:
  std::string from_;
  iconv_t cd_;
};

}  // namespace vornel
