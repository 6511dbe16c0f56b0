#pragma once
// A page parsed by the gumbo HTML5 parser, freed with the object.

#include <gumbo.h>

#include <string>

namespace vornel {

class HtmlDocument {
 public:
  // utf8 is the page in UTF-8; the parse refers into it, so it is kept.
  explicit HtmlDocument(std::string utf8);
  ~HtmlDocument();
  HtmlDocument(const HtmlDocument&) = delete;
  HtmlDocument& operator=(const HtmlDocument&) = delete;

  // Null only when the parser gave up.
  const GumboOutput* output() const { return output_; }
  // The text that was parsed, which the parse's positions point into.
  const std::string& source() const { return utf8_; }

 private:
  std::string utf8_;
  GumboOptions options_;
  GumboOutput* output_ = nullptr;
};

}  // namespace vornel
