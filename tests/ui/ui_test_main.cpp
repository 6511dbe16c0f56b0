// The window tests need one application object for the whole binary, on
// Qt's offscreen platform unless another one is asked for (also while CTest
// lists the tests, which happens without the tests' environment).
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "ui/window_language.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");

  // The settings store keeps its key in the user's configuration folder:
  // give the tests one of their own.
  QTemporaryDir home;
  qputenv("HOME", home.path().toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
  qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toLocal8Bit());
  qputenv("XDG_RUNTIME_DIR", home.path().toLocal8Bit());

  QApplication application(argc, argv);
  // Qt's own texts in the window's language, as the program has them.
  const auto language = vornel::InstallWindowLanguage();
  // Tests close windows without ending anything.
  QApplication::setQuitOnLastWindowClosed(false);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
