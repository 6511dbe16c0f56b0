#include "html/to_text.h"

#include <algorithm>

#include "html/charset.h"
#include "html/document.h"
#include "html/nesting.h"
#include "html/rendered_text.h"
#include "platform/codepage.h"

namespace vornel {
namespace {

// Every "\n" as "\r\n". The result is made at its full size first and
// filled in place, which costs no call per character.
std::string WithCrLf(const std::string& text) {
  const auto lineFeeds = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  std::string result(text.size() + lineFeeds, '\r');
  std::size_t out = 0;
  for (char c : text) {
    if (c == '\n') ++out;  // past the '\r' already there
    result[out++] = c;
  }
  return result;
}

}  // namespace

std::string RenderBodyText(const std::string& html) {
  if (html.empty()) return {};
  const HtmlDocument document(LimitNestingDepth(HtmlToUtf8(html)));
  if (!document.output()) return {};
  return WithCrLf(RenderedBodyText(*document.output()));
}

}  // namespace vornel
