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
  const struct {
    const char* name;
    std::string fineReaderEngine;
    bool ours;
    std::string noteHolds;
  } cases[] = {
      {"installed", installed, false, "FineReader, " + installed + " (установлен)"},
      {"not installed", missing, true, "(FineReader не установлен: нет " + missing + ")"},
      // A Windows path names no file on Linux, and no reason is given there.
      {"no such place on this system", "FR8 8.0\\FineOCR.exe", true, "Программа распознавания: своя, "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DefaultEngine engine = ChooseDefaultEngine(c.fineReaderEngine);
    EXPECT_EQ(engine.ours, c.ours);
    EXPECT_NE(engine.note.find(c.noteHolds), std::string::npos) << engine.note;
    if (c.ours) {
      // The engine beside the program, quoted, the image in its place.
      const std::string quote = kPathSeparator == '\\' ? "\"" : "'";
      EXPECT_EQ(engine.commandLine, quote + ownEngine + quote + " %ImgF%");
      EXPECT_NE(engine.note.find(engine.commandLine), std::string::npos) << engine.note;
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
