#include "ui/window_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

namespace vornel {

std::unique_ptr<QTranslator> InstallWindowLanguage() {
  auto translator = std::make_unique<QTranslator>();
  // "qt_ru" covers every Qt module that has a Russian translation.
  if (!translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qt"),
                        QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    return nullptr;
  }
  QCoreApplication::installTranslator(translator.get());
  return translator;
}

}  // namespace vornel
