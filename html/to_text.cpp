#include "html/to_text.h"

#include "html/charset.h"
#include "html/document.h"
#include "html/nesting.h"
#include "html/rendered_text.h"
#include "platform/codepage.h"

namespace vornel {
namespace {

std::string WithCrLf(const std::string& text) {
  std::string result;
  result.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') result += '\r';
    result += c;
  }
  return result;
}

}  // namespace

std::string RenderBodyText(const std::string& html) {
  if (html.empty()) return {};
  const HtmlDocument document(LimitNestingDepth(HtmlToUtf8(html)));
  if (!document.output()) return {};
  return Utf8ToAnsi(WithCrLf(RenderedBodyText(*document.output())));
}

}  // namespace vornel
