#include "html/to_text.h"

#include <algorithm>

#include "html/body_pieces.h"
#include "html/charset.h"
#include "html/document.h"
#include "html/nesting.h"
#include "html/rendered_text.h"
#include "platform/codepage.h"

namespace vornel {
namespace {

// Every "\n" as "\r\n", in place: the text grows to its final size and is
// moved back to front, so no second copy of a long text is made.
void UseCrLf(std::string& text) {
  const auto lineFeeds = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  if (lineFeeds == 0) return;
  std::size_t in = text.size();
  text.resize(text.size() + lineFeeds);
  std::size_t out = text.size();
  while (in > 0) {
    const char c = text[--in];
    text[--out] = c;
    if (c == '\n') text[--out] = '\r';
  }
}

// The body's text in UTF-8 with "\n" line breaks, nullopt when stop said
// so; the page's UTF-8 copy is gone when it returns.
std::optional<std::string> BodyTextUtf8(const std::string& html, std::size_t pieceBytes,
                                        std::function<bool()> stop) {
  BodyTextRenderer renderer(std::move(stop));
  std::string page = HtmlToUtf8(html);
  if (renderer.StopNow()) return std::nullopt;
  page = LimitNestingDepth(std::move(page));
  if (renderer.StopNow()) return std::nullopt;
  if (!RenderBodyInPieces(page, pieceBytes, renderer) && !renderer.Stopped()) {
    const HtmlDocument document(std::move(page));
    if (renderer.StopNow()) return std::nullopt;
    if (document.output()) renderer.Add(*document.output(), BodyTextRenderer::kAllChildren, false);
  }
  if (renderer.Stopped()) return std::nullopt;
  return renderer.Take();
}

}  // namespace

std::string RenderBodyText(const std::string& html) { return RenderBodyText(html, kBodyPieceBytes); }

std::string RenderBodyText(const std::string& html, std::size_t pieceBytes) {
  return *RenderBodyText(html, pieceBytes, nullptr);
}

std::optional<std::string> RenderBodyText(const std::string& html, std::size_t pieceBytes,
                                          std::function<bool()> stop) {
  if (html.empty()) return std::string();
  std::optional<std::string> text = BodyTextUtf8(html, pieceBytes, std::move(stop));
  if (text) UseCrLf(*text);
  return text;
}

}  // namespace vornel
