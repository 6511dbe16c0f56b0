// Every page of the corpus against the text headless Chromium rendered for it
// (recorded by tools/record-browser-text.sh into NAME.expected.txt). The
// doc-* pages come from Debian's documentation; in three of them one word was
// replaced by another of the same kind in the page and its recorded text alike,
// which changes neither the markup nor the layout.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "files/text_files.h"
#include "html/to_text.h"
#include "tests/html/scoped_code_page.h"
#include "tests/support/test_support.h"

namespace vornel::test {
namespace {

namespace fs = std::filesystem;

std::string CorpusDir() { return SourceDir() + "/tests/html/corpus"; }

std::vector<std::string> CorpusPages() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(CorpusDir()))
    if (entry.path().extension() == ".htm") names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) lines.push_back(line);
  if (!text.empty() && text.back() == '\n') lines.push_back("");
  return lines;
}

// Our line breaks are CR LF; the browser's are LF.
std::string WithLf(const std::string& text) {
  std::string result;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) result += text[i];
  return result;
}

bool AllBreaksCrLf(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
    if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) return false;
  }
  return true;
}

// The text of the page NAME against the browser's, line for line.
void ExpectTheBrowsersText(const std::string& name, const std::string& ours) {
  const std::string expectedPath = CorpusDir() + "/" + name + ".expected.txt";
  ASSERT_TRUE(Exists(expectedPath)) << "no recorded text for " << name << ": run tools/record-browser-text.sh";
  EXPECT_TRUE(AllBreaksCrLf(ours)) << "every line break must be CR LF";

  const auto expected = Lines(ReadFile(expectedPath));
  const auto actual = Lines(WithLf(ours));
  const std::size_t common = std::min(expected.size(), actual.size());
  for (std::size_t i = 0; i < common; ++i) {
    ASSERT_EQ(expected[i], actual[i]) << name << ": first difference in line " << i + 1;
  }
  ASSERT_EQ(expected.size(), actual.size())
      << name << ": line counts differ; first extra line: "
      << (expected.size() > actual.size() ? "browser: " + expected[common] : "ours: " + actual[common]);
}

class BrowserCorpus : public testing::TestWithParam<std::string> {};

TEST_P(BrowserCorpus, TextEqualsTheBrowsersLineForLine) {
  // The recorded text is UTF-8, so the ANSI code page here is too.
  ScopedAnsiCodePage utf8("UTF-8");
  const std::string name = GetParam();
  ExpectTheBrowsersText(name, RenderBodyText(LoadPageRetry(CorpusDir() + "/" + name + ".htm")));
}

// A long page's body is parsed in pieces; cut wherever a cut is allowed, the
// text is still the browser's.
TEST_P(BrowserCorpus, TextInTheSmallestPiecesEqualsTheBrowsers) {
  ScopedAnsiCodePage utf8("UTF-8");
  const std::string name = GetParam();
  ExpectTheBrowsersText(name, RenderBodyText(LoadPageRetry(CorpusDir() + "/" + name + ".htm"), 1));
}

std::string TestName(const testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  for (auto& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Pages, BrowserCorpus, testing::ValuesIn(CorpusPages()), TestName);

TEST(BrowserCorpusContent, HoldsEveryKindOfPage) {
  // The comparison is only as good as the corpus; a kind of page lost by
  // accident (or a corpus folder not found) must not pass silently.
  const auto pages = CorpusPages();
  for (const char* kind : {"ocr-", "hocr-", "doc-", "cp1251-", "utf8-", "tables-", "lists-", "pre-", "malformed-"}) {
    EXPECT_TRUE(std::any_of(pages.begin(), pages.end(), [&](const std::string& p) { return p.rfind(kind, 0) == 0; }))
        << "no page named " << kind << "*";
  }
}

}  // namespace
}  // namespace vornel::test
