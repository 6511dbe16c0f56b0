#pragma once
// The text a browser renders for a page's body (its outerText).

#include <cstddef>
#include <string>

namespace vornel {

// Pure conversion: HTML bytes in (character set from a byte-order mark or a
// <meta> declaration, else the ANSI code page), UTF-8 text out with CR LF.
std::string RenderBodyText(const std::string& html);

// The same, with a long page's body parsed in pieces of at least pieceBytes
// (see body_pieces.h); the text does not depend on the size of the pieces.
std::string RenderBodyText(const std::string& html, std::size_t pieceBytes);

}  // namespace vornel
