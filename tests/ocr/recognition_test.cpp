// Scanned pages of known text through the whole program: the headless runner,
// the batch file, the Tesseract adapter, the system opener, the relay, the
// HTML-to-text conversion and the text file beside the image. Also the
// adapter on its own: the hand-over and the images it must refuse.

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/shell.h"
#include "tests/ocr/ocr_fixture.h"

namespace vornel::test {
namespace {

const std::string kEnglishPage =
    "The quick brown fox jumps over the lazy dog.\n"
    "Scanned pages arrive in the hot folder one by one,\n"
    "and each of them is recognised into a plain text file\n"
    "that is written beside the image under the same name.\n"
    "Invoice 2041 was paid on 14 March for 385 pounds.";

const std::string kRussianPage =
    "Съешь же ещё этих мягких французских булок, да выпей чаю.\n"
    "Сканированные страницы попадают в горячую папку\n"
    "одна за другой, и каждая из них распознаётся\n"
    "в обычный текстовый файл рядом с изображением.\n"
    "Счёт 2041 оплачен 14 марта на сумму 385 рублей.";

bool HasCyrillic(const std::string& utf8) {
  // Every Cyrillic letter of the basic block starts with 0xD0 or 0xD1.
  return utf8.find('\xD0') != std::string::npos || utf8.find('\xD1') != std::string::npos;
}

// The settings file the window would write: eleven KEY=VALUE lines, CR LF.
std::string OpsFile(const std::string& hotFolder, const std::string& engineCommand, int maxWait) {
  const std::vector<std::string> lines = {
      "EditDirImg.Text=" + hotFolder,     "EditCmdFR.Text=" + engineCommand,
      "EditPathSaveHtml.Text=",           "CheckBoxDelImg.Checked=0",
      "CBoxSaveHtml.Checked=0",           "CkBoxDivDir.Checked=0",
      "CBoxTestDirPage.Checked=0",        "SpinEditMaxWait.Value=" + std::to_string(maxWait),
      "EditDomain.Text=",                 "EditUserName.Text=",
      "EditPassword.Text="};
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

using OcrRecognition = OcrProgramFixture;

TEST_F(OcrRecognition, ScannedPagesBecomeTextFilesThroughTheWholeProgram) {
  struct Page {
    std::string fileName;  // distinct names: the text file drops the extension
    const std::string* text;
  };
  const std::vector<Page> pages = {
      {"english png.png", &kEnglishPage}, {"english tif.tif", &kEnglishPage},
      {"english jpg.jpg", &kEnglishPage}, {"english bmp.bmp", &kEnglishPage},
      {"страница png.png", &kRussianPage}, {"страница tif.tif", &kRussianPage},
      {"страница jpg.jpg", &kRussianPage}, {"страница bmp.bmp", &kRussianPage},
  };
  for (const auto& page : pages) RenderPage(*page.text, hot + "/" + page.fileName);

  // The design default of the engine command: the adapter's quoted path.
  WriteFile(programs + "ops.txt", OpsFile(hot, *QuoteArgument(engine()) + " %ImgF%", 60));
  const CommandResult run = Run({programs + "vornel-watch", "--once"}, {}, 600000);
  ASSERT_EQ(run.exitCode, 0) << run.output << run.errors;

  std::size_t allExpected = 0;
  std::size_t allMatched = 0;
  for (const auto& page : pages) {
    const std::string base = page.fileName.substr(0, page.fileName.rfind('.'));
    const std::string textPath = hot + "/" + base + ".txt";
    ASSERT_TRUE(Exists(textPath)) << "no text for " << page.fileName << "\n" << run.output;
    const std::string text = ReadFile(textPath);

    const auto expected = WordsOf(*page.text);
    const auto matched = MatchedWords(expected, WordsOf(text));
    allExpected += expected.size();
    allMatched += matched;
    const double accuracy = 100.0 * static_cast<double>(matched) / static_cast<double>(expected.size());
    std::printf("word accuracy %5.1f%% (%zu of %zu words) %s\n", accuracy, matched, expected.size(),
                page.fileName.c_str());
    EXPECT_GE(accuracy, 95.0) << page.fileName << " gave:\n" << text;
    // Every rendered line stays a line of its own through the page and its
    // conversion to text.
    EXPECT_EQ(NonEmptyLines(text).size(), NonEmptyLines(*page.text).size()) << page.fileName << " gave:\n" << text;
  }
  const double overall = 100.0 * static_cast<double>(allMatched) / static_cast<double>(allExpected);
  std::printf("word accuracy %5.1f%% (%zu of %zu words) overall\n", overall, allMatched, allExpected);
  EXPECT_GE(overall, 95.0);

  // The clean-up after each page found the page's picture by the page's
  // name: the temporary folder is empty again.
  EXPECT_EQ(TempFiles(), std::vector<std::string>{});
}

TEST_F(OcrRecognition, AdapterWritesPageAndPictureAndHandsThePageToTheRelay) {
  const std::string image = hot + "/page.png";
  RenderPage(kEnglishPage, image);

  const CommandResult run = Run({engine(), image});
  ASSERT_EQ(run.exitCode, 0) << run.errors;

  // The relay wrote the page's path; page and picture share the page's base.
  const std::string flag = ReadFile(flagFile());
  ASSERT_GE(flag.size(), 2u);
  ASSERT_EQ(flag.substr(flag.size() - 2), "\r\n");
  const std::string pagePath = flag.substr(0, flag.size() - 2);
  ASSERT_EQ(pagePath.rfind(tmp + "/", 0), 0u) << pagePath;
  ASSERT_EQ(pagePath.substr(pagePath.size() - 4), ".htm");
  const std::string pageName = pagePath.substr(tmp.size() + 1);
  const std::string base = pageName.substr(0, pageName.size() - 4);
  EXPECT_EQ(TempFiles(), (std::vector<std::string>{pageName, base + "_1.png"}));

  const std::string html = ReadFile(pagePath);
  EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
  EXPECT_NE(html.find("<img src=\"" + base + "_1.png\""), std::string::npos);
  EXPECT_NE(html.find("<br>"), std::string::npos) << html;
  EXPECT_NE(html.find("quick brown fox"), std::string::npos) << html;
  EXPECT_EQ(ReadFile(tmp + "/" + base + "_1.png"), ReadFile(image));
}

TEST_F(OcrRecognition, PageReachesTheRelayWithoutAssociationAndThroughTheOpenerWithOpen) {
  const std::string image = hot + "/page.png";
  RenderPage(kEnglishPage, image);
  // With the association of the fixture in force, --open goes through the
  // system's opener (xdg-open and the user's mailcap without a display).
  CommandResult run = Run({engine(), "--open", "--lang", "eng", image});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_NE(ReadFile(flagFile()).find(".htm\r\n"), std::string::npos);

  // Without any association the default route still reaches the relay; the
  // opener has nothing to open the page with.
  std::remove(flagFile().c_str());
  for (const auto& name : TempFiles()) std::filesystem::remove(tmp + "/" + name);
  std::filesystem::remove(root / "home/.mailcap");
  std::filesystem::remove_all(root / "config");
  std::filesystem::remove_all(root / "data");
  run = Run({engine(), "--lang", "eng", image});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const std::string flag = ReadFile(flagFile());
  ASSERT_GE(flag.size(), 2u);
  EXPECT_NE(ReadFile(flag.substr(0, flag.size() - 2)).find("quick brown fox"), std::string::npos);

  std::remove(flagFile().c_str());
  for (const auto& name : TempFiles()) std::filesystem::remove(tmp + "/" + name);
  run = Run({engine(), "--open", "--lang", "eng", image});
  EXPECT_NE(run.exitCode, 0);
  EXPECT_FALSE(Exists(flagFile()));
  EXPECT_EQ(TempFiles(), std::vector<std::string>{}) << "a page that was not handed over stays behind";
}

// The engine run under another account (here "nobody", as the batch file
// run under a configured account is): the page reaches the running copy
// through a program folder that account may write into, and otherwise goes
// to the system's opener with a message saying why.
TEST_F(OcrRecognition, UnderAnotherAccountThePageGoesToTheRelayOrTheOpenerWithAReason) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the engine as another account";
  namespace fs = std::filesystem;
  const std::string image = hot + "/page.png";
  RenderPage(kEnglishPage, image);
  fs::permissions(root.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(hot, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(image, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
  fs::permissions(tmp, fs::perms::all | fs::perms::sticky_bit);
  const std::vector<std::string> asNobody = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
  auto runAsNobody = [&] {
    std::vector<std::string> argv = asNobody;
    argv.insert(argv.end(), {engine(), "--lang", "eng", image});
    return Run(argv, {"HOME=" + tmp});
  };

  // The program folder belongs to the running copy's account alone.
  CommandResult run = runAsNobody();
  EXPECT_NE(run.errors.find("may not write into the working folder"), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("opening the page through the system instead"), std::string::npos) << run.errors;
  EXPECT_FALSE(Exists(flagFile()));

  // A program folder shared with that account: the relay tells the running copy.
  fs::permissions(programs, fs::perms::all);
  run = runAsNobody();
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const std::string flag = ReadFile(flagFile());
  ASSERT_GE(flag.size(), 2u);
  EXPECT_NE(ReadFile(flag.substr(0, flag.size() - 2)).find("quick brown fox"), std::string::npos);
}

TEST_F(OcrRecognition, LanguagesComeFromTheOptionThenTheEnvironment) {
  const std::string image = hot + "/russian.png";
  RenderPage(kRussianPage, image);
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> env;
    bool cyrillic;
  };
  const std::vector<Case> cases = {
      {"default reads Russian", {}, {}, true},
      {"option English only", {"--lang", "eng"}, {}, false},
      {"option with equals sign", {"--lang=rus"}, {}, true},
      {"environment English only", {}, {"VORNEL_OCR_LANG=eng"}, false},
      {"option wins over environment", {"--lang", "rus"}, {"VORNEL_OCR_LANG=eng"}, true},
  };
  for (const auto& c : cases) {
    std::remove(flagFile().c_str());
    std::vector<std::string> argv = {engine()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    argv.push_back(image);
    const CommandResult run = Run(argv, c.env);
    ASSERT_EQ(run.exitCode, 0) << c.name << ": " << run.errors;
    std::string flag = ReadFile(flagFile());
    ASSERT_GE(flag.size(), 2u) << c.name;
    const std::string html = ReadFile(flag.substr(0, flag.size() - 2));
    EXPECT_EQ(HasCyrillic(html), c.cyrillic) << c.name << ":\n" << html;
  }
}

TEST_F(OcrRecognition, ImagesThatCannotBeReadFailWithAMessageAndOpenNothing) {
  const std::string good = hot + "/good.png";
  RenderPage(kEnglishPage, good);
  const std::string png = ReadFile(good);
  WriteFile(hot + "/text.png", "This is not a picture at all.\n");
  // Tesseract reads a file that is no image as a list of images to recognise:
  // a text file dropped into the hot folder must not pull in other files.
  WriteFile(hot + "/list.png", good + "\n");
  WriteFile(hot + "/empty.jpg", "");
  WriteFile(hot + "/cut.png", png.substr(0, png.size() / 3));
  WriteFile(hot + "/header only.bmp", std::string("BM\x36\x10\x0E\0\0\0\0\0", 10) + "garbage");
  for (const char* extension : {".jpg", ".tif", ".bmp"}) {
    RenderPage(kEnglishPage, hot + "/whole" + extension);
    const std::string whole = ReadFile(hot + "/whole" + extension);
    WriteFile(hot + "/cut" + extension, whole.substr(0, whole.size() / 2));
  }
  std::filesystem::create_directories(hot + "/folder.tif");

  struct Case {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    std::string inMessage;
  };
  const std::vector<Case> cases = {
      {"missing file", {hot + "/missing.png"}, 1, "missing.png"},
      {"text named as a picture", {hot + "/text.png"}, 1, "text.png"},
      {"list of other pictures named as a picture", {hot + "/list.png"}, 1, "list.png"},
      {"empty file", {hot + "/empty.jpg"}, 1, "empty.jpg"},
      {"PNG cut short", {hot + "/cut.png"}, 1, "cut.png"},
      {"JPEG cut short", {hot + "/cut.jpg"}, 1, "cut.jpg"},
      {"TIFF cut short", {hot + "/cut.tif"}, 1, "cut.tif"},
      {"BMP cut short", {hot + "/cut.bmp"}, 1, "cut.bmp"},
      {"broken picture behind a valid signature", {hot + "/header only.bmp"}, 1, "header only.bmp"},
      {"a folder", {hot + "/folder.tif"}, 1, "folder.tif"},
      {"unknown language", {"--lang", "xx_none", good}, 1, "tesseract"},
      {"no image", {}, 2, "Usage"},
      {"two images", {good, good}, 2, "Usage"},
      {"unknown option", {"--speed", good}, 2, "--speed"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv = {engine()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const CommandResult run = Run(argv);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.name;
    EXPECT_NE(run.errors.find(c.inMessage), std::string::npos) << c.name << ": " << run.errors;
    if (c.exitCode == 1) {
      EXPECT_EQ(NonEmptyLines(run.errors).size(), 1u) << c.name << ": one line expected:\n" << run.errors;
    }
    EXPECT_FALSE(Exists(flagFile())) << c.name << ": a page was handed over";
    EXPECT_EQ(TempFiles(), std::vector<std::string>{}) << c.name << ": a page was left behind";
  }
}

}  // namespace
}  // namespace vornel::test
