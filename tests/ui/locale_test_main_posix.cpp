// The window tests that run under a locale whose character set is not UTF-8
// (ru_RU.CP1251), as a user's program would: the locale is set before
// anything reads it, and the program reads it once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cstdlib>

#include "ui/window_language.h"

int main(int argc, char** argv) {
  setenv("LC_ALL", "ru_RU.CP1251", 1);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");

  // The settings store keeps its key in the user's configuration folder:
  // give the tests one of their own.
  QTemporaryDir home;
  qputenv("HOME", home.path().toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
  qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toLocal8Bit());
  qputenv("XDG_RUNTIME_DIR", home.path().toLocal8Bit());

  QApplication application(argc, argv);
  const auto language = vornel::InstallWindowLanguage();
  QApplication::setQuitOnLastWindowClosed(false);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
