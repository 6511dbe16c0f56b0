#include "html/document.h"

namespace vornel {

HtmlDocument::HtmlDocument(std::string utf8) : utf8_(std::move(utf8)), options_(kGumboDefaultOptions) {
  // The parse errors are of no use here; not recording them saves their copies.
  options_.max_errors = 0;
  output_ = gumbo_parse_with_options(&options_, utf8_.data(), utf8_.size());
}

HtmlDocument::~HtmlDocument() {
  if (output_) gumbo_destroy_output(&options_, output_);
}

}  // namespace vornel
