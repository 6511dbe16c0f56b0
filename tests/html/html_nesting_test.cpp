// Very deep markup is flattened before the parser sees it; markup within the
// depth reaches the parser unchanged, and the page's texts all stay.

#include "html/nesting.h"

#include <gtest/gtest.h>

#include <string>

#include "html/to_text.h"
#include "tests/html/scoped_code_page.h"

namespace vornel::test {
namespace {

std::string Repeat(const std::string& part, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += part;
  return text;
}

TEST(NestingLimit, MarkupWithinTheDepthIsLeftAsItIs) {
  const std::string cases[] = {
      "<div><div><p>a</p></div></div>",
      // Closed by the parser itself: they never pile up.
      "<ul>" + Repeat("<li>item", 50) + "</ul>",
      Repeat("<p>para", 50),
      Repeat("<br><img src=x><hr>", 50),
      "<svg>" + Repeat("<path d='M0 0'/>", 50) + "</svg>",
      // Tags that are not tags: comments, quoted values, raw text.
      "<!--" + Repeat("<div>", 50) + "-->",
      "<a title=\"" + Repeat("<div>", 50) + "\">x</a>",
      "<script>" + Repeat("<div>", 50) + "</script>",
      "<textarea>" + Repeat("<b>", 50) + "</TEXTAREA>",
      "a < b and c<5",
  };
  for (const std::string& page : cases) EXPECT_EQ(LimitNestingDepth(page, 8), page) << page;
}

TEST(NestingLimit, ElementsBeyondTheDepthAreSiblingsThere) {
  const struct {
    std::string page;
    std::string limited;
  } cases[] = {
      {"<a><b><c><d>1<e>2</e>3</d></c></b></a>", "<a><b><c></c><d>1</d><e>2</e>3</b></a>"},
      {Repeat("<i>", 4) + "x" + Repeat("</i>", 4), "<i><i><i></i><i>x</i></i></i>"},
      // An end tag of an element within the depth closes what is open beyond it.
      {"<a><b><c><d>1</b>2", "<a><b><c></c><d>1</b>2"},
  };
  for (const auto& c : cases) EXPECT_EQ(LimitNestingDepth(c.page, 2), c.limited) << c.page;
}

// Deeper than browsers build, every text of the page is still there, in
// order; the text of a shallow page does not change.
TEST(NestingLimit, DeepPagesKeepAllTheirTexts) {
  ScopedAnsiCodePage ansi("UTF-8");
  const int depth = 5000;
  std::string page = "<html><body>";
  std::string expected;
  for (int i = 0; i < depth; ++i) {
    page += "<span>w" + std::to_string(i) + " ";
    expected += "w" + std::to_string(i) + " ";
  }
  page += Repeat("</span>", depth) + "<p>end</p></body></html>";
  expected.pop_back();
  expected += "\r\n\r\nend";
  EXPECT_EQ(RenderBodyText(page), expected);

  const std::string shallow = "<html><body><div>a<div>b</div>c</div><p>d</p></body></html>";
  EXPECT_EQ(RenderBodyText(shallow), "a\r\nb\r\nc\r\n\r\nd");
}

}  // namespace
}  // namespace vornel::test
