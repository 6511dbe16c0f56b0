#include "html/rendered_text.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "html/tree_walk.h"

namespace vornel {
namespace {

bool IsElement(const GumboNode* node) {
  return node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE;
}

bool IsText(const GumboNode* node) {
  return node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE || node->type == GUMBO_NODE_CDATA;
}

bool HasTag(const GumboNode* node, GumboTag tag) {
  return node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == tag &&
         node->v.element.tag_namespace == GUMBO_NAMESPACE_HTML;
}

bool IsCollapsible(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Every text inside node, as textContent gives it.
void AppendTextContent(const GumboNode* node, std::string& text) {
  if (IsText(node)) {
    text += node->v.text.text;
    return;
  }
  if (!IsElement(node)) return;
  WalkDescendants(node, [&text](const GumboNode* child, unsigned) {
    if (IsText(child)) text += child->v.text.text;
    return true;
  });
}

// Browsers build no document deeper than this: the parser attaches a deeper
// element to the element at this depth instead, after its earlier children
// (html is at depth 1). Walking the page as they built it also keeps our
// recursion bounded.
constexpr int kMaxTreeDepth = 512;

}  // namespace

// Gathers the rendered text: strings, "required line breaks" that merge with
// their neighbours and vanish at the very start and end, and the one
// collapsible space of the current line, which stays only if more content
// follows it on that line. Breaks and the space wait in order until the next
// string decides about them. Breaks side by side wait as one, the largest of
// them, which is what they come to when written: the list stays a few items
// long however many empty blocks follow each other.
class TextBuilder {
 public:
  void Text(std::string_view text) {
    if (text.empty()) return;
    FlushPending(pending_.size());
    text_ += text;
  }
  void RequiredBreaks(int count) {
    if (text_.empty() && !HasSpace()) return;
    if (!pending_.empty() && pending_.back() != kSpace) {
      pending_.back() = std::max(pending_.back(), count);
      return;
    }
    pending_.push_back(count);
  }
  // A space that stays if the line goes on (ConfirmSpace) and goes if the
  // line ends first (DropSpace).
  void TentativeSpace() {
    if (!HasSpace()) pending_.push_back(kSpace);
  }
  void ConfirmSpace() {
    for (std::size_t i = 0; i < pending_.size(); ++i) {
      if (pending_[i] == kSpace) {
        FlushPending(i + 1);
        return;
      }
    }
  }
  void DropSpace() {
    for (std::size_t i = 0; i < pending_.size(); ++i) {
      if (pending_[i] == kSpace) {
        pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
        // The breaks on either side of the space now wait side by side.
        if (i > 0 && i < pending_.size() && pending_[i - 1] != kSpace && pending_[i] != kSpace) {
          pending_[i - 1] = std::max(pending_[i - 1], pending_[i]);
          pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
        }
        return;
      }
    }
  }
  // The text of a float or an absolutely placed box goes out while the line
  // around it is still open: that line's waiting space is set aside at its
  // place in the text (the position is returned) and put there when the
  // line goes on.
  std::optional<std::size_t> SetSpaceAside() {
    if (pending_.size() != 1 || pending_.front() != kSpace) return std::nullopt;
    pending_.clear();
    return text_.size();
  }
  // Back from the float: when it wrote nothing, the space simply waits again.
  bool TakeSpaceBack(std::size_t position) {
    if (position != text_.size()) return false;
    pending_.insert(pending_.begin(), kSpace);
    return true;
  }
  void InsertSpace(std::size_t position) { text_.insert(position, 1, ' '); }

  std::string Take() { return std::move(text_); }

 private:
  static constexpr int kSpace = -1;

  bool HasSpace() const {
    for (int item : pending_)
      if (item == kSpace) return true;
    return false;
  }

  // Writes the first count pending items: a run of breaks as the largest of
  // them, a space as a blank.
  void FlushPending(std::size_t count) {
    int breaks = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (pending_[i] == kSpace) {
        WriteBreaks(breaks);
        breaks = 0;
        text_ += ' ';
      } else {
        breaks = std::max(breaks, pending_[i]);
      }
    }
    WriteBreaks(breaks);
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(count));
  }
  void WriteBreaks(int breaks) {
    if (breaks > 0 && !text_.empty()) text_.append(static_cast<std::size_t>(breaks), '\n');
  }

  std::string text_;
  std::vector<int> pending_;
};

// White-space collapsing across the boxes of one line of inline content.
struct LineState {
  bool atLineStart = true;    // nothing on the line yet: a collapsible space here goes
  bool spacePending = false;  // a collapsible space that stays if more follows on the line
  std::optional<std::size_t> spaceSetAsideAt;  // where that space goes (see TextBuilder::SetSpaceAside)
};

class RenderedTextWalker {
 public:
  explicit RenderedTextWalker(BodyTextRenderer::StopCheck stop) : stop_(std::move(stop)) {}

  // Adds the text of body's children after the text gathered so far: the
  // pieces of one body, walked one after another, give the text of the
  // whole body.
  void Add(const GumboNode* body, unsigned count, const ElementStyle& bodyStyle, const StyleResolver& styles) {
    styles_ = &styles;
    Children(body, bodyStyle, 2, count);
    styles_ = nullptr;
  }

  std::string Take() { return builder_.Take(); }

  bool Stopped() const { return stopped_; }
  bool StopNow() {
    if (!stopped_ && stop_ && stop_()) stopped_ = true;
    return stopped_;
  }

 private:
  // The stop check is asked once per this many elements: often enough to
  // end soon after it says so, seldom enough to cost nothing.
  static constexpr unsigned kElementsPerStopCheck = 1024;

  bool StopAtThisElement() {
    if (stopped_) return true;
    if (++elements_ % kElementsPerStopCheck != 0) return false;
    return StopNow();
  }

  // The first count children of node (all by default), which stands at the
  // given depth.
  void Children(const GumboNode* node, const ElementStyle& style, int depth, unsigned count = ~0u) {
    const GumboVector& children = ChildrenOf(node);
    const bool closedDetails = HasTag(node, GUMBO_TAG_DETAILS) &&
                               !gumbo_get_attribute(&node->v.element.attributes, "open");
    bool summarySeen = false;
    for (unsigned i = 0; i < children.length && i < count && !stopped_; ++i) {
      const GumboNode* child = ChildAt(children, i);
      if (closedDetails) {
        // A closed <details> shows only its first <summary>.
        if (!HasTag(child, GUMBO_TAG_SUMMARY) || summarySeen) continue;
        summarySeen = true;
      }
      if (IsText(child)) {
        if (style.textRendered) AddText(child->v.text.text, style);
      } else if (IsElement(child) && depth < kMaxTreeDepth + 1) {
        Element(child, style, i, depth + 1, node);
        if (depth + 1 == kMaxTreeDepth + 1) HoistDescendants(child, node, style);
      }
    }
  }

  // The elements inside top, which the browser made children of parent
  // after top, one after another in document order.
  void HoistDescendants(const GumboNode* top, const GumboNode* parent, const ElementStyle& parentStyle) {
    WalkDescendants(top, [&](const GumboNode* child, unsigned index) {
      if (IsElement(child)) Element(child, parentStyle, index, kMaxTreeDepth + 1, parent);
      return !stopped_;
    });
  }

  // One element at the given depth; domParent is its parent in the document.
  void Element(const GumboNode* element, const ElementStyle& parent, unsigned index, int depth,
               const GumboNode* domParent) {
    if (StopAtThisElement()) return;
    const ElementStyle style = styles_->Resolve(element, parent, domParent);
    if (style.display == Display::None || style.display == Display::Column) return;
    if (style.display == Display::Contents) {
      Children(element, style, depth);
      return;
    }
    const bool visible = style.visible;
    if (style.kind == ElementKind::LineBreak && style.display == Display::Inline) {
      EndLine();
      if (visible) builder_.Text("\n");
      return;
    }
    const bool paragraph = HasTag(element, GUMBO_TAG_P);
    const bool blockLevel = style.display == Display::Block || style.display == Display::Table ||
                            style.display == Display::Caption;
    const bool tablePart = style.display == Display::Cell || style.display == Display::Row ||
                           style.display == Display::RowGroup;
    // An object on the line (image, control, inline block) has lines of its own
    // inside; the line around it goes on after it.
    const bool atomic = !blockLevel && !tablePart &&
                        (style.kind != ElementKind::Normal || style.display == Display::InlineBlock ||
                         style.display == Display::InlineTable);

    // A float or an absolutely placed box interrupts no line: the line it
    // stands in goes on after it as if it were not there.
    const bool outOfFlow = style.outOfFlow && (blockLevel || tablePart);
    LineState outerLine = line_;
    if (outOfFlow && !outerLine.spaceSetAsideAt) outerLine.spaceSetAsideAt = builder_.SetSpaceAside();

    if (visible && paragraph) builder_.RequiredBreaks(2);
    if (visible && blockLevel) builder_.RequiredBreaks(1);

    if (atomic) {
      FlushSpace();
      line_ = LineState{};
    } else if (outOfFlow) {
      line_ = LineState{};
    } else if (blockLevel || tablePart) {
      EndLine();
    }

    if (style.kind == ElementKind::Select) {
      SelectOptions(element);
    } else if (style.kind == ElementKind::Normal) {
      Children(element, style, depth);
    }

    if (outOfFlow) {
      if (line_.spacePending) builder_.DropSpace();
      line_ = outerLine;
      if (line_.spaceSetAsideAt && builder_.TakeSpaceBack(*line_.spaceSetAsideAt)) line_.spaceSetAsideAt.reset();
    } else if (blockLevel || tablePart) {
      EndLine();
    }
    if (atomic) {
      builder_.DropSpace();
      line_ = LineState{.atLineStart = false, .spacePending = false, .spaceSetAsideAt = std::nullopt};
    }

    if (visible) {
      if (style.display == Display::Cell && !IsLastCell(element, parent, index)) builder_.Text("\t");
      if (style.display == Display::Row && HasLaterRow(element, parent, index)) builder_.Text("\n");
      if (paragraph) builder_.RequiredBreaks(2);
      if (blockLevel) builder_.RequiredBreaks(1);
    }
  }

  // The options of a list box, each on a line of its own.
  void SelectOptions(const GumboNode* select) {
    const GumboVector& children = ChildrenOf(select);
    for (unsigned i = 0; i < children.length; ++i) {
      const GumboNode* child = ChildAt(children, i);
      if (HasTag(child, GUMBO_TAG_OPTION)) {
        Option(child);
      } else if (HasTag(child, GUMBO_TAG_OPTGROUP)) {
        builder_.RequiredBreaks(1);
        const GumboVector& options = ChildrenOf(child);
        for (unsigned j = 0; j < options.length; ++j)
          if (HasTag(ChildAt(options, j), GUMBO_TAG_OPTION)) Option(ChildAt(options, j));
        builder_.RequiredBreaks(1);
      }
    }
  }

  void Option(const GumboNode* option) {
    std::string raw;
    AppendTextContent(option, raw);
    // An option's text has its white space stripped and collapsed.
    std::string text;
    bool space = false;
    for (char c : raw) {
      if (IsCollapsible(c) || c == '\f') {
        space = !text.empty();
      } else {
        if (space) text += ' ';
        space = false;
        text += c;
      }
    }
    builder_.RequiredBreaks(1);
    builder_.Text(text);
    builder_.RequiredBreaks(1);
  }

  bool IsLastCell(const GumboNode* cell, const ElementStyle& parent, unsigned index) const {
    const GumboVector& siblings = ChildrenOf(cell->parent);
    for (unsigned i = index + 1; i < siblings.length; ++i) {
      const GumboNode* sibling = ChildAt(siblings, i);
      if (IsElement(sibling) && styles_->Resolve(sibling, parent).display == Display::Cell) return false;
    }
    return true;
  }

  bool HasLaterRow(const GumboNode* row, const ElementStyle& parent, unsigned index) const {
    const GumboVector& siblings = ChildrenOf(row->parent);
    for (unsigned i = index + 1; i < siblings.length; ++i) {
      const GumboNode* sibling = ChildAt(siblings, i);
      if (IsElement(sibling) && styles_->Resolve(sibling, parent).display == Display::Row) return true;
    }
    if (parent.display != Display::RowGroup) return false;
    // A later row group of the same table with a row in it.
    const GumboNode* group = row->parent;
    const GumboNode* table = group->parent;
    if (!table || !IsElement(table)) return false;
    const ElementStyle tableStyle = ElementStyle{};  // only display matters below
    const GumboVector& groups = ChildrenOf(table);
    // From the group on, not from the table's first child: a table of many
    // groups is looked through once, not once per group.
    for (auto i = static_cast<unsigned>(group->index_within_parent) + 1; i < groups.length; ++i) {
      const GumboNode* candidate = ChildAt(groups, i);
      if (!IsElement(candidate)) continue;
      const ElementStyle groupStyle = styles_->Resolve(candidate, tableStyle);
      if (groupStyle.display != Display::RowGroup) continue;
      const GumboVector& rows = ChildrenOf(candidate);
      for (unsigned j = 0; j < rows.length; ++j)
        if (IsElement(ChildAt(rows, j)) && styles_->Resolve(ChildAt(rows, j), groupStyle).display == Display::Row)
          return true;
    }
    return false;
  }

  // Content follows on the line: a waiting space stays.
  void FlushSpace() {
    if (line_.spaceSetAsideAt) builder_.InsertSpace(*line_.spaceSetAsideAt);
    else if (line_.spacePending) builder_.ConfirmSpace();
    line_.spacePending = false;
    line_.spaceSetAsideAt.reset();
  }

  // The line ends: a waiting space goes.
  void EndLine() {
    builder_.DropSpace();
    line_ = LineState{};
  }

  void AddText(std::string_view text, const ElementStyle& style) {
    const bool visible = style.visible;
    std::size_t pos = 0;
    while (pos < text.size()) {
      const char c = text[pos];
      if (style.whiteSpace == WhiteSpace::Preserve) {
        if (c == '\n') {
          EndLine();
          if (visible) builder_.Text("\n");
          ++pos;
          continue;
        }
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        FlushSpace();
        if (visible) builder_.Text(text.substr(pos, end - pos));
        line_.atLineStart = false;
        pos = end;
        continue;
      }
      if (IsCollapsible(c)) {
        std::size_t end = pos;
        bool hasBreak = false;
        while (end < text.size() && IsCollapsible(text[end])) {
          hasBreak = hasBreak || text[end] == '\n';
          ++end;
        }
        if (style.whiteSpace == WhiteSpace::PreserveBreaks && hasBreak) {
          // Spaces around a kept line break go; each break stays.
          builder_.DropSpace();
          line_.spacePending = false;
          for (std::size_t i = pos; i < end; ++i) {
            if (text[i] != '\n') continue;
            if (visible) builder_.Text("\n");
            line_.atLineStart = true;
          }
        } else if (!line_.atLineStart && !line_.spacePending) {
          line_.spacePending = true;
          if (visible) builder_.TentativeSpace();
        }
        pos = end;
        continue;
      }
      std::size_t end = pos;
      while (end < text.size() && !IsCollapsible(text[end])) ++end;
      FlushSpace();
      if (visible) builder_.Text(text.substr(pos, end - pos));
      line_.atLineStart = false;
      pos = end;
    }
  }

  const StyleResolver* styles_ = nullptr;
  TextBuilder builder_;
  LineState line_;
  BodyTextRenderer::StopCheck stop_;
  unsigned elements_ = 0;
  bool stopped_ = false;
};

namespace {

const GumboNode* FindChild(const GumboNode* parent, GumboTag tag) {
  const GumboVector& children = ChildrenOf(parent);
  for (unsigned i = 0; i < children.length; ++i)
    if (HasTag(ChildAt(children, i), tag)) return ChildAt(children, i);
  return nullptr;
}

const GumboNode* FindBody(const GumboOutput& document) {
  const GumboNode* root = document.root;
  if (!root || root->type != GUMBO_NODE_ELEMENT) return nullptr;
  const GumboNode* body = FindChild(root, GUMBO_TAG_BODY);
  return body ? body : FindChild(root, GUMBO_TAG_FRAMESET);
}

}  // namespace

BodyTextRenderer::BodyTextRenderer() : BodyTextRenderer(StopCheck()) {}
BodyTextRenderer::BodyTextRenderer(StopCheck stop)
    : walker_(std::make_unique<RenderedTextWalker>(std::move(stop))) {}
BodyTextRenderer::~BodyTextRenderer() = default;

bool BodyTextRenderer::Stopped() const { return walker_->Stopped(); }
bool BodyTextRenderer::StopNow() { return walker_->StopNow(); }

bool BodyTextRenderer::Add(const GumboOutput& document, unsigned count, bool morePiecesFollow) {
  if (walker_->Stopped()) return true;
  const GumboNode* body = FindBody(document);
  if (!body) return true;
  const GumboVector& children = ChildrenOf(body);
  count = std::min(count, children.length);
  const StyleResolver styles(document);
  const ElementStyle rootStyle = styles.Resolve(document.root, StyleResolver::RootParent());
  const ElementStyle bodyStyle = styles.Resolve(body, rootStyle);
  if (rootStyle.display == Display::None || bodyStyle.display == Display::None) {
    // An element that is not rendered gives its plain text content.
    for (unsigned i = 0; i < count; ++i) AppendTextContent(ChildAt(children, i), plainText_);
    return true;
  }
  if (morePiecesFollow) {
    // A table cell or row looks at its later siblings for the tab or line
    // break after it; among the body's children those may be in a later piece.
    for (unsigned i = 0; i < count; ++i) {
      const GumboNode* child = ChildAt(children, i);
      if (!IsElement(child)) continue;
      const Display display = styles.Resolve(child, bodyStyle).display;
      if (display == Display::Cell || display == Display::Row || display == Display::RowGroup) return false;
    }
  }
  walker_->Add(body, count, bodyStyle, styles);
  return true;
}

std::string BodyTextRenderer::Take() {
  std::string text = walker_->Take();
  return text.empty() ? std::move(plainText_) : text;
}

std::string RenderedBodyText(const GumboOutput& document) {
  BodyTextRenderer renderer;
  renderer.Add(document, BodyTextRenderer::kAllChildren, false);
  return renderer.Take();
}

}  // namespace vornel
