#include "settings/settings_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "files/text_files.h"
#include "platform/locked_file.h"
#include "settings/password_protection.h"
#include "tests/settings/settings_test_env.h"
#include "tests/support/test_support.h"

namespace vornel {
namespace {

using test::ModeOf;
using test::NamesIn;
using test::ReadFile;
using test::ScopedEnv;
using test::TempDir;
using test::WriteFile;

// The eleven stored settings, for comparing whole sets.
struct Settings {
  std::string EditDirImg, EditCmdFR, EditPathSaveHtml;
  bool CheckBoxDelImg = false, CBoxSaveHtml = false, CkBoxDivDir = false, CBoxTestDirPage = false;
  int SpinEditMaxWait = 120;
  std::string EditDomain, EditUserName, EditPassword;
  bool operator==(const Settings&) const = default;
};

Settings Take(const WindowState& s) {
  return {s.EditDirImg,    s.EditCmdFR,      s.EditPathSaveHtml, s.CheckBoxDelImg,
          s.CBoxSaveHtml,  s.CkBoxDivDir,    s.CBoxTestDirPage,  s.SpinEditMaxWait,
          s.EditDomain,    s.EditUserName,   s.EditPassword};
}

void Put(const Settings& v, WindowState& s) {
  s.EditDirImg = v.EditDirImg;
  s.EditCmdFR = v.EditCmdFR;
  s.EditPathSaveHtml = v.EditPathSaveHtml;
  s.CheckBoxDelImg = v.CheckBoxDelImg;
  s.CBoxSaveHtml = v.CBoxSaveHtml;
  s.CkBoxDivDir = v.CkBoxDivDir;
  s.CBoxTestDirPage = v.CBoxTestDirPage;
  s.SpinEditMaxWait = v.SpinEditMaxWait;
  s.EditDomain = v.EditDomain;
  s.EditUserName = v.EditUserName;
  s.EditPassword = v.EditPassword;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

// A program folder, a current directory and a user configuration folder of
// the test's own.
class SettingsStore : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(program);
    std::filesystem::create_directories(work);
    cwd.emplace(work);
  }

  std::unique_ptr<StateFrontEnd> Load() {
    auto frontEnd = std::make_unique<StateFrontEnd>();
    SettingsLoadFrom(*frontEnd, program);
    return frontEnd;
  }
  bool Save(FrontEnd& frontEnd, std::string& error) {
    return SettingsSaveTo(frontEnd, program, error);
  }
  // Saves the settings from a fresh front end; returns the file written.
  std::string SaveSettings(const Settings& settings) {
    StateFrontEnd frontEnd;
    Put(settings, frontEnd.State());
    std::string error;
    EXPECT_TRUE(Save(frontEnd, error)) << error;
    return ReadFile(ops);
  }
  // The password must not show anywhere the user or a log reader looks.
  static void ExpectNoPassword(const StateFrontEnd& frontEnd, const std::string& error,
                               const std::string& password) {
    auto& state = const_cast<StateFrontEnd&>(frontEnd).State();
    EXPECT_EQ(Joined(state.MLog).find(password), std::string::npos) << Joined(state.MLog);
    EXPECT_EQ(state.Status.find(password), std::string::npos);
    EXPECT_EQ(error.find(password), std::string::npos) << error;
  }

  TempDir dir;
  std::string program = dir / "program/";
  std::string ops = program + "ops.txt";
  std::string work = dir / "work";
  std::string keyFile = dir / "config/vornel/password.key";
  ScopedEnv home{"HOME", dir / "home"};
  ScopedEnv xdg{"XDG_CONFIG_HOME", dir / "config"};
  std::optional<test::ScopedCurrentDirectory> cwd;
};

const Settings kEverythingSet = {
    "/srv/скан/горячая", "\"/opt/ocr engine/run\" %ImgF% --mode=fast", "/archive/страницы",
    true, true, true, true, -5, "ДОМЕН", "оператор", "p@ss=wörd 1"};

TEST_F(SettingsStore, FirstStartShowsTheProgramFolderAndSavesTheDefaultLines) {
  auto frontEnd = Load();
  Settings expected;
  expected.EditDirImg = program;
  expected.EditCmdFR = DefaultEngineCommand();
  EXPECT_EQ(Take(frontEnd->State()), expected);
  EXPECT_TRUE(frontEnd->State().MLog.empty());
  EXPECT_EQ(frontEnd->State().Caption, kDesignCaption);

  std::string error;
  ASSERT_TRUE(Save(*frontEnd, error)) << error;
  EXPECT_EQ(ReadFile(ops),
            "EditDirImg.Text=" + program + "\r\n"
            "EditCmdFR.Text=" + DefaultEngineCommand() + "\r\n"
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
  EXPECT_EQ(NamesIn(program), std::vector<std::string>{"ops.txt"});
}

TEST_F(SettingsStore, EveryKeySurvivesASaveAndALoad) {
  const Settings cases[] = {
      kEverythingSet,
      {"", "", "", false, true, false, true, 0, "", "", ""},
      {"C:\\Hot\\", "x", "y", true, false, true, false, 2147483, "d", "u",
       "vornel-protected:1:looks protected but is not"},
      {"/hot/", "run %ImgF%", "", false, false, false, false, -2147483, "", "user", "  blanks  "},
      {"/hot", "run", "", false, false, false, false, 1, "", "user", "two\r\nlines=\n"},
  };
  for (const auto& settings : cases) {
    SCOPED_TRACE(settings.EditDirImg);
    const std::string file = SaveSettings(settings);
    EXPECT_EQ(SplitLines(file).size(), 12u);
    if (!settings.EditPassword.empty()) {
      EXPECT_EQ(file.find(settings.EditPassword), std::string::npos) << file;
    }
    auto frontEnd = Load();
    EXPECT_EQ(Take(frontEnd->State()), settings);
    EXPECT_TRUE(frontEnd->State().MLog.empty()) << Joined(frontEnd->State().MLog);
  }
}

TEST_F(SettingsStore, LoadReadsKeysAsWindowsIniStyleListsDo) {
  const struct {
    const char* what;
    std::string file;
    std::function<void(const WindowState&)> check;
  } cases[] = {
      {"a missing text key empties the member",
       "EditDirImg.Text=/hot\r\n",
       [](const WindowState& s) {
         EXPECT_EQ(s.EditDirImg, "/hot");
         EXPECT_EQ(s.EditCmdFR, "");
         EXPECT_EQ(s.SpinEditMaxWait, 120);
       }},
      {"an empty limit keeps 120", "SpinEditMaxWait.Value=\r\n",
       [](const WindowState& s) { EXPECT_EQ(s.SpinEditMaxWait, 120); }},
      {"keys in other letter case",
       "editdirimg.text=/hot\r\nEDITCMDFR.TEXT=run\r\nspineditmaxwait.value=-7\r\n"
       "cboxsavehtml.checked=1\r\neditpassword.text=pw\r\n",
       [](const WindowState& s) {
         EXPECT_EQ(s.EditDirImg, "/hot");
         EXPECT_EQ(s.EditCmdFR, "run");
         EXPECT_EQ(s.SpinEditMaxWait, -7);
         EXPECT_TRUE(s.CBoxSaveHtml);
         EXPECT_EQ(s.EditPassword, "pw");
       }},
      {"the value is everything after the first =",
       "EditCmdFR.Text=run %ImgF% /opt=a==b=\r\nEditDomain.Text==\r\n",
       [](const WindowState& s) {
         EXPECT_EQ(s.EditCmdFR, "run %ImgF% /opt=a==b=");
         EXPECT_EQ(s.EditDomain, "=");
       }},
      {"the first line of a key wins", "EditDirImg.Text=/first\r\nEditDirImg.Text=/second\r\n",
       [](const WindowState& s) { EXPECT_EQ(s.EditDirImg, "/first"); }},
      {"other line ends, no final line end", "EditDirImg.Text=/hot\nEditUserName.Text=u\rSpinEditMaxWait.Value=7",
       [](const WindowState& s) {
         EXPECT_EQ(s.EditDirImg, "/hot");
         EXPECT_EQ(s.EditUserName, "u");
         EXPECT_EQ(s.SpinEditMaxWait, 7);
       }},
      {"lines without = and unknown keys are passed over",
       "just a line\r\nEditDirImg\r\nUnknown.Key=1\r\n=no key\r\nEditDirImg.Text=/hot\r\n",
       [](const WindowState& s) { EXPECT_EQ(s.EditDirImg, "/hot"); }},
      {"blanks around the key and the = of a hand-edited file are dropped",
       "  EditDirImg.Text = /a b\r\nEditDomain.Text=\t dom \r\nSpinEditMaxWait.Value = 9\r\n",
       [](const WindowState& s) {
         EXPECT_EQ(s.EditDirImg, "/a b");
         EXPECT_EQ(s.EditDomain, "dom ");
         EXPECT_EQ(s.SpinEditMaxWait, 9);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(ops, c.file);
    auto frontEnd = Load();
    c.check(frontEnd->State());
    EXPECT_TRUE(frontEnd->State().MLog.empty()) << Joined(frontEnd->State().MLog);
  }
}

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
    WriteFile(ops, "EditDirImg.Text=/hot\r\nSpinEditMaxWait.Value=" + c.value + "\r\n");
    auto frontEnd = Load();
    EXPECT_EQ(frontEnd->State().SpinEditMaxWait, c.expected);
    EXPECT_EQ(frontEnd->State().EditDirImg, "/hot");  // the rest still loads
    const std::vector<std::string> log = frontEnd->State().MLog;
    if (c.logged) {
      EXPECT_EQ(log, std::vector<std::string>{"Ошибка , неверное число в ops.txt: SpinEditMaxWait.Value=" +
                                              c.value});
    } else {
      EXPECT_TRUE(log.empty()) << Joined(log);
    }
  }
}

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
    WriteFile(ops, "EditDirImg.Text=/hot\r\n" + c.line + "\r\n");
    auto frontEnd = Load();
    EXPECT_EQ(frontEnd->State().ImageSettleSeconds, c.expected);
    const std::vector<std::string> log = frontEnd->State().MLog;
    if (c.logged) {
      EXPECT_EQ(log, std::vector<std::string>{"Ошибка , неверное число в ops.txt: " + c.line});
    } else {
      EXPECT_TRUE(log.empty()) << Joined(log);
    }
    std::string error;
    ASSERT_TRUE(Save(*frontEnd, error)) << error;
    EXPECT_EQ(Load()->State().ImageSettleSeconds, c.expected);
  }
}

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
      StateFrontEnd frontEnd;
      WindowState& s = frontEnd.State();
      bool* boxes[] = {&s.CheckBoxDelImg, &s.CBoxSaveHtml, &s.CkBoxDivDir, &s.CBoxTestDirPage};
      for (bool* box : boxes) *box = c.before;
      SettingsLoadFrom(frontEnd, program);
      for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(*boxes[i], i == index ? c.after : c.before) << keys[i];
      }
      EXPECT_EQ(s.MLog.size(), c.logged ? 1u : 0u);
      if (c.logged) {
        EXPECT_NE(s.MLog[0].find(std::string(key) + "=" + c.value), std::string::npos);
      }
    }
  }
}

TEST_F(SettingsStore, SeveralBadNumbersGiveOneLineEach) {
  WriteFile(ops,
            "EditDirImg.Text=/hot\r\nSpinEditMaxWait.Value=abc\r\nCBoxSaveHtml.Checked=yes\r\n"
            "CkBoxDivDir.Checked=1\r\n");
  auto frontEnd = Load();
  EXPECT_EQ(frontEnd->State().MLog,
            (std::vector<std::string>{"Ошибка , неверное число в ops.txt: SpinEditMaxWait.Value=abc",
                                      "Ошибка , неверное число в ops.txt: CBoxSaveHtml.Checked=yes"}));
  EXPECT_EQ(frontEnd->State().SpinEditMaxWait, 120);
  EXPECT_FALSE(frontEnd->State().CBoxSaveHtml);
  EXPECT_TRUE(frontEnd->State().CkBoxDivDir);
}

TEST_F(SettingsStore, UnreadableOpsKeepsTheDesignDefaultsAndSaysSo) {
  WriteFile(ops, "EditDirImg.Text=/hot\r\nEditCmdFR.Text=run\r\nSpinEditMaxWait.Value=5\r\n");
  // Another process writing it holds it alone.
  FileLock writer(ops, true);
  ASSERT_TRUE(writer.Locked());
  StateFrontEnd frontEnd;
  frontEnd.State().ProcessedImages.Add("/hot/left-over.jpg");
  SettingsLoadFrom(frontEnd, program);

  Settings expected;
  expected.EditCmdFR = DefaultEngineCommand();
  expected.EditDirImg = program;  // as without a file: never an empty hot folder
  EXPECT_EQ(Take(frontEnd.State()), expected);
  ASSERT_EQ(frontEnd.State().MLog.size(), 1u);
  EXPECT_NE(frontEnd.State().MLog[0].find(ops), std::string::npos) << frontEnd.State().MLog[0];
  EXPECT_EQ(frontEnd.State().ProcessedImages.Count(), 0u);  // ready for a scan
}

// What an editor or a damaged disk leaves behind. Text in another encoding
// is read as text; what cannot be read at all is said in the log, and the
// next save keeps a copy of it before it writes the settings anew.
TEST_F(SettingsStore, ADamagedOpsIsReadAsTextOrKeptAsideBeforeItIsSavedOver) {
  const std::string text = "EditDirImg.Text=/srv/горячая\r\nSpinEditMaxWait.Value=7\r\n";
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
  ScopedEnv ansi("VORNEL_ANSI_CODEPAGE", "UTF-8");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(ops + ".bak");
    WriteFile(ops, c.bytes);
    auto frontEnd = Load();
    const WindowState& state = frontEnd->State();
    std::string error;
    if (c.readable) {
      EXPECT_EQ(state.EditDirImg, "/srv/горячая");
      EXPECT_EQ(state.SpinEditMaxWait, 7);
      EXPECT_TRUE(state.MLog.empty()) << Joined(state.MLog);
      ASSERT_TRUE(Save(*frontEnd, error)) << error;
      EXPECT_FALSE(test::Exists(ops + ".bak"));
      EXPECT_EQ(SplitLines(ReadFile(ops))[0], "EditDirImg.Text=/srv/горячая");
      continue;
    }
    // Nothing taken from it: the defaults, as without a file.
    EXPECT_EQ(state.EditDirImg, program);
    EXPECT_EQ(state.EditCmdFR, DefaultEngineCommand());
    ASSERT_EQ(state.MLog.size(), 1u);
    EXPECT_EQ(state.MLog[0].rfind("Ошибка , не удалось прочитать файл настроек " + ops, 0), 0u) << state.MLog[0];
    EXPECT_NE(state.MLog[0].find(ops + ".bak"), std::string::npos) << state.MLog[0];
    ASSERT_TRUE(Save(*frontEnd, error)) << error;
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
    FileLock writer(ops, true);
    ASSERT_TRUE(writer.Locked());
    auto frontEnd = Load();
    EXPECT_TRUE(frontEnd->State().SettingsFileUnread);
    EXPECT_FALSE(Save(*frontEnd, error));
  }
  EXPECT_NE(error.find(ops), std::string::npos) << error;
  EXPECT_EQ(ReadFile(ops), old);
  EXPECT_FALSE(test::Exists(ops + ".bak"));
}

TEST_F(SettingsStore, AnOpsFolderCountsAsNoFile) {
  std::filesystem::create_directory(ops);
  auto frontEnd = Load();
  EXPECT_EQ(frontEnd->State().EditDirImg, program);
  EXPECT_TRUE(frontEnd->State().MLog.empty());
}

TEST_F(SettingsStore, LoadAndSaveEmptyTheProcessedImages) {
  StateFrontEnd frontEnd;
  frontEnd.State().ProcessedImages.Add("/hot/a.jpg");
  SettingsLoadFrom(frontEnd, program);
  EXPECT_EQ(frontEnd.State().ProcessedImages.Count(), 0u);

  frontEnd.State().ProcessedImages.Add("/hot/b.jpg");
  std::string error;
  ASSERT_TRUE(Save(frontEnd, error)) << error;
  EXPECT_EQ(frontEnd.State().ProcessedImages.Count(), 0u);
  EXPECT_FALSE(frontEnd.State().ProcessedImages.Contains("/hot/b.jpg"));
}

TEST_F(SettingsStore, NameFormInTheCurrentDirectoryPrefixesTheCaption) {
  const std::string design = kDesignCaption;
  const struct {
    const char* what;
    std::optional<std::string> content;  // nothing: no file
    std::string caption;
  } cases[] = {
      {"one line", "Scanner 2\r\n", "Scanner 2 - " + design},
      {"no line end", "Scanner 2", "Scanner 2 - " + design},
      {"LF line ends", "Scanner\n2\n", "Scanner2 - " + design},
      {"several lines are joined", "Скан\r\nер 3\r\n", "Сканер 3 - " + design},
      {"empty file", "", " - " + design},
      {"no file", std::nullopt, design},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(work + "/NameForm.txt");
    if (c.content) WriteFile(work + "/NameForm.txt", *c.content);
    auto frontEnd = Load();
    EXPECT_EQ(frontEnd->State().Caption, c.caption);
  }
}

TEST_F(SettingsStore, NameFormIsLookedForOnlyInTheCurrentDirectory) {
  WriteFile(program + "NameForm.txt", "In the program folder\r\n");
  EXPECT_EQ(Load()->State().Caption, kDesignCaption);
  std::filesystem::create_directory(work + "/NameForm.txt");
  EXPECT_EQ(Load()->State().Caption, kDesignCaption);
}

TEST_F(SettingsStore, UnreadableNameFormCostsTheRetriesAndLeavesAnEmptyPrefix) {
  WriteFile(work + "/NameForm.txt", "Scanner 2\r\n");
  FileLock writer(work + "/NameForm.txt", true);
  ASSERT_TRUE(writer.Locked());
  test::ScopedFakeClock fake;
  auto frontEnd = Load();
  EXPECT_EQ(frontEnd->State().Caption, std::string(" - ") + kDesignCaption);
  EXPECT_EQ(fake.clock.sleeps, std::vector<unsigned>(21, 200));  // about 4 seconds
}

TEST_F(SettingsStore, AClearTextPasswordComesBackProtected) {
  WriteFile(ops, "EditDirImg.Text=/hot\r\nEditUserName.Text=scan\r\nEditPassword.Text=Secret-1\r\n");
  auto frontEnd = Load();
  EXPECT_EQ(frontEnd->State().EditPassword, "Secret-1");

  std::string error;
  ASSERT_TRUE(Save(*frontEnd, error)) << error;
  const std::string file = ReadFile(ops);
  EXPECT_EQ(file.find("Secret-1"), std::string::npos) << file;
  const auto lines = SplitLines(file);
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_TRUE(lines[10].starts_with("EditPassword.Text=vornel-protected:1:")) << lines[10];
  // The key is the user's own.
  EXPECT_EQ(ModeOf(keyFile), 0600);
  EXPECT_EQ(ModeOf(dir / "config/vornel"), 0700);
  ExpectNoPassword(*frontEnd, error, "Secret-1");

  EXPECT_EQ(Load()->State().EditPassword, "Secret-1");
  // Each save protects anew; the key stays the same.
  const std::string key = ReadFile(keyFile);
  ASSERT_TRUE(Save(*Load(), error)) << error;
  EXPECT_NE(SplitLines(ReadFile(ops))[10], lines[10]);
  EXPECT_EQ(ReadFile(keyFile), key);
  EXPECT_EQ(Load()->State().EditPassword, "Secret-1");
}

TEST_F(SettingsStore, AProtectedPasswordWithoutItsKeyIsTakenAsItIsAndLogged) {
  const struct {
    const char* what;
    bool needsRoot;
    std::function<void(const std::string&)> spoil;
  } cases[] = {
      {"key removed", false, [](const std::string& k) { std::filesystem::remove(k); }},
      {"key others could change", false, [](const std::string& k) { chmod(k.c_str(), 0664); }},
      {"another key", false,
       [](const std::string& k) {
         std::filesystem::remove(k);
         WriteFile(k, NewPasswordKey().value());
         chmod(k.c_str(), 0600);
       }},
      {"key of another user", true,
       [](const std::string& k) { ASSERT_EQ(chown(k.c_str(), 65534, 65534), 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsRoot && geteuid() != 0) continue;  // only root can give a file away
    std::error_code ignored;
    std::filesystem::remove_all(dir / "config", ignored);
    SaveSettings(kEverythingSet);
    const std::string stored = SplitLines(ReadFile(ops))[10].substr(std::string("EditPassword.Text=").size());
    c.spoil(keyFile);

    auto frontEnd = Load();
    EXPECT_EQ(frontEnd->State().EditPassword, stored);
    EXPECT_EQ(frontEnd->State().EditDirImg, kEverythingSet.EditDirImg);
    ASSERT_EQ(frontEnd->State().MLog.size(), 1u);
    ExpectNoPassword(*frontEnd, "", stored);
    ExpectNoPassword(*frontEnd, "", kEverythingSet.EditPassword);

    // The next save keeps the value exactly: where its key is back, it opens.
    std::string error;
    EXPECT_TRUE(Save(*frontEnd, error)) << error;
    EXPECT_EQ(SplitLines(ReadFile(ops))[10], "EditPassword.Text=" + stored);
  }
}

// A key that others could only read (a copy made under the umask) is made
// private again, and the password it protects still opens.
TEST_F(SettingsStore, AKeyReadableByOthersIsMadePrivateAndStillOpensThePassword) {
  SaveSettings(kEverythingSet);
  chmod(keyFile.c_str(), 0644);
  auto frontEnd = Load();
  EXPECT_EQ(frontEnd->State().EditPassword, kEverythingSet.EditPassword);
  EXPECT_TRUE(frontEnd->State().MLog.empty()) << Joined(frontEnd->State().MLog);
  EXPECT_EQ(ModeOf(keyFile), 0600);
  std::string error;
  EXPECT_TRUE(Save(*frontEnd, error)) << error;
  EXPECT_EQ(Load()->State().EditPassword, kEverythingSet.EditPassword);
}

TEST_F(SettingsStore, APasswordThatCannotBeProtectedIsLeftOutAndReported) {
  SaveSettings(kEverythingSet);
  chmod(keyFile.c_str(), 0664);
  const std::string key = ReadFile(keyFile);

  StateFrontEnd frontEnd;
  Settings changed = kEverythingSet;
  changed.EditDirImg = "/new/hot";
  Put(changed, frontEnd.State());
  std::string error;
  EXPECT_FALSE(Save(frontEnd, error));
  EXPECT_NE(error.find("password"), std::string::npos) << error;
  ExpectNoPassword(frontEnd, error, kEverythingSet.EditPassword);

  const std::string file = ReadFile(ops);
  EXPECT_EQ(file.find(kEverythingSet.EditPassword), std::string::npos) << file;
  const auto lines = SplitLines(file);
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[0], "EditDirImg.Text=/new/hot");  // the rest is saved
  EXPECT_EQ(lines[10], "EditPassword.Text=");
  EXPECT_EQ(ReadFile(keyFile), key);
}

TEST_F(SettingsStore, ALineBreakInAValueCannotAddKeys) {
  StateFrontEnd frontEnd;
  Put(kEverythingSet, frontEnd.State());
  frontEnd.State().EditDirImg = "/hot\r\nEditCmdFR.Text=injected";
  frontEnd.State().EditUserName = "user\nSpinEditMaxWait.Value=1";
  std::string error;
  ASSERT_TRUE(Save(frontEnd, error)) << error;
  EXPECT_EQ(SplitLines(ReadFile(ops)).size(), 12u);

  Settings expected = kEverythingSet;
  expected.EditDirImg = "/hot";
  expected.EditUserName = "user";
  EXPECT_EQ(Take(Load()->State()), expected);
}

// A save that dies or fails in the middle of writing: the file size limit
// stops the write after a few bytes, as a full disk or a crash would.
TEST_F(SettingsStore, ASaveThatFailsWhileWritingLeavesTheOldOpsWhole) {
  SaveSettings(kEverythingSet);
  const std::string old = ReadFile(ops);
  Settings changed = kEverythingSet;
  changed.EditDirImg = "/a/much/longer/hot/folder/than/before";
  changed.EditPassword = "New-Secret-2";

  const struct {
    const char* what;
    bool killed;  // the size limit's signal ends the process, as a crash would
  } cases[] = {{"process killed while writing", true}, {"write refused", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto namesBefore = NamesIn(program);
    test::Child child([&] {
      const rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      const rlimit tiny{64, RLIM_INFINITY};
      signal(SIGXFSZ, c.killed ? SIG_DFL : SIG_IGN);
      setrlimit(RLIMIT_FSIZE, &tiny);
      StateFrontEnd frontEnd;
      Put(changed, frontEnd.State());
      std::string error;
      return Save(frontEnd, error) ? std::string("saved") : error;
    });
    ASSERT_TRUE(child.Finish());
    EXPECT_EQ(ReadFile(ops), old);
    EXPECT_EQ(Take(Load()->State()), kEverythingSet);
    if (c.killed) {
      EXPECT_EQ(child.signal(), SIGXFSZ);
    } else {
      EXPECT_EQ(child.signal(), 0);
      EXPECT_TRUE(child.answer().starts_with("Cannot create file \"" + ops + "\". ")) << child.answer();
      EXPECT_EQ(child.answer().find("New-Secret-2"), std::string::npos);
      EXPECT_EQ(NamesIn(program), namesBefore);  // nothing left beside
    }
  }
}

TEST_F(SettingsStore, ASaveThatCannotCreateTheFileSaysWhereAndWhy) {
  StateFrontEnd frontEnd;
  Put(kEverythingSet, frontEnd.State());
  frontEnd.State().ProcessedImages.Add("/hot/a.jpg");
  const std::string missing = dir / "no such folder/";
  std::string error;
  EXPECT_FALSE(SettingsSaveTo(frontEnd, missing, error));
  EXPECT_EQ(error, "Cannot create file \"" + missing + "ops.txt\". No such file or directory");
  ExpectNoPassword(frontEnd, error, kEverythingSet.EditPassword);
  EXPECT_EQ(frontEnd.State().ProcessedImages.Count(), 0u);
}

TEST_F(SettingsStore, AReadOnlyProgramFolderKeepsTheOldOps) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  SaveSettings(kEverythingSet);
  const std::string old = ReadFile(ops);
  chmod(program.c_str(), 0555);
  StateFrontEnd frontEnd;
  std::string error;
  EXPECT_FALSE(Save(frontEnd, error));
  EXPECT_NE(error.find(ops), std::string::npos) << error;
  chmod(program.c_str(), 0755);
  EXPECT_EQ(ReadFile(ops), old);
}

}  // namespace
}  // namespace vornel
