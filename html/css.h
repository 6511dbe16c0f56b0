#pragma once
// The little CSS that decides which text a page shows: the properties
// display, visibility, white-space, position and float, read from style
// attributes and from <style> sheets whose selectors are simple (type, *,
// .class, #id, joined by descendant or child combinators). A selector with
// anything else never matches and an at-rule other than @media for the
// screen is skipped, so what we cannot read never hides text.

#include <gumbo.h>

#include <string>
#include <string_view>
#include <vector>

namespace vornel {

enum class CssProperty { Display, Visibility, WhiteSpace, Position, Float };

struct CssDeclaration {
  CssProperty property;
  std::string value;  // lower case, without "!important"
  bool important = false;
};

// The declarations of a style attribute or of a rule's block.
std::vector<CssDeclaration> ParseCssDeclarations(std::string_view text);

// The style sheets of one document, with their rules in document order.
class CssStyleSheets {
 public:
  // Class and id names compare without case in quirks mode, as browsers do.
  explicit CssStyleSheets(bool quirksMode) : quirksMode_(quirksMode) {}

  void AddSheet(std::string_view text);
  bool empty() const { return rules_.empty(); }

  // The declarations that apply to element, from the sheets and from its
  // style attribute, in cascade order: a later one wins over an earlier one.
  // parent is the element's parent in the document as a browser builds it,
  // which for very deep markup is not the parser's (see rendered_text.h).
  std::vector<CssDeclaration> Cascade(const GumboNode* element, const GumboNode* parent) const;

 private:
  struct Compound {
    std::string tag;  // lower case; empty for any
    GumboTag tagId = GUMBO_TAG_UNKNOWN;  // the parser's number for tag, when it has one
    std::vector<std::string> classes;
    std::string id;
  };
  struct Selector {
    // Right to left: parts[0] is the subject; combinators[i] joins parts[i]
    // to parts[i + 1] ('>' for child, ' ' for descendant).
    std::vector<Compound> parts;
    std::vector<char> combinators;
    int specificity = 0;
  };
  struct Rule {
    Selector selector;
    std::vector<CssDeclaration> declarations;
  };

  void AddRules(std::string_view text);
  static bool ParseSelector(std::string_view text, Selector& selector);
  bool Matches(const Compound& compound, const GumboNode* element) const;
  bool Matches(const Selector& selector, std::size_t part, const GumboNode* element,
               const GumboNode* parent) const;

  bool quirksMode_;
  std::vector<Rule> rules_;
};

// The lower-case tag name of an element, also for tags the parser does not know.
std::string ElementTagName(const GumboNode* element);

}  // namespace vornel
