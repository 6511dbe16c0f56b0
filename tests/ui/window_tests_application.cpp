#include "tests/ui/window_tests_application.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "ui/window_language.h"

namespace vornel::test {

int RunWindowTests(int argc, char** argv) {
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
  const auto language = InstallWindowLanguage();
  // Tests close windows without ending anything.
  QApplication::setQuitOnLastWindowClosed(false);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

}  // namespace vornel::test
