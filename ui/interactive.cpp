#include "ui/interactive.h"

#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "ui/main_window.h"
#include "ui/window_language.h"

namespace vornel {
namespace {

// VORNEL_SHOW_TAB=N opens the window on its tab N (counted from 0), and
// N.M also on tab M of the last document, so that every tab can be looked
// at, for example in screenshots. Anything else keeps the first tab.
void ShowRequestedTab(QWidget& window) {
  const QString request = qEnvironmentVariable("VORNEL_SHOW_TAB");
  if (request.isEmpty()) return;
  const QStringList parts = request.split(QLatin1Char('.'));
  bool ok = false;
  const int main = parts[0].toInt(&ok);
  if (!ok) return;
  if (auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("PageControlMain"))) {
    tabs->setCurrentIndex(main);
  }
  if (parts.size() > 1) {
    const int doc = parts[1].toInt(&ok);
    auto* docTabs = window.findChild<QTabWidget*>(QStringLiteral("PageControlDoc"));
    if (ok && docTabs) docTabs->setCurrentIndex(doc);
  }
}

// VORNEL_SHOW_FOLDER_PICKER=1 opens the hot folder's chooser as soon as the
// window shows, so that it can be looked at as well.
void ShowRequestedFolderPicker(QWidget& window) {
  if (qEnvironmentVariable("VORNEL_SHOW_FOLDER_PICKER") != QLatin1String("1")) return;
  if (auto* button = window.findChild<QPushButton*>(QStringLiteral("ButtonGetDirImg"))) {
    QTimer::singleShot(0, button, &QPushButton::click);
  }
}

}  // namespace

int RunInteractive(int argc, char** argv) {
  QApplication application(argc, argv);
  const auto language = InstallWindowLanguage();
  int result = 0;
  {
    // Creation loads the settings, destruction saves them.
    MainWindow window;
    ShowRequestedTab(window);
    window.show();
    ShowRequestedFolderPicker(window);
    result = application.exec();
  }
  return result;
}

}  // namespace vornel
