#include "html/nesting.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "text/ascii.h"

namespace vornel {
namespace {

template <std::size_t N>
bool OneOf(std::string_view name, const std::array<std::string_view, N>& names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Elements without content: never open.
bool IsVoid(std::string_view name) {
  static constexpr std::array<std::string_view, 20> kVoid = {
      "area", "base", "basefont", "bgsound", "br",     "col",   "embed", "frame",  "hr",     "image",
      "img",  "input", "keygen",  "link",    "meta",   "param", "source", "track", "wbr",    "isindex"};
  return OneOf(name, kVoid);
}

// Elements whose content is text up to their own end tag.
bool IsRawText(std::string_view name) {
  static constexpr std::array<std::string_view, 9> kRaw = {
      "script", "style", "xmp", "iframe", "noembed", "noframes", "noscript", "textarea", "title"};
  return OneOf(name, kRaw);
}

// Start tags that close an open element of the same kind: "<li>a<li>b".
std::string_view Kind(std::string_view name) {
  if (name == "dd" || name == "dt") return "dd";
  if (name == "td" || name == "th") return "td";
  if (name == "thead" || name == "tbody" || name == "tfoot") return "tbody";
  if (name == "rb" || name == "rt" || name == "rp" || name == "rtc") return "rt";
  if (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6') return "h";
  static constexpr std::array<std::string_view, 5> kSelf = {"li", "p", "tr", "option", "optgroup"};
  return OneOf(name, kSelf) ? name : std::string_view();
}

// Start tags that close an open paragraph.
bool ClosesParagraph(std::string_view name) {
  static constexpr std::array<std::string_view, 32> kBlocks = {
      "address", "article", "aside",  "blockquote", "center", "details", "dialog", "dir",
      "div",     "dl",      "fieldset", "figcaption", "figure", "footer", "header", "hgroup",
      "main",    "menu",    "nav",    "ol",         "p",      "section", "summary", "ul",
      "pre",     "listing", "form",   "table",      "h1",     "h2",      "h3",      "h4"};
  return OneOf(name, kBlocks) || name == "h5" || name == "h6" || name == "plaintext";
}

class NestingLimiter {
 public:
  NestingLimiter(const std::string& html, std::size_t maxDepth) : in_(html), maxDepth_(maxDepth) {}

  // True when the markup had to change; the changed markup is then taken
  // with Take.
  bool Run() {
    std::size_t pos = 0;
    while ((pos = in_.find('<', pos)) != std::string::npos) pos = Markup(pos);
    if (changed_) out_.append(in_, copied_, std::string::npos);
    return changed_;
  }
  std::string Take() { return std::move(out_); }

 private:
  // The markup that starts at pos ('<'); returns where the text goes on.
  std::size_t Markup(std::size_t pos) {
    const std::size_t size = in_.size();
    if (in_.compare(pos, 4, "<!--") == 0) return After(in_.find("-->", pos + 4), 3);
    const char next = pos + 1 < size ? in_[pos + 1] : '\0';
    if (next == '!' || next == '?') return After(in_.find('>', pos + 1), 1);
    if (next == '/' && pos + 2 < size && IsAsciiLetter(in_[pos + 2])) {
      const std::string name = NameAt(pos + 2);
      const std::size_t end = After(in_.find('>', pos + 2), 1);
      EndTag(name, pos, end);
      return end;
    }
    if (!IsAsciiLetter(next)) return pos + 1;
    const std::string name = NameAt(pos + 1);
    bool selfClosing = false;
    const std::size_t end = TagEnd(pos + 1 + name.size(), selfClosing);
    StartTag(name, pos, selfClosing);
    if (name == "plaintext") return size;
    return IsRawText(name) ? RawTextEnd(name, end) : end;
  }

  std::size_t After(std::size_t found, std::size_t length) const {
    return found == std::string::npos ? in_.size() : found + length;
  }

  std::string NameAt(std::size_t pos) const {
    std::string name;
    while (pos < in_.size() && !IsHtmlWhiteSpace(in_[pos]) && in_[pos] != '/' && in_[pos] != '>')
      name += ToLowerAscii(in_[pos++]);
    return name;
  }

  // The end of a start tag: a '>' outside a quoted attribute value.
  std::size_t TagEnd(std::size_t pos, bool& selfClosing) const {
    const std::size_t size = in_.size();
    while (pos < size) {
      const char c = in_[pos];
      if (c == '>') {
        selfClosing = in_[pos - 1] == '/';
        return pos + 1;
      }
      ++pos;
      if (c != '=') continue;
      while (pos < size && IsHtmlWhiteSpace(in_[pos])) ++pos;
      if (pos < size && (in_[pos] == '"' || in_[pos] == '\'')) pos = After(in_.find(in_[pos], pos + 1), 1);
    }
    return size;
  }

  // Where "</name" begins after the raw text of a script or the like.
  std::size_t RawTextEnd(const std::string& name, std::size_t pos) const {
    for (;;) {
      pos = in_.find("</", pos);
      if (pos == std::string::npos) return in_.size();
      if (NameAt(pos + 2) == name) return pos;
      pos += 2;
    }
  }

  void StartTag(const std::string& name, std::size_t begin, bool selfClosing) {
    if (IsVoid(name) || (selfClosing && foreign_ > 0)) return;
    // Closed by the parser as this one opens.
    if (!stack_.empty()) {
      const std::string_view kind = Kind(name);
      if ((!kind.empty() && Kind(stack_.back()) == kind) || (ClosesParagraph(name) && stack_.back() == "p")) {
        PopTo(stack_.size() - 1);
      }
    }
    if (stack_.size() >= maxDepth_) {
      // The element opened at this depth before is closed first, so that
      // this one takes its place beside it instead of inside it.
      if (deepOpen_) {
        Replace(begin, begin, "</" + stack_[*deepOpen_] + ">");
        deepOpen_.reset();
      }
      deepOpen_ = stack_.size();
    }
    Push(name);
  }

  void EndTag(const std::string& name, std::size_t begin, std::size_t end) {
    const auto open = counts_.find(name);
    if (open == counts_.end() || open->second == 0) return;  // nothing to close
    std::size_t index = stack_.size() - 1;
    while (stack_[index] != name) --index;
    if (index >= maxDepth_) {
      if (deepOpen_ && *deepOpen_ > index) {
        Replace(begin, end, "</" + stack_[*deepOpen_] + ">");
      } else if (!deepOpen_ || *deepOpen_ != index) {
        Replace(begin, end, "");  // it was closed before its children
      }
    }
    PopTo(index);
  }

  void Push(const std::string& name) {
    stack_.push_back(name);
    ++counts_[name];
    if (name == "svg" || name == "math") ++foreign_;
  }

  // Closes the element at index and everything opened inside it.
  void PopTo(std::size_t index) {
    while (stack_.size() > index) {
      const std::string& name = stack_.back();
      --counts_[name];
      if (name == "svg" || name == "math") --foreign_;
      stack_.pop_back();
    }
    if (deepOpen_ && *deepOpen_ >= index) deepOpen_.reset();
  }

  void Replace(std::size_t begin, std::size_t end, const std::string& text) {
    out_.append(in_, copied_, begin - copied_);
    out_ += text;
    copied_ = end;
    changed_ = true;
  }

  const std::string& in_;
  const std::size_t maxDepth_;
  std::string out_;
  std::size_t copied_ = 0;
  bool changed_ = false;
  std::vector<std::string> stack_;
  std::unordered_map<std::string, std::size_t> counts_;
  std::size_t foreign_ = 0;
  // The one element open beyond the depth, as an index into stack_.
  std::optional<std::size_t> deepOpen_;
};

}  // namespace

std::string LimitNestingDepth(std::string html, std::size_t maxDepth) {
  NestingLimiter limiter(html, maxDepth);
  if (!limiter.Run()) return html;
  return limiter.Take();
}

}  // namespace vornel
