#pragma once
// The settings store's test fixture: a program folder, a current directory
// and a user configuration folder of the test's own, and the stored
// settings as one comparable value.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pipeline/front_end_settings.h"
#include "pipeline/headless_front_end.h"
#include "settings/settings_store.h"
#include "tests/support/test_support.h"

namespace vornel::settings_test {

using test::ReadFile;
using test::ScopedEnv;
using test::TempDir;
using test::WriteFile;

// The eleven settings of the window's controls, for comparing whole sets.
struct ControlSettings {
  std::string hotFolder, engineCommand, archiveFolder;
  bool deleteImages = false, archivePages = false, archiveByFirstTwoLetters = false,
       skipPagesAlreadyArchived = false;
  int limitSeconds = 120;
  std::string otherAccountDomain, otherAccountUser, otherAccountPassword;
  bool operator==(const ControlSettings&) const = default;
};

inline ControlSettings Take(const Settings& s) {
  return {s.hotFolder,
          s.engineCommand,
          s.archiveFolder,
          s.deleteImages,
          s.archivePages,
          s.archiveByFirstTwoLetters,
          s.skipPagesAlreadyArchived,
          s.limitSeconds,
          s.otherAccountDomain,
          s.otherAccountUser,
          s.otherAccountPassword};
}

inline void Put(const ControlSettings& v, Settings& s) {
  s.hotFolder = v.hotFolder;
  s.engineCommand = v.engineCommand;
  s.archiveFolder = v.archiveFolder;
  s.deleteImages = v.deleteImages;
  s.archivePages = v.archivePages;
  s.archiveByFirstTwoLetters = v.archiveByFirstTwoLetters;
  s.skipPagesAlreadyArchived = v.skipPagesAlreadyArchived;
  s.limitSeconds = v.limitSeconds;
  s.otherAccountDomain = v.otherAccountDomain;
  s.otherAccountUser = v.otherAccountUser;
  s.otherAccountPassword = v.otherAccountPassword;
}

inline std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

// The load's log: the one line that names a bad number in "ops.txt" when the
// line is bad, else nothing.
inline void ExpectBadNumberNamedOnlyIfBad(const std::vector<std::string>& log, const std::string& line, bool bad) {
  if (bad) {
    EXPECT_EQ(log, std::vector<std::string>{"Ошибка , неверное число в ops.txt: " + line});
  } else {
    EXPECT_TRUE(log.empty()) << Joined(log);
  }
}

// A front end with the settings store it loads and saves through, as the
// window has one.
class StoredFrontEnd : public HeadlessFrontEnd {
 public:
  vornel::SettingsStore store;
};

// A program folder, a current directory and a user configuration folder of
// the test's own.
class SettingsStore : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(program);
    std::filesystem::create_directories(work);
    cwd.emplace(work);
  }

  std::unique_ptr<StoredFrontEnd> Load() {
    auto frontEnd = std::make_unique<StoredFrontEnd>();
    LoadSettingsInto(*frontEnd, frontEnd->store, program);
    return frontEnd;
  }
  bool Save(StoredFrontEnd& frontEnd, std::string& error) {
    return SaveSettingsOf(frontEnd, frontEnd.store, program, error);
  }
  // Saves the settings from a fresh front end; returns the file written.
  std::string SaveSettings(const ControlSettings& settings) {
    StoredFrontEnd frontEnd;
    Put(settings, frontEnd.CurrentSettings());
    std::string error;
    EXPECT_TRUE(Save(frontEnd, error)) << error;
    return ReadFile(ops);
  }
  // The password must not show anywhere the user or a log reader looks.
  static void ExpectNoPassword(const HeadlessFrontEnd& frontEnd, const std::string& error,
                               const std::string& password) {
    const RunState& run = const_cast<HeadlessFrontEnd&>(frontEnd).CurrentRun();
    EXPECT_EQ(Joined(run.log).find(password), std::string::npos) << Joined(run.log);
    EXPECT_EQ(run.status.find(password), std::string::npos);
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

inline const ControlSettings kEverythingSet = {
    "/srv/скан/горячая", "\"/opt/ocr engine/run\" %ImgF% --mode=fast", "/archive/страницы",
    true, true, true, true, -5, "ДОМЕН", "оператор", "p@ss=wörd 1"};

}  // namespace vornel::settings_test
