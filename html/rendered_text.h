#pragma once
// The text a browser renders for an element (its innerText, which for the
// body is also its outerText): the text of every box that is drawn, with
// white space collapsed as CSS lays it out, a line break around block boxes,
// two around paragraphs, tabs between table cells and line breaks between
// table rows.

#include <gumbo.h>

#include <functional>
#include <memory>
#include <string>

#include "html/style.h"

namespace vornel {

class RenderedTextWalker;

// The body's text of one document, or of a page's body parsed in pieces one
// after another (see to_text.cpp): the text goes on across the pieces as if
// their children were one body's.
class BodyTextRenderer {
 public:
  // Asked now and then while the text is gathered; once it says true the
  // renderer adds nothing more and Stopped() is true.
  using StopCheck = std::function<bool()>;

  BodyTextRenderer();
  explicit BodyTextRenderer(StopCheck stop);
  ~BodyTextRenderer();
  BodyTextRenderer(const BodyTextRenderer&) = delete;
  BodyTextRenderer& operator=(const BodyTextRenderer&) = delete;

  static constexpr unsigned kAllChildren = ~0u;

  // Adds the text of the document's body's first `count` children after
  // what was added before. With morePiecesFollow, children whose text could
  // depend on the body's later children (a child laid out as a table cell,
  // row or row group looks at its later siblings) are refused: false, and
  // nothing is added.
  bool Add(const GumboOutput& document, unsigned count, bool morePiecesFollow);

  // UTF-8 with "\n" line breaks.
  std::string Take();

  // Whether the stop check ended the gathering (the text is then a part).
  bool Stopped() const;
  // Asks the stop check now (between the steps of a conversion).
  bool StopNow();

 private:
  std::unique_ptr<RenderedTextWalker> walker_;
  std::string plainText_;  // of a body that is not rendered: its text content
};

// The body's text of a parsed document, UTF-8 with "\n" line breaks; empty
// when the document has no body.
std::string RenderedBodyText(const GumboOutput& document);

}  // namespace vornel
