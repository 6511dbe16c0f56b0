#include "pipeline/html_to_text.h"

#include <gumbo.h>

#include <memory>

#include "pipeline/html_charset.h"
#include "pipeline/html_rendered_text.h"
#include "platform/codepage.h"

namespace vornel {
namespace {

struct GumboOutputDeleter {
  void operator()(GumboOutput* output) const { gumbo_destroy_output(&kGumboDefaultOptions, output); }
};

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
  const std::string utf8 = HtmlToUtf8(html);
  const std::unique_ptr<GumboOutput, GumboOutputDeleter> document(
      gumbo_parse_with_options(&kGumboDefaultOptions, utf8.data(), utf8.size()));
  if (!document) return {};
  return Utf8ToAnsi(WithCrLf(RenderedBodyText(*document)));
}

std::string HtmlToText(FrontEnd& frontEnd, const std::string& html) {
  LoadStatus status(frontEnd);
  frontEnd.ShowPage(html);
  return RenderBodyText(html);
}

}  // namespace vornel
