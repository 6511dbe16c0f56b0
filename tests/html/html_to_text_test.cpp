// ShowAndConvertPage as the pipeline meets it: the front end's status line, cursor
// and page view, the character set of the page and the ANSI code page of the
// text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/raised_error.h"
#include "files/text_files.h"
#include "html/charset.h"
#include "html/to_text.h"
#include "pipeline/headless_front_end.h"
#include "pipeline/html_to_text.h"
#include "platform/codepage.h"
#include "tests/html/scoped_code_page.h"
#include "tests/support/test_support.h"

namespace vornel::test {
namespace {

const std::string kLoad = "Загрузка... (Load)";
const std::string kComplete = "Гуд (complete)";

// A front end that remembers the order of what it was asked to do.
class RecordingFrontEnd : public HeadlessFrontEnd {
 public:
  void SetStatus(const std::string& text) override {
    HeadlessFrontEnd::SetStatus(text);
    events.push_back("status " + text);
  }
  void SetBusyCursor(bool busy) override {
    HeadlessFrontEnd::SetBusyCursor(busy);
    events.push_back(busy ? "busy" : "idle");
  }
  void ShowPage(const std::string& html) override {
    HeadlessFrontEnd::ShowPage(html);
    events.push_back("show");
    if (failOnShow) throw RaisedError("the page view failed");
  }
  std::vector<std::string> events;
  bool failOnShow = false;
};

TEST(HtmlToTextFrontEnd, ShowsLoadThenCompleteAroundTheConversion) {
  ScopedAnsiCodePage utf8("UTF-8");
  RecordingFrontEnd frontEnd;
  const std::string html = "<html><body><p>One</p><p>Two</p></body></html>\r\n";
  const std::string text = ShowAndConvertPage(frontEnd, html);
  EXPECT_EQ(text, "One\r\n\r\nTwo");
  EXPECT_EQ(frontEnd.events,
            (std::vector<std::string>{"busy", "status " + kLoad, "show", "idle", "status " + kComplete}));
  EXPECT_EQ(frontEnd.lastPage, html);
  EXPECT_FALSE(frontEnd.busy);
  EXPECT_EQ(frontEnd.CurrentRun().status, kComplete);
}

TEST(HtmlToTextFrontEnd, EmptyPageGivesEmptyTextAndComplete) {
  RecordingFrontEnd frontEnd;
  EXPECT_EQ(ShowAndConvertPage(frontEnd, ""), "");
  EXPECT_EQ(frontEnd.CurrentRun().status, kComplete);
  EXPECT_FALSE(frontEnd.busy);
}

TEST(HtmlToTextFrontEnd, ErrorStillEndsWithCompleteAndIsRaisedOn) {
  RecordingFrontEnd frontEnd;
  frontEnd.failOnShow = true;
  EXPECT_THROW(ShowAndConvertPage(frontEnd, "<p>x</p>"), RaisedError);
  EXPECT_EQ(frontEnd.CurrentRun().status, kComplete);
  EXPECT_FALSE(frontEnd.busy);
  EXPECT_EQ(frontEnd.events.back(), "status " + kComplete);
}

struct CodePageCase {
  const char* name;
  std::string ansiCodePage;
  std::string page;      // UTF-8 here; written in pageCharset
  std::string pageCharset;
  std::string expected;  // the text, whatever the ANSI code page
};

class AnsiText : public testing::TestWithParam<CodePageCase> {};

TEST_P(AnsiText, PageCharsetInUtf8Out) {
  const auto& c = GetParam();
  ScopedAnsiCodePage ansi(c.ansiCodePage);
  std::string bytes = ConvertCodePage(c.page, "UTF-8", c.pageCharset);
  if (c.pageCharset == "UTF-16LE") bytes = "\xFF\xFE" + bytes;
  EXPECT_EQ(RenderBodyText(bytes), c.expected);
}

const std::string kMeta1251 = "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">";

INSTANTIATE_TEST_SUITE_P(
    Cases, AnsiText,
    testing::Values(
        CodePageCase{"Cp1251PageCp1251Ansi", "CP1251", kMeta1251 + "<p>Привет</p><p>мир</p>", "CP1251",
                     "Привет\r\n\r\nмир"},
        CodePageCase{"Cp1251PageUtf8Ansi", "UTF-8", kMeta1251 + "<p>Ёж</p>", "CP1251", "Ёж"},
        CodePageCase{"Koi8PageCp1251Ansi", "CP1251", "<meta charset=koi8-r><p>Щука</p>", "KOI8-R", "Щука"},
        CodePageCase{"Utf8PageBeyondCp1251KeepsEveryCharacter", "CP1251",
                     "<meta charset=utf-8><p>Знак 中 и 😀 и &#x4E2D;</p>", "UTF-8", "Знак 中 и 😀 и 中"},
        CodePageCase{"NoDeclarationReadAsAnsiCp1251", "CP1251", "<p>Без объявления</p>", "CP1251",
                     "Без объявления"},
        CodePageCase{"NoDeclarationReadAsAnsiUtf8", "UTF-8", "<p>Без объявления</p>", "UTF-8", "Без объявления"},
        CodePageCase{"UnknownLabelReadAsAnsi", "CP1251", "<meta charset=x-no-such-charset><p>Текст</p>", "CP1251",
                     "Текст"},
        CodePageCase{"Utf16ByteOrderMark", "CP1251", "<p>Да</p><p>Нет</p>", "UTF-16LE", "Да\r\n\r\nНет"},
        CodePageCase{"EntitiesBeyondThePageCharset", "CP1251", kMeta1251 + "<p>&laquo;&#1071;&raquo; &amp; &euro;</p>",
                     "CP1251", "«Я» & €"}),
    [](const testing::TestParamInfo<CodePageCase>& info) { return std::string(info.param.name); });

TEST(AnsiTextFile, ByteOrderMarkWinsOverMetaWhenReadAsThePipelineReadsIt) {
  ScopedAnsiCodePage cp1251("CP1251");
  TempDir dir;
  WriteFile(dir / "page.htm", "\xEF\xBB\xBF<meta charset=windows-1251><p>\xD0\x96\xD0\xB0\xD1\x80</p>\n");
  EXPECT_EQ(RenderBodyText(LoadPageRetry(dir / "page.htm")), "Жар");
}

struct CharsetCase {
  const char* name;
  std::string bytes;
  std::string expected;
};

class DeclaredCharset : public testing::TestWithParam<CharsetCase> {};

TEST_P(DeclaredCharset, FoundAsBrowsersFindIt) {
  EXPECT_EQ(DeclaredHtmlCharset(GetParam().bytes), GetParam().expected);
}

const std::string kKilobyteComment = "<!--" + std::string(1100, 'x') + "-->";

INSTANTIATE_TEST_SUITE_P(
    Cases, DeclaredCharset,
    testing::Values(
        CharsetCase{"MetaCharset", "<meta charset=\"windows-1251\">", "CP1251"},
        CharsetCase{"MetaCharsetUnquotedUpperCase", "<META CHARSET=KOI8-R>", "KOI8-R"},
        CharsetCase{"HttpEquivContent", "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=cp1251\">",
                    "CP1251"},
        CharsetCase{"ContentBeforeHttpEquiv", "<meta content='text/html;charset=utf-8' http-equiv=content-type>",
                    "UTF-8"},
        CharsetCase{"ContentWithoutHttpEquivIgnored", "<meta content=\"text/html; charset=cp1251\">", ""},
        CharsetCase{"InsideCommentIgnored", "<!-- <meta charset=cp1251> --><p>", ""},
        CharsetCase{"Latin1IsWindows1252", "<meta charset=iso-8859-1>", "CP1252"},
        CharsetCase{"Utf16InMetaMeansUtf8", "<meta charset=utf-16>", "UTF-8"},
        CharsetCase{"UnknownLabel", "<meta charset=klingon>", ""},
        CharsetCase{"ByteOrderMarkFirst", "\xEF\xBB\xBF<meta charset=cp1251>", "UTF-8"},
        CharsetCase{"Utf16LeByteOrderMark", std::string("\xFF\xFE<\0", 4), "UTF-16LE"},
        CharsetCase{"PastTheFirstKilobyteInTheHead", "<html><head>" + kKilobyteComment + "<meta charset=cp1251>",
                    "CP1251"},
        CharsetCase{"PastTheFirstKilobyteInTheBody",
                    "<html><body><p>" + kKilobyteComment + "<meta charset=cp1251>", ""},
        CharsetCase{"NoDeclaration", "<html><body>text</body></html>", ""}),
    [](const testing::TestParamInfo<CharsetCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vornel::test

namespace vornel::test {
namespace {

// A broken export can nest thousands of unclosed elements; the conversion
// must neither crash on its stack nor lose text. (Browsers attach elements
// past depth 512 beside each other; the corpus page malformed-deep-nesting
// compares that with Chromium.)
TEST(DeepMarkup, ThousandsOfLevelsAreWalkedWithoutExhaustingTheStack) {
  ScopedAnsiCodePage utf8("UTF-8");
  const int levels = 20000;
  std::string blocks = "<html><body>";
  std::string spans = "<html><body>";
  std::string expectedBlocks;
  for (int i = 0; i < levels; ++i) {
    blocks += "<div>x";
    spans += "<span>y ";
    expectedBlocks += i == 0 ? "x" : "\r\nx";
  }
  EXPECT_EQ(RenderBodyText(blocks), expectedBlocks);
  const std::string spanText = RenderBodyText(spans);
  EXPECT_EQ(spanText.size(), static_cast<std::size_t>(2 * levels - 1));
  EXPECT_EQ(spanText.find_first_not_of("y "), std::string::npos);
}

}  // namespace
}  // namespace vornel::test
