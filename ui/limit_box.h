#pragma once
// The limit's spin box. The limit is whatever its text says at the moment,
// also while the text is no whole number yet (empty, a lone "-"), in which
// case it counts as 0; a plain spin box reports only complete numbers.

#include <QSpinBox>

namespace vornel {

class LimitBox : public QSpinBox {
  Q_OBJECT

 public:
  explicit LimitBox(QWidget* parent = nullptr);
  // The limit the text gives now.
  int Limit() const;

 signals:
  void LimitChanged(int limit);
};

}  // namespace vornel
