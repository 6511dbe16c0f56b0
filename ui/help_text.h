#pragma once
// The text of the "Помощь - Help" tab.

#include <QString>

namespace vornel {

QString HelpText();

}  // namespace vornel
