// A run in the window under ru_RU.CP1251 (see locale_test_main_posix.cpp):
// the hot folder and the image are named in CP1251 bytes on disk, the user
// types the folder in the window, and the log shows the names as they read.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

#include <filesystem>

#include "pipeline/workspace.h"
#include "tests/ui/window_test_support.h"

namespace vornel::test {
namespace {

TEST(WindowUnderCp1251, LogShowsTheNamesOfTheDisk) {
  ASSERT_TRUE(LocaleInstalled("ru_RU.CP1251")) << "ru_RU.CP1251 is missing: setup.sh makes it";
  TempDir temp;
  const std::string folder = temp.path() + "/";
  // "Сканы" and "лист 1.png" as a program under this locale makes them.
  std::filesystem::create_directories(folder + "\xD1\xEA\xE0\xED\xFB");
  WriteFile(folder + "\xD1\xEA\xE0\xED\xFB/\xEB\xE8\xF1\xF2 1.png", "not really a picture");
  // The engine writes its page into the temporary folder it is given and
  // hands it over as the relay would.
  WriteFile(folder + "engine.sh",
            "printf '<html><body><p>Hello from the engine</p></body></html>' > \"$TMPDIR/FR1.htm\"\n"
            "printf '%s' \"$TMPDIR/FR1.htm\" > '" + folder + "Flag.txt'\n");

  MainWindow window(folder, WorkspaceIn(folder));
  window.show();
  const auto find = [&](const char* name) { return window.findChild<QWidget*>(QString::fromLatin1(name)); };
  static_cast<QLineEdit*>(find("EditDirImg"))->setText(QString::fromStdString(folder + "Сканы"));
  static_cast<QLineEdit*>(find("EditCmdFR"))->setText(QString::fromStdString("/bin/sh " + folder + "engine.sh %ImgF%"));
  static_cast<QSpinBox*>(find("SpinEditMaxWait"))->setValue(30);
  {
    RunWatchdog watchdog(window, 20000);
    static_cast<QPushButton*>(find("ButtonStartOne"))->click();
    WaitForRunEnd(window);
    EXPECT_FALSE(watchdog.fired());
  }

  const QString log = static_cast<QPlainTextEdit*>(find("MLog"))->toPlainText();
  EXPECT_TRUE(log.endsWith(QString::fromStdString("обработан файл " + folder + "Сканы/лист 1.png")))
      << log.toStdString();
  EXPECT_FALSE(log.contains(QStringLiteral("Ошибка"))) << log.toStdString();
  EXPECT_NE(ReadFile(folder + "\xD1\xEA\xE0\xED\xFB/\xEB\xE8\xF1\xF2 1.txt").find("Hello from the engine"),
            std::string::npos);
}

}  // namespace
}  // namespace vornel::test
