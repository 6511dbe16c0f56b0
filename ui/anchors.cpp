#include "ui/anchors.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>

namespace vornel {
namespace {

// One axis: a child anchored to both edges grows with the parent, one
// anchored to the far edge only moves with it, any other stays put.
void AnchorAxis(int& position, int& length, bool nearEdge, bool farEdge, int growth) {
  if (nearEdge && farEdge) {
    length += growth;
  } else if (farEdge) {
    position += growth;
  }
}

}  // namespace

QRect AnchoredRect(const QRect& design, unsigned anchors, const QSize& designParent,
                   const QSize& actual) {
  int x = design.x();
  int y = design.y();
  int width = design.width();
  int height = design.height();
  AnchorAxis(x, width, anchors & kAnchorLeft, anchors & kAnchorRight,
             actual.width() - designParent.width());
  AnchorAxis(y, height, anchors & kAnchorTop, anchors & kAnchorBottom,
             actual.height() - designParent.height());
  return QRect(x, y, std::max(width, 0), std::max(height, 0));
}

AnchorSet::AnchorSet(QWidget* parent, QSize designSize)
    : QObject(parent), parent_(parent), designSize_(designSize) {
  parent_->installEventFilter(this);
}

void AnchorSet::Add(QWidget* child, QRect design, unsigned anchors) {
  entries_.push_back({child, design, anchors});
  child->setGeometry(AnchoredRect(design, anchors, designSize_, parent_->size()));
}

bool AnchorSet::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parent_ && event->type() == QEvent::Resize) Place();
  return QObject::eventFilter(watched, event);
}

void AnchorSet::Place() {
  const QSize actual = parent_->size();
  for (const Entry& entry : entries_) {
    entry.child->setGeometry(AnchoredRect(entry.design, entry.anchors, designSize_, actual));
  }
}

}  // namespace vornel
