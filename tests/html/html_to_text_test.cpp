// ShowAndConvertPage as the pipeline meets it: the front end's status line, cursor
// and page view, the character set of the page and the ANSI code page of the
// text.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "files/raised_error.h"
#include "files/text_files.h"
#include "html/body_pieces.h"
#include "html/charset.h"
#include "html/to_text.h"
#include "pipeline/headless_front_end.h"
#include "pipeline/html_to_text.h"
#include "platform/codepage.h"
#include "tests/html/scoped_code_page.h"
#include "tests/support/test_support.h"

namespace vornel::test {
namespace {

// The status expected while the page is shown: after the busy cursor and before the page view.
const std::string kLoad = "Загрузка... (Load)";
// The status expected last in every run, including one whose page view throws. Tests check it both
// as the last event and as CurrentRun().status.
const std::string kComplete = "Гуд (complete)";

// A front end that remembers the order of what it was asked to do.
class RecordingFrontEnd : public HeadlessFrontEnd {
 public:
  // Each override calls the base first, so the headless front end's own state (lastPage, busy,
  // CurrentRun) still changes, then records the event; the tests check both.
  void SetStatus(const std::string& text) override {
    HeadlessFrontEnd::SetStatus(text);
    events.push_back("status " + text);
  }
  // Records "busy" or "idle", so the order of the cursor against the two status texts can be
  // checked.
  void SetBusyCursor(bool busy) override {
    HeadlessFrontEnd::SetBusyCursor(busy);
    events.push_back(busy ? "busy" : "idle");
  }
  void ShowPage(const std::string& html) override {
    HeadlessFrontEnd::ShowPage(html);
    events.push_back("show");
    // Throws only after the base has taken the page and "show" is recorded, so the error test can
    // still see the idle cursor and the complete status that follow.
    if (failOnShow) throw RaisedError("the page view failed");
  }
  // Calls in order, as "status <text>", "busy", "idle" or "show".
  std::vector<std::string> events;
  // Set by a test to make ShowPage throw RaisedError.
  bool failOnShow = false;
};

TEST(HtmlToTextFrontEnd, ShowsLoadThenCompleteAroundTheConversion) {
  // Pages without a declared character set are read in the ANSI code page (see the
  // NoDeclarationReadAsAnsi cases), so it is fixed to UTF-8 for this test.
  ScopedAnsiCodePage utf8("UTF-8");
  RecordingFrontEnd frontEnd;
  // The line break after </html> does not reach the text, which ends at "Two".
  const std::string html = "<html><body><p>One</p><p>Two</p></body></html>\r\n";
  const std::string text = ShowAndConvertPage(frontEnd, html);
  EXPECT_EQ(text, "One\r\n\r\nTwo");
  // Busy first, then the load status, then the page view; the cursor goes idle before the complete
  // status, which comes last.
  EXPECT_EQ(frontEnd.events,
            (std::vector<std::string>{"busy", "status " + kLoad, "show", "idle", "status " + kComplete}));
  // The page view gets the page exactly as passed, trailing line break included.
  EXPECT_EQ(frontEnd.lastPage, html);
  EXPECT_FALSE(frontEnd.busy);
  EXPECT_EQ(frontEnd.CurrentRun().status, kComplete);
}

// An empty page gives an empty text, not an error, and the run still ends complete and idle.
TEST(HtmlToTextFrontEnd, EmptyPageGivesEmptyTextAndComplete) {
  RecordingFrontEnd frontEnd;
  EXPECT_EQ(ShowAndConvertPage(frontEnd, ""), "");
  EXPECT_EQ(frontEnd.CurrentRun().status, kComplete);
  EXPECT_FALSE(frontEnd.busy);
}

// The page view throws: the RaisedError reaches the caller, but only after the cursor is idle and
// the complete status is the last event.
TEST(HtmlToTextFrontEnd, ErrorStillEndsWithCompleteAndIsRaisedOn) {
  RecordingFrontEnd frontEnd;
  frontEnd.failOnShow = true;
  EXPECT_THROW(ShowAndConvertPage(frontEnd, "<p>x</p>"), RaisedError);
  EXPECT_EQ(frontEnd.CurrentRun().status, kComplete);
  EXPECT_FALSE(frontEnd.busy);
  EXPECT_EQ(frontEnd.events.back(), "status " + kComplete);
}

// The bytes of a text in UTF-16, without a byte-order mark.
std::string Utf16(const std::u16string& text, bool bigEndian) {
  // Each code unit becomes two bytes, high byte first when bigEndian is set. For example Ж
  // (U+0416) gives 0x16 then 0x04 in little-endian order.
  std::string bytes;
  for (const char16_t c : text) {
    const char low = static_cast<char>(c & 0xFF), high = static_cast<char>(c >> 8);
    bytes += bigEndian ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

// No byte of a page ends its text early, read as the pipeline reads it from
// its file: a NUL anywhere, bytes that the declared character set does not
// have, UTF-16 without a mark that does not start with ASCII.
TEST(HostilePageBytes, EveryPageGivesItsWholeText) {
  // Each case is written to a file and read back with LoadPageRetry, so NUL and other bytes go
  // through the file reader as well as the converter.
  ScopedAnsiCodePage utf8("UTF-8");
  using namespace std::string_literals;
  // Pages are built with the s suffix, so an embedded NUL stays in the std::string instead of
  // ending the literal. Bytes a charset lacks become U+FFFD, and NULs are dropped without
  // splitting words or lines.
  const struct {
    const char* what;
    std::string page;
    std::string text;
  } cases[] = {
      {"NUL between paragraphs", "<p>Первый</p>\0<p>Второй</p>"s, "Первый\r\n\r\nВторой"},
      {"NUL as the first byte", "\0<p>Первый</p><p>Второй</p>"s, "Первый\r\n\r\nВторой"},
      {"NUL inside a word", "<p>ab\0cd</p><p>end</p>"s, "abcd\r\n\r\nend"},
      {"NUL in preformatted text", "<pre>a\0b\nc</pre>end"s, "ab\r\nc\r\nend"},
      {"NULs in a title, a comment, an attribute and a script",
       "<title>t\0</title><!--\0--><p title='\0'>a</p><script>x\0</script><p>b</p>"s, "a\r\n\r\nb"},
      {"NUL in a table", "<table><tr><td>a\0</td><td>b</td></tr></table><p>end</p>"s, "a\tb\r\n\r\nend"},
      {"bytes that are not UTF-8 in a page declared UTF-8", "<meta charset=utf-8><p>a\xFF\xC0 b</p><p>end</p>",
       "a\uFFFD\uFFFD b\r\n\r\nend"},
      {"windows-1251 in a page declared UTF-8", "<meta charset=utf-8><p>\xC6\xE0\xF0</p><p>end</p>",
       "\uFFFD\uFFFD\uFFFD\r\n\r\nend"},
      {"UTF-8 in a page declared windows-1251", "<meta charset=windows-1251><p>Ж</p><p>end</p>",
       "Р–\r\n\r\nend"},
      {"UTF-16LE without a mark, a Cyrillic word first", Utf16(u"Жар и лес<p>конец</p>", false),
       "Жар и лес\r\n\r\nконец"},
      {"UTF-16BE without a mark, a Cyrillic word first", Utf16(u"Жар и лес<p>конец</p>", true),
       "Жар и лес\r\n\r\nконец"},
      {"UTF-16 with a NUL character", "\xFF\xFE" + Utf16(u"<p>a"s + u'\0' + u"b</p><p>end</p>", false),
       "ab\r\n\r\nend"},
  };
  // One folder for all cases; each case overwrites page.htm before it is read.
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(dir / "page.htm", c.page);
    // A fresh front end for each case, so no status or page carries over from the case before.
    HeadlessFrontEnd frontEnd;
    EXPECT_EQ(ShowAndConvertPage(frontEnd, LoadPageRetry(dir / "page.htm")), c.text);
  }
}

// A lone half of a surrogate pair in UTF-16 stands for one character: the
// text after it is read in step, not one byte off.
TEST(HostilePageBytes, Utf16WithALoneSurrogateKeepsTheRestInStep) {
  ScopedAnsiCodePage utf8("UTF-8");
  // Both byte orders, each with its own mark, so the order comes from the mark.
  for (const bool bigEndian : {false, true}) {
    const std::string mark = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    // 0xD800 is a high surrogate with no low surrogate after it; b follows it directly.
    const std::string page = mark + Utf16(std::u16string(u"<p>a") + char16_t{0xD800} + u"b</p><p>конец</p>", bigEndian);
    const std::string text = RenderBodyText(page);
    SCOPED_TRACE(text);
    // The lone unit may become one U+FFFD or nothing, so the text is checked only at its ends and
    // for a length no greater than "a", one U+FFFD and the rest. A decoder one byte off would not
    // end with "конец".
    EXPECT_TRUE(text.starts_with("a"));
    EXPECT_TRUE(text.ends_with("b\r\n\r\nконец"));
    EXPECT_LE(text.size(), std::string("a\uFFFDb\r\n\r\nконец").size());
  }
}

// One row of the AnsiText table. Its name becomes the test-name suffix through the lambda at
// instantiation, and ansiCodePage is set for the run.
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
  // The page is kept as UTF-8 here and converted into the charset under test, so the renderer sees
  // the bytes a real page in that charset would have.
  std::string bytes = ConvertCodePage(c.page, "UTF-8", c.pageCharset);
  // Only UTF-16LE gets a byte-order mark: a meta labelled utf-16 counts as UTF-8 (see
  // Utf16InMetaMeansUtf8), so the mark is the only way to declare it.
  if (c.pageCharset == "UTF-16LE") bytes = "\xFF\xFE" + bytes;
  EXPECT_EQ(RenderBodyText(bytes), c.expected);
}

// The http-equiv form of the declaration, shared by the windows-1251 cases.
const std::string kMeta1251 = "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">";

// Characters CP1251 lacks survive in a UTF-8 page, numeric references included. Pages with no
// declaration, or with an unknown label, are written in the ANSI code page, since that is how they
// are read.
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

// A UTF-8 byte-order mark ahead of a meta naming windows-1251: the mark decides, even with CP1251
// as the ANSI code page.
TEST(AnsiTextFile, ByteOrderMarkWinsOverMetaWhenReadAsThePipelineReadsIt) {
  ScopedAnsiCodePage cp1251("CP1251");
  TempDir dir;
  WriteFile(dir / "page.htm", "\xEF\xBB\xBF<meta charset=windows-1251><p>\xD0\x96\xD0\xB0\xD1\x80</p>\n");
  EXPECT_EQ(RenderBodyText(LoadPageRetry(dir / "page.htm")), "Жар");
}

// expected is the normalised name DeclaredHtmlCharset returns, or empty when no usable declaration
// is found.
struct CharsetCase {
  const char* name;
  std::string bytes;
  std::string expected;
};

class DeclaredCharset : public testing::TestWithParam<CharsetCase> {};

TEST_P(DeclaredCharset, FoundAsBrowsersFindIt) {
  EXPECT_EQ(DeclaredHtmlCharset(GetParam().bytes), GetParam().expected);
}

// 1107 bytes in all, pushing any meta after it past the first kilobyte of the page.
const std::string kKilobyteComment = "<!--" + std::string(1100, 'x') + "-->";

// The last kilobyte cases differ only in head versus body: a late meta still counts in the head
// but not in the body. A byte-order mark outranks a meta, and labels are mapped (iso-8859-1 to
// CP1252, utf-16 to UTF-8).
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
  // Far past the depth of 512 at which browsers stop nesting.
  const int levels = 20000;
  std::string blocks = "<html><body>";
  std::string spans = "<html><body>";
  std::string expectedBlocks;
  for (int i = 0; i < levels; ++i) {
    blocks += "<div>x";
    spans += "<span>y ";
    // Each level adds an unclosed div around an x, and each div breaks the line, so the expected
    // text is 20000 x's joined by CRLF.
    expectedBlocks += i == 0 ? "x" : "\r\nx";
  }
  EXPECT_EQ(RenderBodyText(blocks), expectedBlocks);
  const std::string spanText = RenderBodyText(spans);
  // Each "y " gives two characters and the final blank is dropped: 2 × 20000 − 1 = 39999
  // characters, all y or blank.
  EXPECT_EQ(spanText.size(), static_cast<std::size_t>(2 * levels - 1));
  EXPECT_EQ(spanText.find_first_not_of("y "), std::string::npos);
}

std::string Repeated(const std::string& part, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += part;
  return text;
}

// Runs of empty blocks, unclosed or closed, and tables of many row groups
// give the text of the blocks and rows around them: the line breaks of the
// empty ones merge into those of their neighbours.
TEST(DeepMarkup, EmptyBlocksAndManyRowGroupsGiveTheTextAroundThem) {
  ScopedAnsiCodePage utf8("UTF-8");
  const int count = 3000;
  // Each page gets <html><body> in front. The breaks of 3000 empty blocks merge rather than add
  // up: between two texts a run of divs gives one CRLF, and after a paragraph a blank line. An
  // empty tbody adds no line to a table.
  const struct {
    const char* what;
    std::string page;
    std::string text;
  } cases[] = {
      {"unclosed empty blocks", "<p>a</p>" + Repeated("<div>", count) + "b", "a\r\n\r\nb"},
      {"empty paragraphs", "a" + Repeated("<p>", count) + "<p>b", "a\r\n\r\nb"},
      {"empty blocks after a space", "<span>a </span>" + Repeated("<div></div>", count) + "b", "a\r\nb"},
      {"a space between empty blocks", Repeated("<div></div>", count) + "a <div></div> " +
                                           Repeated("<div></div>", count) + " b",
       "a\r\nb"},
      {"row groups of one row each", "<table>" + Repeated("<tbody><tr><td>x</td><td>y</td></tr></tbody>", 3) +
                                         "</table>",
       "x\ty\r\nx\ty\r\nx\ty"},
      {"many row groups", "<table>" + Repeated("<tbody><tr><td>x</td></tr></tbody><tbody></tbody>", count) +
                              "</table>end",
       Repeated("x\r\n", count - 1) + "x\r\nend"},
  };
  for (const auto& c : cases) EXPECT_EQ(RenderBodyText("<html><body>" + c.page), c.text) << c.what;
}

// A stop check ends a conversion soon after it says so, with no text; one
// that never says so changes nothing.
TEST(ConversionStop, EndsTheConversionWithoutTextAndIsAskedNoMore) {
  ScopedAnsiCodePage utf8("UTF-8");
  const int count = 20000;
  const struct {
    const char* what;
    std::string page;
    // pieceBytes is the piece size passed to RenderBodyText. With 4096, the 160012-byte page is
    // handled in many pieces.
    std::size_t pieceBytes;
  } cases[] = {
      {"deep markup", "<html><body>" + Repeated("<div>w", count), kBodyPieceBytes},
      {"wide markup", "<html><body>" + Repeated("<p>w</p>", count), kBodyPieceBytes},
      {"a page in pieces", "<html><body>" + Repeated("<p>w</p>", count), 4096},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int asked = 0;
    // This check never says stop. The run must give the same text as one without a check, and it
    // counts how often it is asked.
    const std::optional<std::string> whole = RenderBodyText(c.page, c.pieceBytes, [&asked] {
      ++asked;
      return false;
    });
    ASSERT_TRUE(whole);
    EXPECT_EQ(*whole, RenderBodyText(c.page, c.pieceBytes));
    // Asked during the walk and between the pieces, not only around it.
    EXPECT_GT(asked, 5);
    // Stops at the first three questions, halfway, and at the last question the full run asked.
    for (const int stopAt : {1, 2, 3, asked / 2, asked}) {
      int askedHere = 0;
      const std::optional<std::string> text = RenderBodyText(c.page, c.pieceBytes, [&] {
        // Returns true once askedHere reaches stopAt. The count must then equal stopAt exactly:
        // after a yes nothing asks again, and the result is an empty optional.
        return ++askedHere >= stopAt;
      });
      EXPECT_FALSE(text) << "stopped at " << stopAt;
      EXPECT_EQ(askedHere, stopAt);
    }
  }
}

}  // namespace
}  // namespace vornel::test
