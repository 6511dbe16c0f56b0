#include "ui/limit_box.h"

#include <QLineEdit>
#include <climits>

namespace vornel {

LimitBox::LimitBox(QWidget* parent) : QSpinBox(parent) {
  setRange(INT_MIN, INT_MAX);
  // Typing reaches the editor's signal; a value set by the program changes
  // the editor quietly and reaches only the box's own signal.
  connect(lineEdit(), &QLineEdit::textChanged, this, [this] { emit LimitChanged(Limit()); });
  connect(this, &QSpinBox::textChanged, this, [this] { emit LimitChanged(Limit()); });
}

int LimitBox::Limit() const {
  bool ok = false;
  const int value = locale().toInt(lineEdit()->text(), &ok);
  return ok ? value : 0;
}

}  // namespace vornel
