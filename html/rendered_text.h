#pragma once
// The text a browser renders for an element (its innerText, which for the
// body is also its outerText): the text of every box that is drawn, with
// white space collapsed as CSS lays it out, a line break around block boxes,
// two around paragraphs, tabs between table cells and line breaks between
// table rows.

#include <gumbo.h>

#include <string>

#include "html/style.h"

namespace vornel {

// The body's text of a parsed document, UTF-8 with "\n" line breaks; empty
// when the document has no body.
std::string RenderedBodyText(const GumboOutput& document);

}  // namespace vornel
