#include "pipeline/html_to_text.h"

#include "pipeline/html_charset.h"
#include "pipeline/html_document.h"
#include "pipeline/html_nesting.h"
#include "pipeline/html_rendered_text.h"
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

// Restores the cursor and the status line however the conversion ends.
class LoadStatus {
 public:
  explicit LoadStatus(FrontEnd& frontEnd) : frontEnd_(frontEnd) {
    frontEnd_.SetBusyCursor(true);
    frontEnd_.SetStatus("Загрузка... (Load)");
  }
  ~LoadStatus() {
    frontEnd_.SetBusyCursor(false);
    frontEnd_.SetStatus("Гуд (complete)");
  }
  LoadStatus(const LoadStatus&) = delete;
  LoadStatus& operator=(const LoadStatus&) = delete;

 private:
  FrontEnd& frontEnd_;
};

}  // namespace

std::string RenderBodyText(const std::string& html) {
  if (html.empty()) return {};
  const HtmlDocument document(LimitNestingDepth(HtmlToUtf8(html)));
  if (!document.output()) return {};
  return Utf8ToAnsi(WithCrLf(RenderedBodyText(*document.output())));
}

std::string HtmlToText(FrontEnd& frontEnd, const std::string& html) {
  LoadStatus status(frontEnd);
  frontEnd.ShowPage(html);
  return RenderBodyText(html);
}

}  // namespace vornel
