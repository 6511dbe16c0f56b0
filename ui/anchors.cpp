/*
 * Qt wrappers over the layout table's anchoring: the free AnchoredRect converts QRect and QSize
 * into LayoutRect and LayoutSize, calls the table's version, and converts back. AnchorSet filters
 * its parent's events, records each added child, and places every recorded child again on each
 * Resize.
 */
#include "ui/anchors.h"

#include <QEvent>
#include <QWidget>

namespace vornel {

QRect AnchoredRect(const QRect& design, unsigned anchors, const QSize& designParent,
                   const QSize& actual) {
  const LayoutRect placed =
      AnchoredRect(LayoutRect{design.x(), design.y(), design.width(), design.height()}, anchors,
                   LayoutSize{designParent.width(), designParent.height()},
                   LayoutSize{actual.width(), actual.height()});
  return QRect(placed.left, placed.top, placed.width, placed.height);
}

AnchorSet::AnchorSet(QWidget* parent, QSize designSize)
    : QObject(parent), parent_(parent), designSize_(designSize) {
  // Without this filter the children would stay where Add placed them.
  parent_->installEventFilter(this);
}

void AnchorSet::Add(QWidget* child, QRect design, unsigned anchors) {
  entries_.push_back({child, design, anchors});
  child->setGeometry(AnchoredRect(design, anchors, designSize_, parent_->size()));
}

bool AnchorSet::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parent_ && event->type() == QEvent::Resize) Place();
  // Passing the event on leaves the parent's own resize handling untouched.
  return QObject::eventFilter(watched, event);
}

void AnchorSet::Place() {
  const QSize actual = parent_->size();
  for (const Entry& entry : entries_) {
    entry.child->setGeometry(AnchoredRect(entry.design, entry.anchors, designSize_, actual));
  }
}

}  // namespace vornel
