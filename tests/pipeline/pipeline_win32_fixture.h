#pragma once
// The whole pipeline under Windows, as a user meets it: vornel-watch.exe
// runs the test engine through FRCMD.bat and the real cmd.exe; the engine
// asks the shell to open its page, the association (set by the buttons
// through cmd.exe) starts Vornel.exe as the relay, and the watcher takes
// the page and writes the image's text. Expected texts are written here
// once, in UTF-8.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "association/association_commands.h"
#include "pipeline/headless_front_end.h"
#include "platform/wide_win32.h"
#include "settings/settings_store.h"
#include "tests/support/test_support.h"

namespace vornel::test {

// Through the wide calls with the long-path prefix, so that the test sees
// any file whatever its name and length.
inline std::wstring LongForm(const std::string& path) { return L"\\\\?\\" + Wide(path); }

inline bool ExistsW(const std::string& path) {
  return GetFileAttributesW(LongForm(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

inline std::string FileBytesW(const std::string& path) {
  HANDLE file = CreateFileW(LongForm(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string bytes;
  char buffer[4096];
  DWORD got = 0;
  while (::ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  CloseHandle(file);
  return bytes;
}

inline bool WriteFileW(const std::string& path, const std::string& bytes) {
  HANDLE file = CreateFileW(LongForm(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  return ok && written == bytes.size();
}

class PipelineWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const std::string& folder : {program, hot})
      ASSERT_TRUE(CreateDirectoryW(Wide(folder).c_str(), nullptr));
    for (const char* name : {"Vornel.exe", "vornel-watch.exe", "vornel-test-engine.exe"})
      ASSERT_TRUE(CopyFileW(Wide(BuildBinDir() + "\\" + name).c_str(), Wide(program + name).c_str(), FALSE));
    wchar_t current[MAX_PATH + 1];
    GetCurrentDirectoryW(MAX_PATH + 1, current);
    oldDirectory = current;
    ASSERT_TRUE(SetCurrentDirectoryW(Wide(program).c_str()));
    RegisterOwnFileType(frontEnd, frontEnd, program);
    AssociateHtmWithOwnType(frontEnd, frontEnd);
  }
  void TearDown() override {
    ResetHtmAssociation(frontEnd, frontEnd);
    SetCurrentDirectoryW(oldDirectory.c_str());
  }

  // The settings of a run over the hot folder with the test engine, which
  // deletes each image once its text is whole.
  Settings RunSettings() const {
    Settings settings;
    settings.hotFolder = hot;
    settings.engineCommand = "\"" + program + "vornel-test-engine.exe\" %ImgF%";
    settings.limitSeconds = 30;
    settings.deleteImages = true;
    return settings;
  }

  // Saves the settings to "ops.txt", writes one image of each name with
  // pageLine as its first line, and runs vornel-watch.exe once with its
  // output in a pipe: the log in UTF-8.
  std::string WatchOnce(const Settings& settings, const std::vector<std::string>& names,
                        const std::string& pageLine, const std::vector<std::string>& env = {}) {
    std::string error;
    EXPECT_TRUE(SettingsStore().Save(settings, program, error)) << error;
    for (const std::string& name : names) EXPECT_TRUE(WriteFileW(hot + "\\" + name, pageLine + "\r\n")) << name;
    std::string output;
    EXPECT_EQ(RunProgram({program + "vornel-watch.exe", "--once"}, env, program, &output), 0) << output;
    return output;
  }

  // One image of each name in the hot folder; one run of vornel-watch.exe
  // with the settings (RunSettings() when none), whose output it returns.
  // Each image gets its text beside it and is deleted.
  std::string RunOverImages(const std::vector<std::string>& names, const std::string& pageLine,
                            const std::optional<Settings>& settings = std::nullopt) {
    const std::string output = WatchOnce(settings ? *settings : RunSettings(), names, pageLine);
    EXPECT_EQ(output.find("Ошибка"), std::string::npos) << output;
    for (const std::string& name : names) {
      SCOPED_TRACE(name);
      const std::string image = hot + "\\" + name;
      const std::string stem = image.substr(0, image.rfind('.'));
      EXPECT_NE(output.find("обработан файл " + image), std::string::npos) << output;
      texts.push_back(FileBytesW(stem + ".txt"));
      EXPECT_FALSE(ExistsW(image)) << "the image is deleted once its text is whole";
    }
    return output;
  }

  TempDir dir;
  std::string program = dir / "program\\";
  std::string hot = dir / "Горячая папка";
  std::wstring oldDirectory;
  HeadlessFrontEnd frontEnd;
  std::vector<std::string> texts;  // the bytes of each image's text file
};

}  // namespace vornel::test
