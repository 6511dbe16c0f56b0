#pragma once
// The text a browser renders for a page's body (its outerText).

#include <string>

#include "settings/front_end.h"

namespace vornel {

// Pure conversion: HTML bytes in (character set from a byte-order mark or a
// <meta> declaration, else the ANSI code page), ANSI text out with CR LF.
std::string RenderBodyText(const std::string& html);

// The pipeline's step: busy cursor and status "Загрузка... (Load)", the page
// handed to the front end for its view, then "Гуд (complete)" whatever happened.
std::string HtmlToText(FrontEnd& frontEnd, const std::string& html);

}  // namespace vornel
