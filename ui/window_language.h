#pragma once
// Qt's own texts (standard buttons, dialogs, context menus) in the window's
// language, Russian, where Qt's translations are installed.

#include <QTranslator>
#include <memory>

namespace vornel {

// Installs Qt's Russian translation into the running application and
// returns it; it stays in use as long as the returned object lives. Null
// when the translation is not installed: Qt's texts then stay English.
std::unique_ptr<QTranslator> InstallWindowLanguage();

}  // namespace vornel
