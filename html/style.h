#pragma once
// The used style of an element, as far as its rendered text depends on it:
// a browser's default style sheet for HTML, then the page's own sheets and
// style attributes (see css.h).

#include <gumbo.h>

#include "html/css.h"

namespace vornel {

enum class Display {
  None,         // no box: neither it nor anything in it is rendered
  Contents,     // no box of its own; its children are rendered
  Inline,
  InlineBlock,  // an inline box with a formatting context of its own
  Block,        // block-level (block, list-item, flex, grid ...)
  Table,
  InlineTable,
  RowGroup,
  Row,
  Cell,
  Caption,
  Column,  // table columns: their content is never rendered
};

enum class WhiteSpace { Collapse, Preserve, PreserveBreaks };

// How an element takes part in the text beside its display.
enum class ElementKind {
  Normal,
  Replaced,  // an image, form control or frame: an object on the line, no text
  Select,    // a list box: the texts of its options
  LineBreak,
};

struct ElementStyle {
  Display display = Display::Block;
  ElementKind kind = ElementKind::Normal;
  bool visible = true;
  WhiteSpace whiteSpace = WhiteSpace::Collapse;
  // Floated or absolutely placed: taken out of the line it stands in, which
  // goes on around it.
  bool outOfFlow = false;
  // False inside a drawing, where only <text> elements show their text.
  bool textRendered = true;
  // A flex or grid container makes block boxes of its children.
  bool blockifiesChildren = false;
};

class StyleResolver {
 public:
  explicit StyleResolver(const GumboOutput& document);

  // The style of element, whose parent has the style parent. domParent is
  // the element's parent where it is not the parser's (see css.h).
  ElementStyle Resolve(const GumboNode* element, const ElementStyle& parent,
                       const GumboNode* domParent = nullptr) const;

  // The style the document's root element inherits from.
  static ElementStyle RootParent();

 private:
  CssStyleSheets sheets_;
};

}  // namespace vornel
