#include "html/body_pieces.h"

#include <string_view>

#include "text/ascii.h"
#include "html/document.h"
#include "html/tree_walk.h"

namespace vornel {
namespace {

constexpr std::size_t kNone = std::string::npos;

bool StartsWithNoCase(std::string_view text, std::size_t at, std::string_view prefix) {
  return at <= text.size() && EqualIgnoringAsciiCase(text.substr(at, prefix.size()), prefix);
}

// Where a page may be cut: its body tag and the part of the body before any
// end tag of the body or the page (after which the parser is in another mode).
struct BodyLayout {
  std::size_t tagStart = kNone;  // the "<body" of the body tag
  std::size_t bodyStart = kNone;  // just after the body tag's ">"
  std::size_t cutsEnd = kNone;   // no cut at or after this
};

// The end of a start tag whose name ends at pos: just after its '>' outside a
// quoted attribute value; kNone when the page ends first.
std::size_t TagEnd(std::string_view page, std::size_t pos) {
  while (pos < page.size()) {
    const char c = page[pos++];
    if (c == '>') return pos;
    if (c != '=') continue;
    while (pos < page.size() && IsHtmlWhiteSpace(page[pos])) ++pos;
    if (pos < page.size() && (page[pos] == '"' || page[pos] == '\'')) {
      const std::size_t close = page.find(page[pos], pos + 1);
      if (close == kNone) return kNone;
      pos = close + 1;
    }
  }
  return kNone;
}

// The layout of a page; bodyStart is kNone for a page that may not be cut.
// A page may not be cut when its first "<body" is not plainly a body tag,
// or when its body holds anything that changes the page as a whole once
// parsed: a style sheet (it styles every element, also earlier ones) or
// another html or body tag (its attributes go to the one html or body
// element). Anything that merely looks like one of these, in a comment or
// a script, counts too: such a page is simply parsed whole.
BodyLayout LayoutOf(std::string_view page) {
  BodyLayout layout;
  std::size_t at = 0;
  while ((at = page.find('<', at)) != kNone && !StartsWithNoCase(page, at, "<body")) ++at;
  if (at == kNone || at + 5 >= page.size()) return {};
  const char next = page[at + 5];
  if (!IsHtmlWhiteSpace(next) && next != '/' && next != '>') return {};
  const std::size_t end = TagEnd(page, at + 5);
  if (end == kNone) return {};
  layout.tagStart = at;
  layout.bodyStart = end;
  layout.cutsEnd = page.size();
  for (std::size_t pos = page.find('<', end); pos != kNone; pos = page.find('<', pos + 1)) {
    if (StartsWithNoCase(page, pos, "<style") || StartsWithNoCase(page, pos, "<body") ||
        StartsWithNoCase(page, pos, "<html")) {
      return {};
    }
    if (layout.cutsEnd == page.size() &&
        (StartsWithNoCase(page, pos, "</body") || StartsWithNoCase(page, pos, "</html"))) {
      layout.cutsEnd = pos;
    }
  }
  return layout;
}

const GumboNode* BodyOf(const GumboOutput& document) {
  const GumboNode* root = document.root;
  if (!root || root->type != GUMBO_NODE_ELEMENT) return nullptr;
  const GumboVector& children = ChildrenOf(root);
  for (unsigned i = 0; i < children.length; ++i) {
    const GumboNode* child = ChildAt(children, i);
    if (child->type == GUMBO_NODE_ELEMENT && child->v.element.tag == GUMBO_TAG_BODY) return child;
  }
  return nullptr;
}

bool IsHtmlElement(const GumboNode* node) {
  return (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE) &&
         node->v.element.tag_namespace == GUMBO_NAMESPACE_HTML;
}

// Popped by its own end tag (the parser flags every other way of closing).
bool ClosedByItsEndTag(const GumboNode* element) {
  return (element->parse_flags & GUMBO_INSERTION_IMPLICIT_END_TAG) == 0 &&
         element->v.element.original_end_tag.length > 0;
}

// Elements that the parser reopens after a block that closed them, for as
// long as they are on its list of active formatting elements.
bool IsFormattingElement(GumboTag tag) {
  switch (tag) {
    case GUMBO_TAG_A: case GUMBO_TAG_B: case GUMBO_TAG_BIG: case GUMBO_TAG_CODE: case GUMBO_TAG_EM:
    case GUMBO_TAG_FONT: case GUMBO_TAG_I: case GUMBO_TAG_NOBR: case GUMBO_TAG_S: case GUMBO_TAG_SMALL:
    case GUMBO_TAG_STRIKE: case GUMBO_TAG_STRONG: case GUMBO_TAG_TT: case GUMBO_TAG_U:
      return true;
    default:
      return false;
  }
}

// Inside a table cell or caption, whose closing clears the formatting
// elements opened in it from that list.
bool InsideCell(const GumboNode* element, const GumboNode* body) {
  for (const GumboNode* node = element->parent; node && node != body; node = node->parent) {
    if (IsHtmlElement(node) && (node->v.element.tag == GUMBO_TAG_TD || node->v.element.tag == GUMBO_TAG_TH ||
                                node->v.element.tag == GUMBO_TAG_CAPTION)) {
      return true;
    }
  }
  return false;
}

// True when the first piece's body element is the one its body tag made,
// right after which the parser has only html and body open, no formatting
// element and no form.
bool BodyMadeByItsTag(const HtmlDocument& piece, const BodyLayout& layout) {
  const GumboNode* body = piece.output() ? BodyOf(*piece.output()) : nullptr;
  if (!body || (body->parse_flags & GUMBO_INSERTION_BY_PARSER) != 0) return false;
  const GumboStringPiece& tag = body->v.element.original_tag;
  return tag.data == piece.source().data() + layout.tagStart && tag.length == layout.bodyStart - layout.tagStart;
}

// False for an element after which the parser may still hold something
// that changes what it builds later: a formatting element still on its list
// of active ones (one not closed by its own end tag, unless a cell around it
// was closed, which clears that list back to the cell); an element that
// puts a boundary on that list and was not closed by its own end tag (only
// that removes the boundary); a form (the parser remembers an open form
// beyond its end, and only a </form> it does not record lets it go).
bool LeavesNothingBehind(const GumboNode* node, const GumboNode* body) {
  if (!IsHtmlElement(node)) return true;
  switch (node->v.element.tag) {
    case GUMBO_TAG_FORM:
      return false;
    case GUMBO_TAG_APPLET: case GUMBO_TAG_MARQUEE: case GUMBO_TAG_OBJECT: case GUMBO_TAG_TEMPLATE:
      return ClosedByItsEndTag(node);
    default:
      return !IsFormattingElement(node->v.element.tag) || ClosedByItsEndTag(node) || InsideCell(node, body);
  }
}

// Where the parse of a piece may be cut: after its body's first `count`
// children, at `end` in the piece's text.
struct CleanRun {
  unsigned count = 0;
  std::size_t end = 0;
};

// The longest run of the body's first children after which the parser
// stands where it stood right after the body tag. It ends with a child that
// was opened with the body current and closed by its own end tag: that end
// tag closed everything opened after the child too, so only html and body
// are open. No child of the run leaves anything behind (LeavesNothingBehind).
// Nothing parsed after that end tag can change these children, so they are
// the same in the piece as in the whole page, whatever follows in the piece.
CleanRun LongestCleanRun(const HtmlDocument& piece) {
  CleanRun run;
  const GumboNode* body = piece.output() ? BodyOf(*piece.output()) : nullptr;
  if (!body) return run;
  const GumboVector& children = ChildrenOf(body);
  for (unsigned i = 0; i < children.length; ++i) {
    const GumboNode* child = ChildAt(children, i);
    bool clean = LeavesNothingBehind(child, body);
    if (clean && (child->type == GUMBO_NODE_ELEMENT || child->type == GUMBO_NODE_TEMPLATE)) {
      WalkDescendants(child, [&](const GumboNode* node, unsigned) {
        clean = clean && LeavesNothingBehind(node, body);
        return clean;
      });
    }
    if (!clean) break;
    if (child->type != GUMBO_NODE_ELEMENT || child->parse_flags != GUMBO_INSERTION_NORMAL ||
        child->v.element.tag_namespace != GUMBO_NAMESPACE_HTML) {
      continue;
    }
    const GumboStringPiece& endTag = child->v.element.original_end_tag;
    if (endTag.length == 0) continue;
    run.count = i + 1;
    run.end = static_cast<std::size_t>(endTag.data - piece.source().data()) + endTag.length;
  }
  return run;
}

std::string Piece(std::string_view head, std::string_view run) {
  std::string piece;
  piece.reserve(head.size() + run.size());
  piece.append(head);
  piece.append(run);
  return piece;
}

}  // namespace

std::size_t RenderBodyInPieces(const std::string& page, std::size_t pieceBytes, BodyTextRenderer& renderer) {
  if (pieceBytes == 0 || page.size() <= 2 * pieceBytes) return 0;
  const BodyLayout layout = LayoutOf(page);
  if (layout.bodyStart == kNone) return 0;
  const std::string_view text = page;
  const std::string_view head = text.substr(0, layout.bodyStart);
  std::size_t start = layout.bodyStart;
  std::size_t want = pieceBytes;
  std::size_t pieces = 0;
  for (;;) {
    if (renderer.StopNow()) return pieces;
    if (layout.cutsEnd - start <= want) {
      if (pieces == 0) return 0;  // one piece: the page itself
      const HtmlDocument rest(Piece(head, text.substr(start)));
      if (rest.output()) renderer.Add(*rest.output(), BodyTextRenderer::kAllChildren, false);
      return pieces + 1;
    }
    // The piece may end anywhere, even inside a tag: only what its parse
    // built before the cut is taken, and the rest comes again in the next.
    const HtmlDocument piece(Piece(head, text.substr(start, want)));
    if (pieces == 0 && !BodyMadeByItsTag(piece, layout)) return 0;
    const CleanRun run = LongestCleanRun(piece);
    if (run.count > 0 && renderer.Add(*piece.output(), run.count, true)) {
      ++pieces;
      start += run.end - head.size();
      want = pieceBytes;
    } else {
      // No cut in this piece: it grows until there is one.
      want *= 2;
    }
  }
}

}  // namespace vornel
