// The engine a first start offers: FineReader's where it is installed at its
// own place, else the program's own, and the log line that says which and
// why; the own engine's command is what gets one engine per core.

#include "settings/default_engine.h"

#include <gtest/gtest.h>

#include "platform/fs.h"
#include "settings/engine_slots.h"
#include "settings/settings.h"
#include "tests/support/test_support.h"

namespace vornel {
namespace {

Settings WithEngine(const std::string& commandLine) {
  Settings settings;
  settings.engineCommand = commandLine;
  return settings;
}

TEST(DefaultEngine, FineReaderWhereItIsInstalledElseTheOwnEngine) {
  test::TempDir dir;
  const std::string installed = dir / "FineOCR.exe";
  test::WriteFile(installed, "MZ");
  const std::string missing = dir / "missing" + kPathSeparator + "FineOCR.exe";
  const std::string ownEngine = ProgramFolder() + (kPathSeparator == '\\' ? "vornel-ocr-engine.exe" : "vornel-ocr-engine");
  const std::string quote = kPathSeparator == '\\' ? "\"" : "'";
  const std::string ownCommand = quote + ownEngine + quote + " %ImgF%";
  const struct {
    const char* name;
    std::string fineReaderEngine;
    bool ours;
    std::string note;
  } cases[] = {
      {"installed", installed, false,
       "Программа распознавания: FineReader, он установлен (есть " + installed +
           "); команда \"C:\\FR8 8.0\\FineOCR.exe\" %ImgF%  /send WebBrowser"},
      {"not installed", missing, true,
       "Программа распознавания: своя (FineReader не установлен: нет " + missing + "); команда " + ownCommand},
      // A path that is no place on this system, as a Windows path on Linux.
      {"no such place on this system", "FR8 8.0\\FineOCR.exe", true,
       "Программа распознавания: своя (FineReader работает только в Windows); команда " + ownCommand},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DefaultEngine engine = ChooseDefaultEngine(c.fineReaderEngine);
    EXPECT_EQ(engine.ours, c.ours);
    EXPECT_EQ(engine.note, c.note);
    if (c.ours) {
      // The engine beside the program, quoted, the image in its place.
      EXPECT_EQ(engine.commandLine, ownCommand);
      EXPECT_TRUE(IsOwnEngineCommand(engine.commandLine));
      EXPECT_GE(EngineSlotCount(WithEngine(engine.commandLine)), 1);
    } else {
      EXPECT_EQ(engine.commandLine, "\"C:\\FR8 8.0\\FineOCR.exe\" %ImgF%  /send WebBrowser");
      EXPECT_FALSE(IsOwnEngineCommand(engine.commandLine));
      EXPECT_EQ(EngineSlotCount(WithEngine(engine.commandLine)), 1);
    }
  }
}

// Where FineReader is not installed (never on Linux; not in the test's Wine
// prefix), a first start takes the program's own engine.
TEST(DefaultEngine, WithoutFineReaderTheSettingsStartWithTheOwnEngine) {
  ASSERT_FALSE(FileExists(kFineReaderEngine));
  EXPECT_TRUE(IsOwnEngineCommand(Settings{}.engineCommand)) << Settings{}.engineCommand;
  EXPECT_NE(Settings{}.engineCommand.find("vornel-ocr-engine"), std::string::npos);
}

}  // namespace
}  // namespace vornel
