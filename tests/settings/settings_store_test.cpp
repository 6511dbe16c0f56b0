/*
 * Exercises how the settings file "ops.txt" is loaded and saved, and how the caption prefix is
 * read from "NameForm.txt". Most cases write a file with WriteFile and build a front end with
 * Load(), or fill a StoredFrontEnd and call LoadSettingsInto. They then check CurrentSettings(),
 * the run's log and its caption. Many then Save, and read the file back or load it again, so data
 * goes from file to settings and back to file. Every save checked here yields twelve CRLF lines in
 * a fixed key order, and none holds the clear password. Locked, damaged or misplaced files must
 * leave the defaults, one log line, and the original file untouched or copied aside.
 */
#include "settings/settings_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "files/text_files.h"
#include "platform/paths.h"
#include "platform/locked_file.h"
#include "settings/default_engine.h"
#include "settings/engine_slots.h"
#include "settings/password_protection.h"
#include "tests/settings/settings_store_fixture.h"
#include "tests/support/test_support.h"

namespace vornel::settings_test {
namespace {

using test::NamesIn;

// With no ops.txt, the hot folder falls back to the program folder and the engine to
// DefaultEngineCommandLine(), and the run names that engine once. The first save then writes every
// key, including empty text and zero check boxes, with 120 as the limit and 1 as the settle time.
TEST_F(SettingsStore, FirstStartShowsTheProgramFolderAndSavesTheDefaultLines) {
  auto frontEnd = Load();
  ControlSettings expected;
  expected.hotFolder = program;
  expected.engineCommand = DefaultEngineCommandLine();
  EXPECT_EQ(Take(frontEnd->CurrentSettings()), expected);
  // The one line says which engine is taken and why.
  EXPECT_EQ(frontEnd->CurrentRun().log, std::vector<std::string>{test::OwnEngineFirstStartLine(ProgramFolder())});
  // The caption is the design one alone, as when no NameForm.txt is found.
  EXPECT_EQ(frontEnd->CurrentRun().caption, kDesignCaption);

  std::string error;
  ASSERT_TRUE(Save(*frontEnd, error)) << error;
  EXPECT_EQ(ReadFile(ops),
            "EditDirImg.Text=" + program + "\r\n"
            "EditCmdFR.Text=" + DefaultEngineCommandLine() + "\r\n"
            "EditPathSaveHtml.Text=\r\n"
            "CheckBoxDelImg.Checked=0\r\n"
            "CBoxSaveHtml.Checked=0\r\n"
            "CkBoxDivDir.Checked=0\r\n"
            "CBoxTestDirPage.Checked=0\r\n"
            "SpinEditMaxWait.Value=120\r\n"
            "EditDomain.Text=\r\n"
            "EditUserName.Text=\r\n"
            "EditPassword.Text=\r\n"
            "ImageSettleSeconds=1\r\n");
  // Without a password no key is needed, so none is made.
  EXPECT_FALSE(test::Exists(keyFile));
  // Only ops.txt is left in the program folder: a clean save leaves no copy or other file beside
  // it.
  EXPECT_EQ(NamesIn(program), std::vector<std::string>{"ops.txt"});
  // The next start reads the engine from "ops.txt" and says nothing of it.
  EXPECT_TRUE(Load()->CurrentRun().log.empty()) << Joined(Load()->CurrentRun().log);
}

// Each case must come back equal after a save and a load: empty values, the largest limits that
// fit, a password that merely starts like a protected one, blanks around a value, and a password
// holding CR and LF.
TEST_F(SettingsStore, EveryKeySurvivesASaveAndALoad) {
  const ControlSettings cases[] = {
      kEverythingSet,
      {"", "", "", false, true, false, true, 0, "", "", ""},
      {"C:\\Hot\\", "x", "y", true, false, true, false, 2147483, "d", "u",
       "vornel-protected:1:looks protected but is not"},
      {"/hot/", "run %ImgF%", "", false, false, false, false, -2147483, "", "user", "  blanks  "},
      {"/hot", "run", "", false, false, false, false, 1, "", "user", "two\r\nlines=\n"},
  };
  for (const auto& settings : cases) {
    SCOPED_TRACE(settings.hotFolder);
    const std::string file = SaveSettings(settings);
    // Twelve lines whatever the values hold, so a password with line breaks cannot split its line.
    EXPECT_EQ(SplitLines(file).size(), 12u);
    if (!settings.otherAccountPassword.empty()) {
      // Checked only for a non-empty password, since finding an empty string always matches at 0.
      // The "vornel-protected:1:" case shows that a value which only looks protected is still
      // protected, not written as it is.
      EXPECT_EQ(file.find(settings.otherAccountPassword), std::string::npos) << file;
    }
    auto frontEnd = Load();
    EXPECT_EQ(Take(frontEnd->CurrentSettings()), settings);
    EXPECT_TRUE(frontEnd->CurrentRun().log.empty()) << Joined(frontEnd->CurrentRun().log);
  }
}

// Each case writes a hand-made file, loads it and checks only the members it names. No case may
// add a log line, since all of these files are valid.
TEST_F(SettingsStore, LoadReadsKeysAsWindowsIniStyleListsDo) {
  const struct {
    const char* what;
    std::string file;
    std::function<void(const Settings&)> check;
  } cases[] = {
      {"a missing text key empties the member",
       "EditDirImg.Text=/hot\r\n",
       [](const Settings& s) {
         EXPECT_EQ(s.hotFolder, "/hot");
         EXPECT_EQ(s.engineCommand, "");
         // A missing text key empties its member, but a missing limit keeps its default of 120.
         EXPECT_EQ(s.limitSeconds, 120);
       }},
      {"an empty limit keeps 120", "SpinEditMaxWait.Value=\r\n",
       [](const Settings& s) { EXPECT_EQ(s.limitSeconds, 120); }},
      {"keys in other letter case",
       "editdirimg.text=/hot\r\nEDITCMDFR.TEXT=run\r\nspineditmaxwait.value=-7\r\n"
       "cboxsavehtml.checked=1\r\neditpassword.text=pw\r\n",
       [](const Settings& s) {
         EXPECT_EQ(s.hotFolder, "/hot");
         EXPECT_EQ(s.engineCommand, "run");
         // Negative limits inside the range are taken, here -7.
         EXPECT_EQ(s.limitSeconds, -7);
         EXPECT_TRUE(s.archivePages);
         EXPECT_EQ(s.otherAccountPassword, "pw");
       }},
      {"the value is everything after the first =",
       "EditCmdFR.Text=run %ImgF% /opt=a==b=\r\nEditDomain.Text==\r\n",
       [](const Settings& s) {
         EXPECT_EQ(s.engineCommand, "run %ImgF% /opt=a==b=");
         // "EditDomain.Text==" is split at the first '=', leaving "=" as the value.
         EXPECT_EQ(s.otherAccountDomain, "=");
       }},
      {"the first line of a key wins", "EditDirImg.Text=/first\r\nEditDirImg.Text=/second\r\n",
       [](const Settings& s) { EXPECT_EQ(s.hotFolder, "/first"); }},
      {"other line ends, no final line end", "EditDirImg.Text=/hot\nEditUserName.Text=u\rSpinEditMaxWait.Value=7",
       [](const Settings& s) {
         // "\n", a lone "\r" and the end of the file each close a line, so three keys are read
         // from one string.
         EXPECT_EQ(s.hotFolder, "/hot");
         EXPECT_EQ(s.otherAccountUser, "u");
         EXPECT_EQ(s.limitSeconds, 7);
       }},
      {"lines without = and unknown keys are passed over",
       "just a line\r\nEditDirImg\r\nUnknown.Key=1\r\n=no key\r\nEditDirImg.Text=/hot\r\n",
       [](const Settings& s) { EXPECT_EQ(s.hotFolder, "/hot"); }},
      {"blanks around the key and the = of a hand-edited file are dropped",
       "  EditDirImg.Text = /a b\r\nEditDomain.Text=\t dom \r\nSpinEditMaxWait.Value = 9\r\n",
       [](const Settings& s) {
         // Blanks before the key and on both sides of '=' are dropped, but a value's trailing
         // blanks stay: "\t dom " loads as "dom ".
         EXPECT_EQ(s.hotFolder, "/a b");
         EXPECT_EQ(s.otherAccountDomain, "dom ");
         EXPECT_EQ(s.limitSeconds, 9);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(ops, c.file);
    auto frontEnd = Load();
    c.check(frontEnd->CurrentSettings());
    EXPECT_TRUE(frontEnd->CurrentRun().log.empty()) << Joined(frontEnd->CurrentRun().log);
  }
}

// A limit is a decimal integer with an optional sign, at most 2147483 either way, so that the
// value times 1000 still fits a signed 32-bit int. 2147483 × 1000 = 2147483000 fits, while 2147484
// × 1000 = 2147484000 passes 2147483647. Values out of range or malformed keep 120 and log their
// line.
TEST_F(SettingsStore, NumbersAreSignedIntegersAndAnythingElseKeepsTheDefaultWithALogLine) {
  const struct {
    std::string value;
    int expected;
    bool logged;
  } cases[] = {
      {"", 120, false},         {"0", 0, false},          {"30", 30, false},
      {"-30", -30, false},      {"+15", 15, false},       {"007", 7, false},
      // Longer limits would wrap round to negative milliseconds.
      {"2147483", 2147483, false},  {"-2147483", -2147483, false},
      {"2147484", 120, true},       {"-2147484", 120, true},
      {"2147483647", 120, true},    {"-2147483648", 120, true},
      {"2147483648", 120, true}, {"abc", 120, true},      {"12x", 120, true},
      {"-", 120, true},         {" 5", 5, false},         {"5 ", 120, true},
      {"0x10", 120, true},      {"1.5", 120, true},       {"--1", 120, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // " 5" loads as 5 because blanks after '=' are dropped before parsing, while "5 " keeps its
    // trailing blank and is refused.
    WriteFile(ops, "EditDirImg.Text=/hot\r\nSpinEditMaxWait.Value=" + c.value + "\r\n");
    auto frontEnd = Load();
    EXPECT_EQ(frontEnd->CurrentSettings().limitSeconds, c.expected);
    EXPECT_EQ(frontEnd->CurrentSettings().hotFolder, "/hot");  // the rest still loads
    ExpectBadNumberNamedOnlyIfBad(frontEnd->CurrentRun().log, "SpinEditMaxWait.Value=" + c.value, c.logged);
  }
}

// The settle time defaults to 1 when the key is absent or empty, and takes 0 up to 2147483. A
// negative, fractional or larger value keeps 1 with a log line, and the key matches in any letter
// case.
TEST_F(SettingsStore, ImageSettleSecondsAreWholeSecondsFromNoneUpAndSurviveASave) {
  const struct {
    std::string line;  // empty: no such line
    int expected;
    bool logged;
  } cases[] = {
      {"", 1, false},
      {"ImageSettleSeconds=", 1, false},
      {"ImageSettleSeconds=0", 0, false},
      {"imagesettleseconds=5", 5, false},
      {"ImageSettleSeconds=2147483", 2147483, false},
      // Beyond that the milliseconds would not fit, and a negative time means nothing.
      {"ImageSettleSeconds=2147484", 1, true},
      {"ImageSettleSeconds=-1", 1, true},
      {"ImageSettleSeconds=1.5", 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // When c.line is empty the file gets an empty second line, which the loader passes over.
    WriteFile(ops, "EditDirImg.Text=/hot\r\n" + c.line + "\r\n");
    auto frontEnd = Load();
    EXPECT_EQ(frontEnd->CurrentSettings().imageSettleSeconds, c.expected);
    ExpectBadNumberNamedOnlyIfBad(frontEnd->CurrentRun().log, c.line, c.logged);
    std::string error;
    // The value taken, default or not, must come back after a save and a load.
    ASSERT_TRUE(Save(*frontEnd, error)) << error;
    EXPECT_EQ(Load()->CurrentSettings().imageSettleSeconds, c.expected);
  }
}

// "EngineSlots": how many images are in the engine at once. Unset, the
// program's own engine runs one per core and any other engine one; a value
// that is no whole number from 1 up is named and keeps that default; a
// large one is held to the most the program runs.
TEST_F(SettingsStore, EngineSlotsDefaultToTheCoresForTheOwnEngineOnlyAndAreHeldToTheMost) {
  // The default for the program's own engine is one slot per hardware thread, held to 1..64.
  // hardware_concurrency() may report 0, which the clamp turns into 1, and 64 is the cap that
  // "EngineSlots=1000" also hits.
  const int cores = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 64);
  const struct {
    std::string line;  // empty: no such line
    int ownEngine;     // slots with the program's own engine
    int otherEngine;   // slots with another engine
    bool logged;
  } cases[] = {
      {"", cores, 1, false},
      {"EngineSlots=", cores, 1, false},
      {"EngineSlots=3", 3, 3, false},
      {"enginesSlots=3", cores, 1, false},  // another key
      {"EngineSlots=1", 1, 1, false},
      {"EngineSlots=1000", 64, 64, false},
      {"EngineSlots=0", cores, 1, true},
      {"EngineSlots=-1", cores, 1, true},
      {"EngineSlots=abc", cores, 1, true},
      {"EngineSlots=2.5", cores, 1, true},
      {"EngineSlots=99999999999", cores, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Each line is tried with the own engine's command, FineReader's command and an unknown one,
    // since the default for an unset value depends on which engine the settings name.
    for (const std::string& command : {ChooseDefaultEngine("").commandLine, std::string(kFineReaderCommandLine),
                                       std::string("other-engine %ImgF%")}) {
      // The own engine is recognised only by an exact match with
      // ChooseDefaultEngine("").commandLine.
      const bool ownEngine = command == ChooseDefaultEngine("").commandLine;
      WriteFile(ops, "EditDirImg.Text=/hot\r\nEditCmdFR.Text=" + command + "\r\n" + c.line + "\r\n");
      auto frontEnd = Load();
      // FineReader's command, the default where it is installed, is not the
      // program's own.
      const int expected = ownEngine ? c.ownEngine : c.otherEngine;
      EXPECT_EQ(EngineSlotCount(frontEnd->CurrentSettings()), expected) << command;
      ExpectBadNumberNamedOnlyIfBad(frontEnd->CurrentRun().log, c.line, c.logged);
      // Saved and loaded again, the setting is the same, and an unset one
      // stays out of the file.
      std::string error;
      ASSERT_TRUE(Save(*frontEnd, error)) << error;
      // EngineSlots is written only when the loaded line had the exact key with a valid, non-empty
      // value. "EngineSlots=1000" is saved and reloads as 64, while "EngineSlots=0" is logged and
      // left out, so the reload falls back to the same default.
      EXPECT_EQ(ReadFile(ops).find("EngineSlots") != std::string::npos,
                c.line.rfind("EngineSlots=", 0) == 0 && !c.logged && c.line != "EngineSlots=");
      EXPECT_EQ(EngineSlotCount(Load()->CurrentSettings()), expected);
    }
  }
}

// A check box reads its value as an integer and is checked when the low eight bits are not all
// zero. 256 is 0x100, so it clears the box, and 257 sets it. -1 sets it, and -256 (low byte 0x00
// in two's complement) clears it. An empty value leaves the box as it was; a non-number also
// leaves it, and logs the line.
TEST_F(SettingsStore, CheckBoxesFollowTheLowestEightBits) {
  const struct {
    std::string value;
    bool before;  // the value the box had
    bool after;
    bool logged;
  } cases[] = {
      {"0", true, false, false},    {"1", false, true, false},    {"2", false, true, false},
      {"255", false, true, false},  {"256", true, false, false},  {"257", false, true, false},
      {"-1", false, true, false},   {"-256", true, false, false}, {"", true, true, false},
      {"", false, false, false},    {"yes", true, true, true},    {"true", false, false, true},
  };
  const char* keys[] = {"CheckBoxDelImg.Checked", "CBoxSaveHtml.Checked", "CkBoxDivDir.Checked",
                        "CBoxTestDirPage.Checked"};
  for (const auto& c : cases) {
    for (std::size_t index = 0; index < 4; ++index) {
      const char* key = keys[index];
      SCOPED_TRACE(std::string(key) + "=" + c.value);
      WriteFile(ops, std::string(key) + "=" + c.value + "\r\n");
      // A StoredFrontEnd is filled by hand instead of through Load(), so that each box can be
      // preset to c.before before LoadSettingsInto runs.
      StoredFrontEnd frontEnd;
      Settings& s = frontEnd.CurrentSettings();
      bool* boxes[] = {&s.deleteImages, &s.archivePages, &s.archiveByFirstTwoLetters,
                       &s.skipPagesAlreadyArchived};
      for (bool* box : boxes) *box = c.before;
      LoadSettingsInto(frontEnd, frontEnd.store, program);
      // Only the box whose key is in the file may change, and the other three keep c.before. So a
      // missing check box key, unlike a missing text key, leaves its member alone.
      for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(*boxes[i], i == index ? c.after : c.before) << keys[i];
      }
      const std::vector<std::string>& log = frontEnd.CurrentRun().log;
      EXPECT_EQ(log.size(), c.logged ? 1u : 0u);
      if (c.logged) {
        EXPECT_NE(log[0].find(std::string(key) + "=" + c.value), std::string::npos);
      }
    }
  }
}

// Two bad values give two lines in file order, and a good key after them is still applied.
TEST_F(SettingsStore, SeveralBadNumbersGiveOneLineEach) {
  WriteFile(ops,
            "EditDirImg.Text=/hot\r\nSpinEditMaxWait.Value=abc\r\nCBoxSaveHtml.Checked=yes\r\n"
            "CkBoxDivDir.Checked=1\r\n");
  auto frontEnd = Load();
  EXPECT_EQ(frontEnd->CurrentRun().log,
            (std::vector<std::string>{"Ошибка , неверное число в ops.txt: SpinEditMaxWait.Value=abc",
                                      "Ошибка , неверное число в ops.txt: CBoxSaveHtml.Checked=yes"}));
  EXPECT_EQ(frontEnd->CurrentSettings().limitSeconds, 120);
  // The refused CBoxSaveHtml value leaves archivePages at its default of false, while
  // CkBoxDivDir=1 still takes effect.
  EXPECT_FALSE(frontEnd->CurrentSettings().archivePages);
  EXPECT_TRUE(frontEnd->CurrentSettings().archiveByFirstTwoLetters);
}

// The loader cannot read the locked file and must fall back to the first-start values, with one
// log line naming the path.
TEST_F(SettingsStore, UnreadableOpsKeepsTheDesignDefaultsAndSaysSo) {
  WriteFile(ops, "EditDirImg.Text=/hot\r\nEditCmdFR.Text=run\r\nSpinEditMaxWait.Value=5\r\n");
  // Another process writing it holds it alone.
  FileLock writer(ops, true);
  ASSERT_TRUE(writer.Locked());
  StoredFrontEnd frontEnd;
  LoadSettingsInto(frontEnd, frontEnd.store, program);

  ControlSettings expected;
  expected.engineCommand = DefaultEngineCommandLine();
  expected.hotFolder = program;  // as without a file: never an empty hot folder
  EXPECT_EQ(Take(frontEnd.CurrentSettings()), expected);
  ASSERT_EQ(frontEnd.CurrentRun().log.size(), 1u);
  EXPECT_NE(frontEnd.CurrentRun().log[0].find(ops), std::string::npos) << frontEnd.CurrentRun().log[0];
}

// What an editor or a damaged disk leaves behind. Text in another encoding
// is read as text; what cannot be read at all is said in the log, and the
// next save keeps a copy of it before it writes the settings anew.
TEST_F(SettingsStore, ADamagedOpsIsReadAsTextOrKeptAsideBeforeItIsSavedOver) {
  // The same two settings as text, in UTF-8 with a Cyrillic folder name; the lambda below builds
  // them as UTF-16 bytes.
  const std::string text = "EditDirImg.Text=/srv/горячая\r\nSpinEditMaxWait.Value=7\r\n";
  // Splits each UTF-16 code unit into two bytes, low byte first for little-endian: 'E' (0x0045)
  // becomes "E\0", or "\0E" big-endian.
  auto utf16 = [&](bool bigEndian) {
    const std::u16string wide = u"EditDirImg.Text=/srv/горячая\r\nSpinEditMaxWait.Value=7\r\n";
    std::string bytes;
    for (char16_t c : wide) {
      const char low = static_cast<char>(c & 0xFF), high = static_cast<char>(c >> 8);
      bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
  };
  std::string junk;
  // Makes 600 bytes from a fixed formula, so the junk is the same on every run and must be refused
  // by the loader.
  for (int i = 0; i < 600; ++i) junk += static_cast<char>((i * 37 + 11) % 256);
  const struct {
    const char* what;
    std::string bytes;
    bool readable;
  } cases[] = {
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + text, true},
      {"UTF-16LE with a byte-order mark", "\xFF\xFE" + utf16(false), true},
      {"UTF-16BE with a byte-order mark", "\xFE\xFF" + utf16(true), true},
      {"UTF-16LE without a mark", utf16(false), true},
      {"blanks around =", "EditDirImg.Text = /srv/горячая\r\nSpinEditMaxWait.Value = 7\r\n", true},
      {"binary junk", junk, false},
      {"text without any setting", "hello\r\nworld\r\n", false},
  };
  // Sets the ANSI code page for this scope, so that text without a mark is read as UTF-8.
  ScopedEnv ansi("VORNEL_ANSI_CODEPAGE", "UTF-8");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears any copy left by the previous case, so each case's backup check starts with none.
    std::filesystem::remove(ops + ".bak");
    WriteFile(ops, c.bytes);
    auto frontEnd = Load();
    const Settings& settings = frontEnd->CurrentSettings();
    const std::vector<std::string>& log = frontEnd->CurrentRun().log;
    std::string error;
    if (c.readable) {
      EXPECT_EQ(settings.hotFolder, "/srv/горячая");
      EXPECT_EQ(settings.limitSeconds, 7);
      EXPECT_TRUE(log.empty()) << Joined(log);
      ASSERT_TRUE(Save(*frontEnd, error)) << error;
      // A file that was read needs no copy before it is saved over.
      EXPECT_FALSE(test::Exists(ops + ".bak"));
      EXPECT_EQ(SplitLines(ReadFile(ops))[0], "EditDirImg.Text=/srv/горячая");
      continue;
    }
    // Nothing taken from it: the defaults, as without a file.
    EXPECT_EQ(settings.hotFolder, program);
    EXPECT_EQ(settings.engineCommand, DefaultEngineCommandLine());
    ASSERT_EQ(log.size(), 1u);
    // rfind with position 0 can only match at the start, so this checks how the log line begins.
    EXPECT_EQ(log[0].rfind("Ошибка , не удалось прочитать файл настроек " + ops, 0), 0u) << log[0];
    EXPECT_NE(log[0].find(ops + ".bak"), std::string::npos) << log[0];
    ASSERT_TRUE(Save(*frontEnd, error)) << error;
    // The copy holds the original bytes exactly, and the new ops.txt is a normal twelve-line file.
    EXPECT_EQ(ReadFile(ops + ".bak"), c.bytes);
    EXPECT_EQ(SplitLines(ReadFile(ops)).size(), 12u);
    // Once saved, the file is the program's own again: no second copy.
    std::filesystem::remove(ops + ".bak");
    ASSERT_TRUE(Save(*frontEnd, error)) << error;
    EXPECT_FALSE(test::Exists(ops + ".bak"));
  }
}

// A file that could not be read, and cannot be copied aside either, is not
// saved over.
TEST_F(SettingsStore, AnUnreadOpsThatCannotBeCopiedIsNotSavedOver) {
  const std::string old = "EditDirImg.Text=/hot\r\n";
  WriteFile(ops, old);
  std::string error;
  {
    // While the writer holds the lock, the load cannot read the file and the save cannot copy it
    // aside, so Save must fail. The lock ends at the closing brace, before the file is read back.
    FileLock writer(ops, true);
    ASSERT_TRUE(writer.Locked());
    auto frontEnd = Load();
    EXPECT_FALSE(Save(*frontEnd, error));
  }
  EXPECT_NE(error.find(ops), std::string::npos) << error;
  EXPECT_EQ(ReadFile(ops), old);
  EXPECT_FALSE(test::Exists(ops + ".bak"));
}

// A folder named ops.txt is treated like no file at all: defaults, and the first-start engine
// line.
TEST_F(SettingsStore, AnOpsFolderCountsAsNoFile) {
  std::filesystem::create_directory(ops);
  auto frontEnd = Load();
  EXPECT_EQ(frontEnd->CurrentSettings().hotFolder, program);
  // As at a first start, the engine is named.
  EXPECT_EQ(frontEnd->CurrentRun().log, std::vector<std::string>{test::OwnEngineFirstStartLine(ProgramFolder())});
}

TEST_F(SettingsStore, NameFormInTheCurrentDirectoryPrefixesTheCaption) {
  // The file is in the ANSI code page, or UTF-8 with a byte-order mark.
  ScopedEnv ansi("VORNEL_ANSI_CODEPAGE", "CP1251");
  // With a file, the caption is the file's text, then " - ", then the design caption.
  // "Scanner\n2\n" gives "Scanner2", because lines are joined with nothing between them. An empty
  // file still adds " - ", and only a missing file leaves the design caption alone.
  const std::string design = kDesignCaption;
  const struct {
    const char* what;
    std::optional<std::string> content;  // nothing: no file
    std::string caption;
  } cases[] = {
      {"one line", "Scanner 2\r\n", "Scanner 2 - " + design},
      {"no line end", "Scanner 2", "Scanner 2 - " + design},
      {"LF line ends", "Scanner\n2\n", "Scanner2 - " + design},
      {"several lines are joined", "\xD1\xEA\xE0\xED\r\n\xE5\xF0 3\r\n", "Сканер 3 - " + design},
      {"UTF-8 with its mark", "\xEF\xBB\xBFΣαρωτής 4\r\n", "Σαρωτής 4 - " + design},
      {"empty file", "", " - " + design},
      {"no file", std::nullopt, design},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the file from the previous case, so the "no file" case really has none.
    std::filesystem::remove(work + "/NameForm.txt");
    if (c.content) WriteFile(work + "/NameForm.txt", *c.content);
    auto frontEnd = Load();
    EXPECT_EQ(frontEnd->CurrentRun().caption, c.caption);
  }
}

// A NameForm.txt in the program folder is ignored, and so is a folder of that name in the current
// directory.
TEST_F(SettingsStore, NameFormIsLookedForOnlyInTheCurrentDirectory) {
  WriteFile(program + "NameForm.txt", "In the program folder\r\n");
  EXPECT_EQ(Load()->CurrentRun().caption, kDesignCaption);
  std::filesystem::create_directory(work + "/NameForm.txt");
  EXPECT_EQ(Load()->CurrentRun().caption, kDesignCaption);
}

// A locked NameForm.txt is retried: the fake clock records 21 sleeps of 200 ms, 4200 ms in all,
// before the caption falls back to an empty prefix.
TEST_F(SettingsStore, UnreadableNameFormCostsTheRetriesAndLeavesAnEmptyPrefix) {
  WriteFile(work + "/NameForm.txt", "Scanner 2\r\n");
  FileLock writer(work + "/NameForm.txt", true);
  ASSERT_TRUE(writer.Locked());
  test::ScopedFakeClock fake;
  auto frontEnd = Load();
  EXPECT_EQ(frontEnd->CurrentRun().caption, std::string(" - ") + kDesignCaption);
  EXPECT_EQ(fake.clock.sleeps, std::vector<unsigned>(21, 200));  // about 4 seconds
}

// A value with a line break is cut at the break when saved, so the file stays at twelve lines.
// "/hot\r\nEditCmdFR.Text=injected" reloads as "/hot", and the engine command keeps its value from
// kEverythingSet.
TEST_F(SettingsStore, ALineBreakInAValueCannotAddKeys) {
  StoredFrontEnd frontEnd;
  Put(kEverythingSet, frontEnd.CurrentSettings());
  frontEnd.CurrentSettings().hotFolder = "/hot\r\nEditCmdFR.Text=injected";
  frontEnd.CurrentSettings().otherAccountUser = "user\nSpinEditMaxWait.Value=1";
  std::string error;
  ASSERT_TRUE(Save(frontEnd, error)) << error;
  EXPECT_EQ(SplitLines(ReadFile(ops)).size(), 12u);

  ControlSettings expected = kEverythingSet;
  expected.hotFolder = "/hot";
  expected.otherAccountUser = "user";
  EXPECT_EQ(Take(Load()->CurrentSettings()), expected);
}

// Saving into a folder that does not exist fails with a message that starts with the full file
// path in quotes and goes on with the system's reason. The password must not show up in it.
TEST_F(SettingsStore, ASaveThatCannotCreateTheFileSaysWhereAndWhy) {
  StoredFrontEnd frontEnd;
  Put(kEverythingSet, frontEnd.CurrentSettings());
  // The folder path ends in '/', so "ops.txt" is appended directly to form the file name.
  const std::string missing = dir / "no such folder/";
  std::string error;
  EXPECT_FALSE(SaveSettingsOf(frontEnd, frontEnd.store, missing, error));
  // Where, then why in the system's words (its language on Windows).
  const std::string where = "Cannot create file \"" + missing + "ops.txt\". ";
  EXPECT_EQ(error.substr(0, where.size()), where);
  EXPECT_GT(error.size(), where.size()) << error;
  ExpectNoPassword(frontEnd, error, kEverythingSet.otherAccountPassword);
}

}  // namespace
}  // namespace vornel::settings_test
