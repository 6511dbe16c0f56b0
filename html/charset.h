#pragma once
// Which character set a page's bytes are in, found the way browsers find it,
// and the page decoded to UTF-8 for the HTML parser.

#include <string>

namespace vornel {

// The iconv name of the character set declared by a byte-order mark or by a
// <meta charset> / <meta http-equiv="Content-Type"> in the page's head, or
// UTF-16 seen in a page without a mark (see Utf16Encoding, or a tenth of
// its first characters ASCII, with their NULs all on one side); empty
// when the page declares none (or names one we do not know). bomLength, when
// given, receives the length of the byte-order mark (0 when there is none).
std::string DeclaredHtmlCharset(const std::string& bytes, std::size_t* bomLength = nullptr);

// The iconv name for a character-set label as pages write it ("windows-1251",
// "koi8-r", "latin1", ...); empty for a label we do not know.
std::string CharsetFromLabel(const std::string& label);

// The page as UTF-8: in its declared character set, else in the ANSI code page.
std::string HtmlToUtf8(const std::string& bytes);

}  // namespace vornel
