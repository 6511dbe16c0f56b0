/*
 * Reads the text of style sheets into rules of a selector and its declarations, and finds which
 * declarations apply to a parsed element. AddSheet removes comments, and AddRules then splits the
 * text into rules, going into @media blocks meant for the screen. ParseSelector turns each
 * selector of a comma list into compounds stored right to left, with a specificity. Cascade tests
 * every rule against the element through the two Matches overloads, which share quirksMode_ for
 * class and id comparison. It then sorts what matched into cascade order.
 */
#include "html/css.h"

#include <algorithm>
#include <cstring>

#include "text/ascii.h"

namespace vornel {
namespace {

// Bytes at or above 0x80 count as name characters, so a UTF-8 class or id name is read whole.
bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// Comments go first; the HTML comment markers that old pages put around
// their sheets are no part of the CSS either.
std::string WithoutComments(std::string_view text) {
  // Each comment or marker becomes a space so the text on either side stays apart.
  std::string result;
  result.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (text.compare(pos, 2, "/*") == 0) {
      const std::size_t end = text.find("*/", pos + 2);
      // An unclosed comment drops everything after it.
      if (end == std::string_view::npos) break;
      pos = end + 2;
      result += ' ';
    } else if (text.compare(pos, 4, "<!--") == 0) {
      pos += 4;
      result += ' ';
    } else if (text.compare(pos, 3, "-->") == 0) {
      pos += 3;
      result += ' ';
    } else {
      result += text[pos++];
    }
  }
  return result;
}

// The position just past the block that opens at text[open] == '{'.
std::size_t BlockEnd(std::string_view text, std::size_t open) {
  // Counts braces outside quoted strings, so a '}' inside a string does not close the block. For
  // "{a{b}c}" from 0 the depth goes 1, 2, 1, 0 at index 6, and the result is 7. A block that never
  // closes runs to the end of the text.
  int depth = 0;
  char quote = 0;
  for (std::size_t i = open; i < text.size(); ++i) {
    const char c = text[i];
    if (quote) {
      if (c == '\\') ++i;
      else if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '{') {
      ++depth;
    } else if (c == '}' && --depth == 0) {
      return i + 1;
    }
  }
  return text.size();
}

// The media list is split on commas, and only an exact "all", "screen", "only screen" or "only
// all" counts. "screen and (min-width: 40em)" and an empty list both give false, so such a block
// is skipped.
bool MediaForScreen(std::string_view media) {
  std::size_t start = 0;
  while (start <= media.size()) {
    std::size_t end = media.find(',', start);
    if (end == std::string_view::npos) end = media.size();
    const std::string query = ToLowerAscii(TrimAscii(media.substr(start, end - start), kHtmlWhiteSpace));
    if (query == "all" || query == "screen" || query == "only screen" || query == "only all") return true;
    start = end + 1;
  }
  return false;
}

// Only these five names give a property; a declaration of any other is dropped.
bool PropertyFromName(std::string_view name, CssProperty& property) {
  if (name == "display") property = CssProperty::Display;
  else if (name == "visibility") property = CssProperty::Visibility;
  else if (name == "white-space") property = CssProperty::WhiteSpace;
  else if (name == "position") property = CssProperty::Position;
  else if (name == "float") property = CssProperty::Float;
  else return false;
  return true;
}

const GumboNode* ParentElement(const GumboNode* node) {
  // The document node is not an element, so it gives null and the ancestor walks stop there.
  const GumboNode* parent = node->parent;
  return parent && parent->type == GUMBO_NODE_ELEMENT ? parent : nullptr;
}

}  // namespace

std::string ElementTagName(const GumboNode* element) {
  const GumboElement& e = element->v.element;
  // Known tags take the parser's name. Unknown tags have their original source text cut down to
  // the name and lower-cased.
  if (e.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(e.tag);
  GumboStringPiece piece = e.original_tag;
  gumbo_tag_from_original_text(&piece);
  return ToLowerAscii(std::string_view(piece.data, piece.length));
}

std::vector<CssDeclaration> ParseCssDeclarations(std::string_view text) {
  std::vector<CssDeclaration> declarations;
  std::size_t start = 0;
  while (start < text.size()) {
    // One declaration runs to the next ';' outside quotes and brackets.
    std::size_t end = start;
    char quote = 0;
    int depth = 0;
    // Parentheses are counted so that a ';' inside "url(a;b)" does not end the declaration. A
    // backslash in a quoted string skips the next character.
    for (; end < text.size(); ++end) {
      const char c = text[end];
      if (quote) {
        if (c == '\\') ++end;
        else if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '(') {
        ++depth;
      } else if (c == ')' && depth > 0) {
        --depth;
      } else if (c == ';' && depth == 0) {
        break;
      }
    }
    const std::string_view item = text.substr(start, end - start);
    start = end + 1;
    const std::size_t colon = item.find(':');
    if (colon == std::string_view::npos) continue;
    CssProperty property;
    if (!PropertyFromName(ToLowerAscii(TrimAscii(item.substr(0, colon), kHtmlWhiteSpace)), property)) continue;
    std::string value = ToLowerAscii(TrimAscii(item.substr(colon + 1), kHtmlWhiteSpace));
    bool important = false;
    // The last '!' is taken, so "none !important" and "none ! important" both give the value
    // "none", marked important.
    const std::size_t bang = value.rfind('!');
    if (bang != std::string::npos &&
        TrimAscii(std::string_view(value).substr(bang + 1), kHtmlWhiteSpace) == "important") {
      important = true;
      value = std::string(TrimAscii(std::string_view(value).substr(0, bang), kHtmlWhiteSpace));
    }
    // A declaration with nothing left as its value, such as "display: !important", is dropped.
    if (value.empty()) continue;
    declarations.push_back({property, value, important});
  }
  return declarations;
}

void CssStyleSheets::AddSheet(std::string_view text) { AddRules(WithoutComments(text)); }

void CssStyleSheets::AddRules(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && IsHtmlWhiteSpace(text[pos])) ++pos;
    if (pos >= text.size()) break;
    if (text[pos] == '}') {  // a stray closing bracket
      ++pos;
      continue;
    }
    const std::size_t open = text.find('{', pos);
    // An at-rule with a ';' before any '{', such as @import, is a statement and ends there. Any
    // other at-rule owns the block that follows.
    if (text[pos] == '@') {
      const std::size_t semicolon = text.find(';', pos);
      if (open == std::string_view::npos || (semicolon != std::string_view::npos && semicolon < open)) {
        pos = semicolon == std::string_view::npos ? text.size() : semicolon + 1;
        continue;
      }
      const std::size_t end = BlockEnd(text, open);
      std::size_t nameEnd = pos + 1;
      while (nameEnd < open && IsNameChar(text[nameEnd])) ++nameEnd;
      // Only @media for the screen has its inner rules read. The whole block of any other at-rule
      // is skipped.
      if (EqualIgnoringAsciiCase(text.substr(pos + 1, nameEnd - pos - 1), "media") &&
          MediaForScreen(text.substr(nameEnd, open - nameEnd))) {
        // The closing brace is left out when the block has one; an unclosed block runs to the end
        // of the text.
        const std::size_t innerEnd = end > open + 1 && text[end - 1] == '}' ? end - 1 : end;
        AddRules(text.substr(open + 1, innerEnd - open - 1));
      }
      pos = end;
      continue;
    }
    // Selector text with no block after it ends the sheet.
    if (open == std::string_view::npos) break;
    const std::size_t end = BlockEnd(text, open);
    const std::size_t innerEnd = end > open + 1 && text[end - 1] == '}' ? end - 1 : end;
    const auto declarations = ParseCssDeclarations(text.substr(open + 1, innerEnd - open - 1));
    // The declarations are read once and copied into a rule for each selector in the list. A
    // selector that fails to parse drops only itself: "a, b:hover {...}" adds a rule for a alone.
    if (!declarations.empty()) {
      const std::string_view selectors = text.substr(pos, open - pos);
      std::size_t start = 0;
      while (start <= selectors.size()) {
        std::size_t comma = selectors.find(',', start);
        if (comma == std::string_view::npos) comma = selectors.size();
        Selector selector;
        if (ParseSelector(TrimAscii(selectors.substr(start, comma - start), kHtmlWhiteSpace), selector))
          rules_.push_back({std::move(selector), declarations});
        start = comma + 1;
      }
    }
    pos = end;
  }
}

// Specificity packs the counts in one number. "div#main .note p" has 1 id, 1 class and 2 types,
// which gives 10102.
bool CssStyleSheets::ParseSelector(std::string_view text, Selector& selector) {
  if (text.empty()) return false;
  std::vector<Compound> leftToRight;
  std::vector<char> joins;  // joins[i] joins leftToRight[i] and leftToRight[i + 1]
  int ids = 0, classes = 0, types = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    Compound compound;
    bool any = false;
    if (text[pos] == '*') {
      ++pos;
      any = true;
    } else if (IsNameChar(text[pos])) {
      const std::size_t start = pos;
      while (pos < text.size() && IsNameChar(text[pos])) ++pos;
      compound.tag = ToLowerAscii(text.substr(start, pos - start));
      compound.tagId = gumbo_tag_enum(compound.tag.c_str());
      ++types;
      any = true;
    }
    while (pos < text.size() && (text[pos] == '.' || text[pos] == '#')) {
      const char kind = text[pos++];
      const std::size_t start = pos;
      while (pos < text.size() && IsNameChar(text[pos])) ++pos;
      // A '.' or '#' with no name after it fails the whole selector.
      if (pos == start) return false;
      const std::string name(text.substr(start, pos - start));
      if (kind == '.') {
        compound.classes.push_back(name);
        ++classes;
      } else {
        // Two different ids in one compound can never match, so the selector is refused.
        if (!compound.id.empty() && compound.id != name) return false;
        compound.id = name;
        ++ids;
      }
      any = true;
    }
    // A compound with nothing readable, such as one starting with ':' or '[', fails the selector.
    if (!any) return false;
    leftToRight.push_back(std::move(compound));
    if (pos >= text.size()) break;
    // A combinator: blanks, '>' with or without blanks. Anything else
    // (attribute selectors, pseudo-classes, '+', '~') is beyond us.
    bool sawSpace = false;
    while (pos < text.size() && IsHtmlWhiteSpace(text[pos])) {
      ++pos;
      sawSpace = true;
    }
    char join = sawSpace ? ' ' : 0;
    if (pos < text.size() && text[pos] == '>') {
      join = '>';
      ++pos;
      while (pos < text.size() && IsHtmlWhiteSpace(text[pos])) ++pos;
    }
    // A compound followed by anything other than a combinator, or a combinator at the end, fails.
    // "a:hover" and "a+b" therefore never become rules.
    if (join == 0 || pos >= text.size()) return false;
    joins.push_back(join);
  }
  // Reversed so that parts[0] is the element the rule styles, and matching walks up from it.
  selector.parts.assign(leftToRight.rbegin(), leftToRight.rend());
  selector.combinators.assign(joins.rbegin(), joins.rend());
  selector.specificity = ids * 10000 + classes * 100 + types;
  return true;
}

bool CssStyleSheets::Matches(const Compound& compound, const GumboNode* element) const {
  if (element->type != GUMBO_NODE_ELEMENT) return false;
  const GumboElement& e = element->v.element;
  if (!compound.tag.empty()) {
    // Tags the parser knows compare by number. Others compare by lower-case name, which is how
    // "my-widget" is matched.
    if (compound.tagId != GUMBO_TAG_UNKNOWN ? e.tag != compound.tagId : ElementTagName(element) != compound.tag)
      return false;
  }
  auto same = [this](std::string_view a, std::string_view b) {
    return quirksMode_ ? EqualIgnoringAsciiCase(a, b) : a == b;
  };
  if (!compound.id.empty()) {
    const GumboAttribute* id = gumbo_get_attribute(&e.attributes, "id");
    if (!id || !same(id->value, compound.id)) return false;
  }
  if (!compound.classes.empty()) {
    const GumboAttribute* attribute = gumbo_get_attribute(&e.attributes, "class");
    if (!attribute) return false;
    const std::string_view list = attribute->value;
    for (const auto& wanted : compound.classes) {
      bool found = false;
      std::size_t pos = 0;
      // The class attribute is split on HTML white space, and each wanted class must be among its
      // words.
      while (!found && pos < list.size()) {
        while (pos < list.size() && IsHtmlWhiteSpace(list[pos])) ++pos;
        const std::size_t start = pos;
        while (pos < list.size() && !IsHtmlWhiteSpace(list[pos])) ++pos;
        found = pos > start && same(list.substr(start, pos - start), wanted);
      }
      if (!found) return false;
    }
  }
  return true;
}

bool CssStyleSheets::Matches(const Selector& selector, std::size_t part, const GumboNode* element,
                             const GumboNode* parent) const {
  if (!Matches(selector.parts[part], element)) return false;
  if (part + 1 == selector.parts.size()) return true;
  // A child combinator allows only the immediate parent.
  if (selector.combinators[part] == '>')
    return parent && Matches(selector, part + 1, parent, ParentElement(parent));
  // The nearest ancestor that matches the next part is the best one to go
  // on from, unless a child combinator follows it; so the search stops
  // there and long selectors on deep pages stay cheap.
  const bool childNext = part + 1 < selector.combinators.size() && selector.combinators[part + 1] == '>';
  for (const GumboNode* ancestor = parent; ancestor; ancestor = ParentElement(ancestor)) {
    if (Matches(selector, part + 1, ancestor, ParentElement(ancestor))) return true;
    // With "a b c", if the nearest b above a c has no a above it, no farther b can have one
    // either.
    if (!childNext && Matches(selector.parts[part + 1], ancestor)) return false;
  }
  return false;
}

std::vector<CssDeclaration> CssStyleSheets::Cascade(const GumboNode* element, const GumboNode* parent) const {
  const GumboAttribute* style = gumbo_get_attribute(&element->v.element.attributes, "style");
  // An element with no rules to test and no style attribute has nothing to apply.
  if (rules_.empty() && !style) return {};
  // A parent that is not an element, such as the document, counts as none.
  if (parent && parent->type != GUMBO_NODE_ELEMENT) parent = nullptr;
  struct Entry {
    int layer;  // 0 sheet, 1 style attribute, 2 important in a sheet, 3 important in the attribute
    int specificity;
    std::size_t order;
    const CssDeclaration* declaration;
  };
  std::vector<Entry> entries;
  for (std::size_t i = 0; i < rules_.size(); ++i) {
    const Rule& rule = rules_[i];
    if (!Matches(rule.selector, 0, element, parent)) continue;
    for (const auto& declaration : rule.declarations)
      entries.push_back({declaration.important ? 2 : 0, rule.selector.specificity, i, &declaration});
  }
  std::vector<CssDeclaration> inlineStyle;
  if (style) inlineStyle = ParseCssDeclarations(style->value);
  for (const auto& declaration : inlineStyle)
    entries.push_back({declaration.important ? 3 : 1, 0, 0, &declaration});
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.specificity != b.specificity) return a.specificity < b.specificity;
    return a.order < b.order;
  });
  std::vector<CssDeclaration> result;
  result.reserve(entries.size());
  // Entries point into rules_ and inlineStyle, so the copies are made while inlineStyle still
  // lives.
  for (const auto& entry : entries) result.push_back(*entry.declaration);
  return result;
}

}  // namespace vornel
