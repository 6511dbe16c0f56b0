// Rendered English and Russian scans through the whole Windows program with
// the program's own engine, as a user runs it: vornel-watch.exe, the engine
// with its language data beside it, the relay, the text beside each image.
// The pages are rendered before the tests (tests/ocr/render_pages.sh) in
// every format and variant a scanner writes, among them those that only the
// system's codecs decode (16-bit TIFF, BMP with bit-field masks).

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "settings/settings_store.h"
#include "tests/ocr/accuracy.h"
#include "tests/support/test_support.h"

namespace vornel::test {
namespace {

namespace fs = std::filesystem;

TEST(OwnEngineOnWindows, RenderedPagesOfEveryFormatGiveTheirText) {
  TempDir root;
  const std::string program =
      InstallPrograms(root / "program", {"Vornel.exe", "vornel-watch.exe", "vornel-ocr-engine.exe"});
  fs::copy(fs::path(BuildBinDir() + "\\tessdata"), fs::path(program + "tessdata"));
  const std::string hot = root / "hot";
  fs::create_directories(hot);
  const std::string rendered = BuildBinDir() + "\\..\\ocr-pages\\";
  const std::string texts = SourceDir() + "\\tests\\ocr\\pages\\";

  std::vector<std::string> images;
  for (const auto& entry : fs::directory_iterator(fs::path(rendered))) {
    const std::string name = entry.path().filename().string();
    fs::copy_file(entry.path(), fs::path(hot) / name);
    images.push_back(name);
  }
  ASSERT_EQ(images.size(), 16u) << "pages rendered in " << rendered;

  Settings settings;
  settings.hotFolder = hot;
  settings.engineCommand = "\"" + program + "vornel-ocr-engine.exe\" %ImgF%";
  settings.limitSeconds = 300;
  std::string error;
  ASSERT_TRUE(SettingsStore().Save(settings, program, error)) << error;
  std::string output;
  ASSERT_EQ(RunProgram({program + "vornel-watch.exe", "--once"}, {}, program, &output, 1200), 0) << output;
  EXPECT_EQ(output.find("Ошибка"), std::string::npos) << output;

  for (const std::string& image : images) {
    SCOPED_TRACE(image);
    const std::string language = image.substr(0, image.find('-'));
    const std::string expected = ReadFile(texts + language + ".txt");
    const std::string textPath = hot + "\\" + image.substr(0, image.rfind('.')) + ".txt";
    ASSERT_TRUE(Exists(textPath)) << output;
    // The text file is in the ANSI code page, as Windows programs read it.
    const std::string text = AnsiToUtf8(ReadFile(textPath));
    const double accuracy = CharacterAccuracy(expected, text);
    std::printf("character accuracy %5.1f%% %s\n", accuracy, image.c_str());
    EXPECT_GE(accuracy, 95.0) << text;
  }
}

}  // namespace
}  // namespace vornel::test
