// A long page's body is parsed in pieces to keep its memory small; the text
// must be the one the whole page gives, whatever the pieces' size. Each page
// here is converted with pieces as small as they can be (a cut wherever one
// is allowed) and whole, and both must give the text a browser shows.

#include "html/body_pieces.h"

#include <gtest/gtest.h>

#include <string>

#include "html/to_text.h"
#include "tests/html/scoped_code_page.h"

namespace vornel::test {
namespace {

std::string Page(const std::string& style, const std::string& body, const std::string& end) {
  return "<!DOCTYPE html><html><head><style>" + style + "</style></head><body>\n" + body + end + "\n</body></html>\n";
}

// A page whose body ends with a hidden block long enough that the smallest
// pieces end inside it: every place in the body is then a possible cut, not
// a piece that runs to the page's end.
std::string Page(const std::string& style, const std::string& body) {
  return Page(style, body, "<div hidden>" + std::string(300, 'x') + "</div>");
}

// The number of pieces the page's body is parsed in with the smallest pieces.
std::size_t PiecesOf(const std::string& page) {
  BodyTextRenderer renderer;
  return RenderBodyInPieces(page, 1, renderer);
}

struct PieceCase {
  const char* name;
  std::string page;
  std::string expected;  // as a browser shows it
  bool cut;              // whether the body may be cut at all
};

class BodyInPieces : public testing::TestWithParam<PieceCase> {};

TEST_P(BodyInPieces, TextIsTheWholePagesWhereverItIsCut) {
  ScopedAnsiCodePage utf8("UTF-8");
  const auto& c = GetParam();
  EXPECT_EQ(RenderBodyText(c.page, 1), c.expected) << "in the smallest pieces";
  EXPECT_EQ(RenderBodyText(c.page), c.expected) << "whole";
  if (c.cut) {
    EXPECT_GT(PiecesOf(c.page), 1u);
  } else {
    EXPECT_EQ(PiecesOf(c.page), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pages, BodyInPieces,
    testing::Values(
        // What an OCR engine writes: the text goes on across every cut.
        PieceCase{"BlocksTablesAndInlineRuns",
                  Page(".h{display:none}",
                       "<p align=justify><font face=Arial><span>Раздел 1.</span> <span>Текст</span></font></p>\n"
                       "<table border=1><tr><td><p>Ячейка</p></td><td>2</td></tr><tr><td>b</td><td></td></tr>"
                       "</table>\n<div style='position:absolute'><img src=a.png> placed</div>"
                       "<span class=h>hidden</span><br>\n<span>one</span> <span>two</span>\n<b>bold</b> end"),
                  "Раздел 1. Текст\r\n\r\nЯчейка\r\n\r\n\t2\r\nb\t\r\n placed\r\n\r\none two bold end", true},
        // Its text content, white space and all (the line break after
        // </body> is the body's too).
        PieceCase{"BodyNotRenderedGivesItsTextContent", Page("body{display:none}", "<p>a</p> <p>b</p>", ""),
                  "\r\na b\r\n\r\n", true},
        // A formatting element closed by a block stays open for the parser:
        // it wraps the next paragraph too, which is hidden with it.
        PieceCase{"FormattingElementReopenedInTheNextBlock",
                  Page("b{display:none}", "<p>zero</p><p><b>one</p><p>two</p><p>three</p>"), "zero", true},
        // Closing a cell clears only back to the last boundary, which here is
        // the object's: the <b> of the cell lives on into the paragraph.
        PieceCase{"ObjectInACellKeepsItsFormattingOpen",
                  Page("b{display:none}", "<p>zero</p><table><tr><td><b>x<object></td></tr></table><p>y</p>"),
                  "zero", true},
        // A form the parser still remembers makes it ignore the next <form>.
        PieceCase{"OpenFormIgnoresTheNextForm",
                  Page("form{display:none}", "<div><form>a</div><form><p>x</p></form>"), "x", false},
        // Cells directly in the body: the tab after each depends on the next.
        PieceCase{"CellsInTheBody", Page(".c{display:table-cell}", "<div class=c>a</div><div class=c>b</div>"),
                  "a\tb", false},
        // A sheet, an html or a body tag anywhere in the body changes every
        // element of the page, also those before it.
        PieceCase{"SheetAtTheEndHidesEarlierParagraphs",
                  Page("", "<p>one</p><div>two</div><style>p{display:none}</style>"), "two", false},
        PieceCase{"BodyTagAtTheEndGivesItsClass",
                  Page(".x p{display:none}", "<p>one</p><div>two</div><body class=x>"), "two", false},
        PieceCase{"HtmlTagAtTheEndGivesItsClass",
                  Page(".x p{display:none}", "<p>one</p><div>two</div><html class=x>"), "two", false},
        // Paragraphs that are never closed leave no place to cut.
        PieceCase{"UnclosedParagraphs", Page("", "<p>a<p>b<p>c"), "a\r\n\r\nb\r\n\r\nc", false},
        // No body tag, or one that comes after the body was begun: the body
        // the parser makes has no place to start every piece from.
        PieceCase{"NoBodyTag", "<html><head></head><p>a</p><p>b</p></html>", "a\r\n\r\nb", false},
        PieceCase{"BodyTagAfterTheBodyBegan",
                  "<html><head></head><p>one</p><body><p>two</p><p>three</p><div hidden>" + std::string(300, 'x') +
                      "</div></body></html>",
                  "one\r\n\r\ntwo\r\n\r\nthree", false}),
    [](const testing::TestParamInfo<PieceCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vornel::test
