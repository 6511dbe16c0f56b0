#pragma once
// The text a browser renders for a page's body (its outerText).

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace vornel {

// Pure conversion: HTML bytes in (character set from a byte-order mark or a
// <meta> declaration, else the ANSI code page), UTF-8 text out with CR LF.
std::string RenderBodyText(const std::string& html);

// The same, with a long page's body parsed in pieces of at least pieceBytes
// (see body_pieces.h); the text does not depend on the size of the pieces.
std::string RenderBodyText(const std::string& html, std::size_t pieceBytes);

// The same, asking stop now and then (between the steps of the conversion,
// between pieces and every so many elements): nullopt once it says true, so
// that a page that takes too long ends soon after its time is up.
std::optional<std::string> RenderBodyText(const std::string& html, std::size_t pieceBytes,
                                          std::function<bool()> stop);

}  // namespace vornel
