#pragma once
// Keeps child widgets at fixed distances from chosen edges of their parent,
// the way the window was drawn: every child has a design rectangle inside a
// parent of a design size, and on each resize of the parent the edges it is
// anchored to keep their distance from the parent's matching edges. The
// anchors are those of the layout table (kAnchorLeft, ...).

#include <QObject>
#include <QRect>
#include <QSize>
#include <vector>

#include "window_layout/main_window_layout.h"

class QWidget;

namespace vornel {

// The rectangle of a child anchored by anchors, drawn at design inside a
// parent of designParent, once the parent has the size actual.
QRect AnchoredRect(const QRect& design, unsigned anchors, const QSize& designParent,
                   const QSize& actual);

// Watches one parent widget and places its anchored children. It is a child
// object of that parent, so it lives as long as the parent does.
class AnchorSet : public QObject {
  Q_OBJECT

 public:
  AnchorSet(QWidget* parent, QSize designSize);

  // Places child at design now and keeps it anchored from then on.
  void Add(QWidget* child, QRect design, unsigned anchors);
  QSize DesignSize() const { return designSize_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Entry {
    QWidget* child;
    QRect design;
    unsigned anchors;
  };
  void Place();

  QWidget* parent_;
  QSize designSize_;
  std::vector<Entry> entries_;
};

}  // namespace vornel
