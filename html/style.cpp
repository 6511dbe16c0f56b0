/*
 * Works out, for each element of a Gumbo tree, the few style facts the rendered-text walker needs:
 * display, kind, visibility, white-space handling, whether the box is out of flow and whether it
 * blockifies its children. The constructor gathers the page's screen style sheets once; after that
 * Resolve is const and is called with the parent's already resolved style. Resolve starts from a
 * browser's default display, inherits visibility, white space and textRendered, applies the hidden
 * attribute and the table-form rule, and lets the cascaded declarations override in order. Last,
 * floats, absolutely placed boxes, flex or grid children and the root element are blockified.
 */
#include "html/style.h"

#include <string>

#include "html/tree_walk.h"

#include "text/ascii.h"

namespace vornel {
namespace {

// True for an attribute that is present with any value, so hidden="" counts.
bool HasAttribute(const GumboNode* element, const char* name) {
  return gumbo_get_attribute(&element->v.element.attributes, name) != nullptr;
}

// Absent and empty attributes both give "", and the value is lowercased, so type="HIDDEN" matches
// "hidden".
std::string LowerAttribute(const GumboNode* element, const char* name) {
  const GumboAttribute* attribute = gumbo_get_attribute(&element->v.element.attributes, name);
  return attribute ? ToLowerAscii(attribute->value) : std::string();
}

// An <svg> drawing sits on the line as one object; of its content only
// <text> elements (and HTML in a <foreignObject>) show text, each as a block.
void SvgDisplay(const GumboNode* element, ElementStyle& style) {
  const std::string name = ElementTagName(element);
  if (name == "svg") {
    style.display = Display::InlineBlock;
    // Text directly in the drawing is not shown; descendants inherit false through Resolve until a
    // text or foreignObject sets it back to true.
    style.textRendered = false;
  } else if (name == "text" || name == "foreignobject") {
    style.display = Display::Block;
    style.textRendered = true;
  } else if (name == "title" || name == "desc" || name == "metadata" || name == "defs" || name == "style" ||
             name == "script" || name == "clippath" || name == "mask" || name == "pattern" || name == "symbol" ||
             name == "marker" || name == "lineargradient" || name == "radialgradient" || name == "filter") {
    // Any other SVG element keeps the Inline display set by DefaultDisplay and the textRendered it
    // inherited.
    style.display = Display::None;
  }
}

// A browser's default style sheet for HTML elements: display and kind.
void DefaultDisplay(const GumboNode* element, ElementStyle& style) {
  // The starting point: a tag not listed below, such as span or a custom element, stays an inline
  // box of normal kind.
  style.display = Display::Inline;
  style.kind = ElementKind::Normal;
  const GumboElement& e = element->v.element;
  if (e.tag_namespace == GUMBO_NAMESPACE_SVG) {
    SvgDisplay(element, style);
    return;
  }
  // MathML elements all stay inline, and their text is shown.
  if (e.tag_namespace == GUMBO_NAMESPACE_MATHML) return;
  switch (e.tag) {
    case GUMBO_TAG_HEAD: case GUMBO_TAG_TITLE: case GUMBO_TAG_BASE: case GUMBO_TAG_LINK:
    case GUMBO_TAG_META: case GUMBO_TAG_STYLE: case GUMBO_TAG_SCRIPT: case GUMBO_TAG_NOSCRIPT:
    case GUMBO_TAG_TEMPLATE: case GUMBO_TAG_PARAM: case GUMBO_TAG_SOURCE: case GUMBO_TAG_TRACK:
    case GUMBO_TAG_AREA: case GUMBO_TAG_DATALIST: case GUMBO_TAG_RP: case GUMBO_TAG_NOFRAMES:
    case GUMBO_TAG_NOEMBED: case GUMBO_TAG_BGSOUND: case GUMBO_TAG_NEXTID: case GUMBO_TAG_APPLET:
    case GUMBO_TAG_BASEFONT:
      style.display = Display::None;
      return;
    case GUMBO_TAG_HTML: case GUMBO_TAG_BODY: case GUMBO_TAG_ADDRESS: case GUMBO_TAG_BLOCKQUOTE:
    case GUMBO_TAG_CENTER: case GUMBO_TAG_DIV: case GUMBO_TAG_FIGURE: case GUMBO_TAG_FIGCAPTION:
    case GUMBO_TAG_FOOTER: case GUMBO_TAG_FORM: case GUMBO_TAG_HEADER: case GUMBO_TAG_HR:
    case GUMBO_TAG_LEGEND: case GUMBO_TAG_LISTING: case GUMBO_TAG_MAIN: case GUMBO_TAG_P:
    case GUMBO_TAG_PLAINTEXT: case GUMBO_TAG_PRE: case GUMBO_TAG_XMP: case GUMBO_TAG_ARTICLE:
    case GUMBO_TAG_ASIDE: case GUMBO_TAG_H1: case GUMBO_TAG_H2: case GUMBO_TAG_H3: case GUMBO_TAG_H4:
    case GUMBO_TAG_H5: case GUMBO_TAG_H6: case GUMBO_TAG_HGROUP: case GUMBO_TAG_NAV:
    case GUMBO_TAG_SECTION: case GUMBO_TAG_DIR: case GUMBO_TAG_DD: case GUMBO_TAG_DL: case GUMBO_TAG_DT:
    case GUMBO_TAG_MENU: case GUMBO_TAG_OL: case GUMBO_TAG_UL: case GUMBO_TAG_LI: case GUMBO_TAG_FIELDSET:
    case GUMBO_TAG_DETAILS: case GUMBO_TAG_SUMMARY: case GUMBO_TAG_FRAMESET: case GUMBO_TAG_FRAME:
    case GUMBO_TAG_OPTGROUP: case GUMBO_TAG_OPTION: case GUMBO_TAG_MULTICOL:
      style.display = Display::Block;
      return;
    case GUMBO_TAG_TABLE: style.display = Display::Table; return;
    case GUMBO_TAG_CAPTION: style.display = Display::Caption; return;
    case GUMBO_TAG_THEAD: case GUMBO_TAG_TBODY: case GUMBO_TAG_TFOOT: style.display = Display::RowGroup; return;
    case GUMBO_TAG_TR: style.display = Display::Row; return;
    case GUMBO_TAG_TD: case GUMBO_TAG_TH: style.display = Display::Cell; return;
    case GUMBO_TAG_COL: case GUMBO_TAG_COLGROUP: style.display = Display::Column; return;
    case GUMBO_TAG_BUTTON: case GUMBO_TAG_MARQUEE: style.display = Display::InlineBlock; return;
    // The display stays Inline; the walker writes a line break only for a LineBreak of Inline
    // display, so a CSS display on br turns that off.
    case GUMBO_TAG_BR: style.kind = ElementKind::LineBreak; return;
    case GUMBO_TAG_SELECT: style.display = Display::InlineBlock; style.kind = ElementKind::Select; return;
    // Audio without controls draws nothing.
    case GUMBO_TAG_AUDIO:
      if (!HasAttribute(element, "controls")) {
        style.display = Display::None;
        return;
      }
      style.kind = ElementKind::Replaced;
      return;
    case GUMBO_TAG_INPUT:
      // Any other type, or none, is a replaced object; the walker gathers children only for the
      // Normal kind.
      if (LowerAttribute(element, "type") == "hidden") {
        style.display = Display::None;
        return;
      }
      style.kind = ElementKind::Replaced;
      return;
    case GUMBO_TAG_IMG: case GUMBO_TAG_IMAGE: case GUMBO_TAG_IFRAME: case GUMBO_TAG_EMBED:
    case GUMBO_TAG_OBJECT: case GUMBO_TAG_VIDEO: case GUMBO_TAG_CANVAS: case GUMBO_TAG_TEXTAREA:
    case GUMBO_TAG_METER: case GUMBO_TAG_PROGRESS: case GUMBO_TAG_KEYGEN:
      style.kind = ElementKind::Replaced;
      return;
    case GUMBO_TAG_UNKNOWN: {
      // Newer elements the parser has no name for.
      const std::string name = ElementTagName(element);
      // A dialog without open draws nothing.
      if (name == "dialog") style.display = HasAttribute(element, "open") ? Display::Block : Display::None;
      else if (name == "search") style.display = Display::Block;
      return;
    }
    default:
      return;
  }
}

WhiteSpace DefaultWhiteSpace(const GumboNode* element, WhiteSpace inherited) {
  // Preformatting elements set Preserve, nobr resets to Collapse, and every other element keeps
  // its parent's value.
  switch (element->v.element.tag) {
    case GUMBO_TAG_PRE: case GUMBO_TAG_LISTING: case GUMBO_TAG_XMP: case GUMBO_TAG_PLAINTEXT:
    case GUMBO_TAG_TEXTAREA:
      return WhiteSpace::Preserve;
    case GUMBO_TAG_NOBR:
      return WhiteSpace::Collapse;
    default:
      return inherited;
  }
}

// A display value; false for one we do not know (the declaration is then
// ignored, as browsers ignore invalid ones).
bool DisplayFromValue(const std::string& value, Display& display, bool& container) {
  // Reset first so that every display except flex and grid reports no container.
  container = false;
  // Two-keyword forms name the outer display first ("block flow", "inline flow-root").
  const std::string first = value.substr(0, value.find(' '));
  const std::string second = value.find(' ') == std::string::npos ? "" : value.substr(value.find(' ') + 1);
  if (first == "none") display = Display::None;
  else if (first == "contents") display = Display::Contents;
  else if (first == "inline") display = second.empty() || second == "flow" ? Display::Inline : Display::InlineBlock;
  else if (first == "block" || first == "list-item" || first == "flow-root" || first == "run-in" ||
           first == "-webkit-box")
    display = Display::Block;
  else if (first == "flex" || first == "grid") {
    // Laid out as a block here; the container flag becomes blockifiesChildren in Resolve.
    display = Display::Block;
    container = true;
  } else if (first == "inline-block" || first == "-webkit-inline-box") display = Display::InlineBlock;
  else if (first == "inline-flex" || first == "inline-grid") {
    display = Display::InlineBlock;
    container = true;
  } else if (first == "table") display = Display::Table;
  else if (first == "inline-table") display = Display::InlineTable;
  else if (first == "table-row-group" || first == "table-header-group" || first == "table-footer-group")
    display = Display::RowGroup;
  else if (first == "table-row") display = Display::Row;
  else if (first == "table-cell") display = Display::Cell;
  else if (first == "table-caption") display = Display::Caption;
  else if (first == "table-column" || first == "table-column-group") display = Display::Column;
  else if (first == "ruby" || first == "ruby-text" || first == "ruby-base") display = Display::Inline;
  else return false;
  return true;
}

// Floats, absolutely placed boxes and the children of flex and grid
// containers become block boxes.
Display Blockified(Display display) {
  // For example, a floated td turns from Cell into Block, so the walker writes no tab after it.
  // None, Contents, Block and Table pass through unchanged.
  switch (display) {
    case Display::Inline: case Display::InlineBlock: case Display::RowGroup: case Display::Row:
    case Display::Cell: case Display::Caption: case Display::Column:
      return Display::Block;
    case Display::InlineTable:
      return Display::Table;
    default:
      return display;
  }
}

std::string StyleSheetText(const GumboNode* style) {
  std::string text;
  const GumboVector& children = ChildrenOf(style);
  for (unsigned i = 0; i < children.length; ++i) {
    const GumboNode* child = ChildAt(children, i);
    // Only text and white-space children make up the sheet; other node types are skipped.
    if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE) text += child->v.text.text;
  }
  return text;
}

// Every <style> sheet for the screen, in document order.
void CollectStyleSheets(const GumboNode* document, CssStyleSheets& sheets) {
  // Returning false keeps the walk out of that node's descendants: template content and style
  // contents are not searched further.
  WalkDescendants(document, [&sheets](const GumboNode* node, unsigned) {
    // A template's content is inert.
    if (node->type != GUMBO_NODE_ELEMENT) return false;
    const GumboElement& element = node->v.element;
    if (element.tag != GUMBO_TAG_STYLE || element.tag_namespace != GUMBO_NAMESPACE_HTML) return true;
    // Both attributes are compared whole, so a media list such as "screen, print" or a media query
    // is not taken.
    const std::string type = LowerAttribute(node, "type");
    const std::string media = LowerAttribute(node, "media");
    const bool css = type.empty() || type == "text/css";
    const bool screen = media.empty() || media == "all" || media == "screen";
    if (css && screen) sheets.AddSheet(StyleSheetText(node));
    return false;
  });
}

bool ParentIsTablePart(const GumboNode* element) {
  const GumboNode* parent = element->parent;
  if (!parent || parent->type != GUMBO_NODE_ELEMENT) return false;
  switch (parent->v.element.tag) {
    case GUMBO_TAG_TABLE: case GUMBO_TAG_THEAD: case GUMBO_TAG_TBODY: case GUMBO_TAG_TFOOT: case GUMBO_TAG_TR:
      return true;
    default:
      return false;
  }
}

}  // namespace

// The quirks-mode flag of the parsed document goes to the sheets; the sheets are collected once
// here and read by every Resolve.
StyleResolver::StyleResolver(const GumboOutput& document)
    : sheets_(document.document->v.document.doc_type_quirks_mode == GUMBO_DOCTYPE_QUIRKS) {
  CollectStyleSheets(document.document, sheets_);
}

ElementStyle StyleResolver::RootParent() {
  // The html element's parent style: Block, with all other fields at their defaults.
  ElementStyle style;
  style.display = Display::Block;
  return style;
}

ElementStyle StyleResolver::Resolve(const GumboNode* element, const ElementStyle& parent,
                                    const GumboNode* domParent) const {
  ElementStyle style;
  // A template node gets no box, not even its default style.
  if (element->type == GUMBO_NODE_TEMPLATE) {
    style.display = Display::None;
    return style;
  }
  // Inherited before DefaultDisplay so that SvgDisplay can override it.
  style.textRendered = parent.textRendered;
  DefaultDisplay(element, style);
  style.visible = parent.visible;
  style.whiteSpace = DefaultWhiteSpace(element, parent.whiteSpace);
  // The hidden attribute beats the default display, yet a display declaration from the cascade
  // below can still replace it.
  if (HasAttribute(element, "hidden")) style.display = Display::None;
  // A form the parser left inside a table's structure has no box at all.
  if (element->v.element.tag == GUMBO_TAG_FORM && ParentIsTablePart(element)) {
    style.display = Display::None;
    return style;
  }

  bool positioned = false;
  bool floating = false;
  bool container = false;
  // Declarations are matched with domParent as the parent when one is given, so an element the
  // walker re-attaches under a shallower element is matched where the browser placed it.
  for (const auto& declaration : sheets_.Cascade(element, domParent ? domParent : element->parent)) {
    const std::string& value = declaration.value;
    switch (declaration.property) {
      case CssProperty::Display: {
        Display display;
        bool isContainer = false;
        // An unknown value leaves the display from earlier declarations or the default; a later
        // valid declaration overrides an earlier one.
        if (DisplayFromValue(value, display, isContainer)) {
          style.display = display;
          container = isContainer;
        }
        break;
      }
      case CssProperty::Visibility:
        // Values not listed here leave the visibility inherited from the parent.
        if (value == "hidden" || value == "collapse") style.visible = false;
        else if (value == "visible" || value == "initial") style.visible = true;
        else if (value == "inherit" || value == "unset") style.visible = parent.visible;
        break;
      case CssProperty::WhiteSpace:
        if (value == "normal" || value == "nowrap" || value == "initial") style.whiteSpace = WhiteSpace::Collapse;
        else if (value == "pre" || value == "pre-wrap" || value == "break-spaces")
          style.whiteSpace = WhiteSpace::Preserve;
        else if (value == "pre-line") style.whiteSpace = WhiteSpace::PreserveBreaks;
        else if (value == "inherit" || value == "unset") style.whiteSpace = parent.whiteSpace;
        break;
      case CssProperty::Position:
        // Position and float take the last recognized value, so "float: left" followed by "float:
        // none" leaves the box in flow.
        if (value == "absolute" || value == "fixed") positioned = true;
        else if (value == "static" || value == "relative" || value == "sticky" || value == "initial") positioned = false;
        break;
      case CssProperty::Float:
        if (value == "left" || value == "right" || value == "inline-start" || value == "inline-end") floating = true;
        else if (value == "none" || value == "initial") floating = false;
        break;
    }
  }
  // Only the last valid display decides whether this element's children are blockified.
  style.blockifiesChildren = container;
  // Computed before blockifying: an element with no box or only its contents is never out of flow,
  // whatever its float or position.
  style.outOfFlow = (positioned || floating) && style.display != Display::None && style.display != Display::Contents;
  // The element whose parent is the document node is the root. Example: a span with float:left
  // goes from Inline to Block, and an inline-table child of a flex container becomes Table.
  if (positioned || floating || parent.blockifiesChildren || element->parent->type == GUMBO_NODE_DOCUMENT)
    style.display = Blockified(style.display);
  return style;
}

}  // namespace vornel
