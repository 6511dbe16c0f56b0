// The adapter's own pieces: Tesseract's word table read into paragraphs and
// lines, the page written from them, and the picture format told by content.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/image_format.h"
#include "engine/ocr_page.h"
#include "html/to_text.h"

namespace vornel {
namespace {

// The column names of the word table; the twelfth column holds the word.
constexpr const char* kHeader =
    "level\tpage_num\tblock_num\tpar_num\tline_num\tword_num\tleft\ttop\twidth\theight\tconf\ttext\n";

// One word row of the table; the geometry does not matter to the grouping.
std::string Word(int page, int block, int paragraph, int line, const std::string& text) {
  // Level 5 marks a word row. Word number, geometry and confidence are fixed, because only page,
  // block, paragraph and line numbers decide the grouping.
  return "5\t" + std::to_string(page) + "\t" + std::to_string(block) + "\t" + std::to_string(paragraph) + "\t" +
         std::to_string(line) + "\t1\t0\t0\t10\t10\t95.5\t" + text + "\n";
}

// Reduces paragraphs to their lines, so a case can give the expected grouping as nested lists.
std::vector<std::vector<std::string>> Lines(const std::vector<OcrParagraph>& paragraphs) {
  std::vector<std::vector<std::string>> result;
  for (const auto& p : paragraphs) result.push_back(p.lines);
  return result;
}

struct TsvCase {
  const char* name;
  std::string tsv;
  std::vector<std::vector<std::string>> expected;
};

TEST(TesseractTsv, GroupsWordsIntoParagraphsAndLines) {
  // Each expected paragraph is a list of lines, with words joined by one blank. A new page, block
  // or paragraph number starts a paragraph, and a new line number starts a line. Blank words are
  // trimmed away and leave no empty line. Rows of another level, short rows and rows that do not
  // parse are skipped, and a header alone or nothing gives no paragraph.
  const std::vector<TsvCase> cases = {
      {"empty output", "", {}},
      {"header only", kHeader, {}},
      {"one line", std::string(kHeader) + Word(1, 1, 1, 1, "The") + Word(1, 1, 1, 1, "fox"), {{"The fox"}}},
      {"two lines of one paragraph",
       std::string(kHeader) + Word(1, 1, 1, 1, "over") + Word(1, 1, 1, 1, "the") + Word(1, 1, 1, 2, "lazy"),
       {{"over the", "lazy"}}},
      {"a new block starts a paragraph",
       std::string(kHeader) + Word(1, 1, 1, 1, "one") + Word(1, 2, 1, 1, "two"),
       {{"one"}, {"two"}}},
      {"a new paragraph inside a block",
       std::string(kHeader) + Word(1, 1, 1, 1, "one") + Word(1, 1, 2, 1, "two"),
       {{"one"}, {"two"}}},
      {"line numbers restart in the next paragraph",
       std::string(kHeader) + Word(1, 1, 1, 1, "a") + Word(1, 1, 2, 1, "b") + Word(1, 1, 2, 2, "c"),
       {{"a"}, {"b", "c"}}},
      {"a new page starts a paragraph",
       std::string(kHeader) + Word(1, 1, 1, 1, "first") + Word(2, 1, 1, 1, "second"),
       {{"first"}, {"second"}}},
      {"blank words leave no empty line or paragraph",
       std::string(kHeader) + Word(1, 1, 1, 1, " ") + Word(1, 1, 1, 2, "kept") + Word(1, 2, 1, 1, "") +
           Word(1, 3, 1, 1, "  also  "),
       {{"kept"}, {"also"}}},
      {"rows of other levels are skipped",
       std::string(kHeader) + "1\t1\t0\t0\t0\t0\t0\t0\t100\t100\t-1\t\n" +
           "4\t1\t1\t1\t1\t0\t0\t0\t100\t10\t-1\t\n" + Word(1, 1, 1, 1, "word"),
       {{"word"}}},
      {"CR LF rows and Cyrillic words",
       "level\tpage_num\r\n5\t1\t1\t1\t1\t1\t0\t0\t1\t1\t96\tСъешь\r\n5\t1\t1\t1\t1\t2\t0\t0\t1\t1\t96\tещё\r\n",
       {{"Съешь ещё"}}},
      {"short or broken rows are skipped",
       std::string(kHeader) + "5\t1\t1\n" + "garbage\n" + Word(1, 1, 1, 1, "ok"),
       {{"ok"}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Lines(ParseTesseractTsv(c.tsv)), c.expected) << c.name;
  }
}

TEST(OcrPageHtml, HoldsParagraphsLinesAndPictureWithTextEscaped) {
  // The text holds every character HTML escapes (&, <, >, and both quotes), with two lines in the
  // first paragraph.
  const std::vector<OcrParagraph> paragraphs = {{{"Fish & <chips>", "\"quoted\" 'text'"}}, {{"Съешь ещё"}}};
  // The title comes from the first argument and is escaped too; the last argument becomes the
  // picture's src.
  const std::string html = BuildPageHtml("scan <1>.png", paragraphs, "vornel-ocr-0123abcd_1.png");

  EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
  EXPECT_NE(html.find("<title>scan &lt;1&gt;.png</title>"), std::string::npos);
  // Lines of one paragraph are joined by <br> and a newline; the single quote becomes &#39; and
  // the double &quot;.
  EXPECT_NE(html.find("<p>Fish &amp; &lt;chips&gt;<br>\n&quot;quoted&quot; &#39;text&#39;</p>"), std::string::npos)
      << html;
  EXPECT_NE(html.find("<p>Съешь ещё</p>"), std::string::npos);
  EXPECT_NE(html.find("<img src=\"vornel-ocr-0123abcd_1.png\""), std::string::npos);
  // The recognised text comes before the picture and nothing from it is markup.
  EXPECT_LT(html.find("Съешь"), html.find("<img"));
  // No raw "<chips>" anywhere, so nothing of the recognised text acts as markup.
  EXPECT_EQ(html.find("<chips>"), std::string::npos);
}

TEST(OcrPageHtml, ParagraphsAndLinesSurviveTheConversionToText) {
  // The pipeline turns the page into text with its own HTML-to-text; the
  // page's 8-bit text is UTF-8 here, as on a usual Linux system.
  const char* previous = std::getenv("VORNEL_ANSI_CODEPAGE");
  // Saved so the variable can be restored after the render, or unset if it had no value.
  const std::string saved = previous ? previous : "";
  setenv("VORNEL_ANSI_CODEPAGE", "UTF-8", 1);
  const std::vector<OcrParagraph> paragraphs = {{{"Fish & <chips>", "second line"}}, {{"Съешь ещё", "булок"}}};
  std::string text = RenderBodyText(BuildPageHtml("page.png", paragraphs, "vornel-ocr-0123abcd_1.png"));
  if (previous) {
    setenv("VORNEL_ANSI_CODEPAGE", saved.c_str(), 1);
  } else {
    unsetenv("VORNEL_ANSI_CODEPAGE");
  }
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  // A <br> gives one CRLF and a paragraph boundary a blank line; the escaped characters come back
  // as written.
  EXPECT_EQ(text, "Fish & <chips>\r\nsecond line\r\n\r\nСъешь ещё\r\nбулок");
}

TEST(OcrPageHtml, PageWithoutTextOrPictureIsStillAPage) {
  // With no paragraphs and an empty picture name there is still a body, but no paragraph and no
  // img element.
  const std::string html = BuildPageHtml("blank.png", {}, "");
  EXPECT_NE(html.find("<body>"), std::string::npos);
  EXPECT_EQ(html.find("<p>"), std::string::npos);
  EXPECT_EQ(html.find("<img"), std::string::npos);
}

TEST(ImageFormat, ToldByLeadingBytes) {
  struct Case {
    const char* name;
    std::string head;
    ImageFormat expected;
    const char* extension;
  };
  // Only the leading bytes decide. Text that starts with BM, a PNG signature cut to four bytes,
  // GIF and an empty head all give Unknown.
  const std::vector<Case> cases = {
      {"JPEG", std::string("\xFF\xD8\xFF\xE0\0\x10JFIF", 10), ImageFormat::Jpeg, ".jpg"},
      {"PNG", std::string("\x89PNG\r\n\x1A\n\0\0", 10), ImageFormat::Png, ".png"},
      {"TIFF little-endian", std::string("II*\0\x08\0\0\0", 8), ImageFormat::Tiff, ".tif"},
      {"TIFF big-endian", std::string("MM\0*\0\0\0\x08", 8), ImageFormat::Tiff, ".tif"},
      {"BMP", std::string("BM\x36\x10\x0E\0\0\0\0\0", 10), ImageFormat::Bmp, ".bmp"},
      {"text that starts with BM", "BMW service report", ImageFormat::Unknown, ""},
      {"PNG cut short", "\x89PNG", ImageFormat::Unknown, ""},
      {"plain text", "hello, world", ImageFormat::Unknown, ""},
      {"GIF is not a hot-folder format", "GIF89a\x01\0\x01\0", ImageFormat::Unknown, ""},
      {"empty file", "", ImageFormat::Unknown, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DetectImageFormat(c.head), c.expected) << c.name;
    // Unknown maps to an empty extension.
    EXPECT_EQ(PictureExtension(DetectImageFormat(c.head)), c.extension) << c.name;
  }
}

}  // namespace
}  // namespace vornel
