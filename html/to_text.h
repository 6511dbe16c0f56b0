#pragma once
// The text a browser renders for a page's body (its outerText).

#include <string>

namespace vornel {

// Pure conversion: HTML bytes in (character set from a byte-order mark or a
// <meta> declaration, else the ANSI code page), ANSI text out with CR LF.
std::string RenderBodyText(const std::string& html);

}  // namespace vornel
