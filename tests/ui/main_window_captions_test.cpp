// Every caption of the window is whole with the font actually in use: each
// control's text, measured with its font's metrics, fits the room the
// control gives it, the control lies inside its parent, and no sibling
// covers it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>

#include "tests/ui/window_test_support.h"

namespace vornel::test {
namespace {

int TextWidth(const QWidget& widget, const QString& text) {
  return QFontMetrics(widget.font()).size(Qt::TextShowMnemonic, text).width();
}

// Why the caption of widget is not whole; empty when it is.
QString CutCaption(QWidget& widget) {
  const QFontMetrics metrics(widget.font());
  QStyle& style = *widget.style();
  QString text;
  QRect room;  // where the text is drawn, in the widget's coordinates
  if (auto* box = qobject_cast<QGroupBox*>(&widget)) {
    text = box->title();
    if (text.isEmpty()) return {};
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = text;
    option.lineWidth = 1;
    option.textAlignment = box->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect label = style.subControlRect(QStyle::CC_GroupBox, &option,
                                             QStyle::SC_GroupBoxLabel, box);
    room = QRect(label.left(), label.top(), box->width() - label.left(), label.height());
  } else if (auto* check = qobject_cast<QCheckBox*>(&widget)) {
    text = check->text();
    QStyleOptionButton option;
    option.initFrom(check);
    option.text = text;
    room = style.subElementRect(QStyle::SE_CheckBoxContents, &option, check);
  } else if (auto* button = qobject_cast<QPushButton*>(&widget)) {
    text = button->text();
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = text;
    if (button->autoDefault() || button->isDefault()) {
      option.features |= QStyleOptionButton::AutoDefaultButton;
    }
    room = style.subElementRect(QStyle::SE_PushButtonContents, &option, button);
  } else if (auto* label = qobject_cast<QLabel*>(&widget)) {
    text = label->text();
    room = label->contentsRect();
  } else {
    return {};
  }
  if (text.isEmpty()) return {};
  const int needed = TextWidth(widget, text);
  if (needed > room.width() || metrics.height() > widget.height()) {
    return QStringLiteral("\"%1\" needs %2 x %3, has %4 x %5")
        .arg(text)
        .arg(needed)
        .arg(metrics.height())
        .arg(room.width())
        .arg(widget.height());
  }
  QWidget* parent = widget.parentWidget();
  if (!parent->rect().contains(widget.geometry())) {
    return QStringLiteral("\"%1\" runs out of its parent %2").arg(text, parent->objectName());
  }
  for (QObject* child : parent->children()) {
    auto* sibling = qobject_cast<QWidget*>(child);
    if (!sibling || sibling == &widget || !sibling->isVisible() || sibling->isWindow()) continue;
    if (sibling->geometry().intersects(widget.geometry())) {
      return QStringLiteral("\"%1\" is covered by %2").arg(text, sibling->objectName());
    }
  }
  return {};
}

// Tabs are drawn whole when each has at least its text and the tab's own
// spacing, and lies inside the bar.
QStringList CutTabs(QTabBar& bar) {
  QStringList cut;
  const int spacing = bar.style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, &bar);
  for (int i = 0; i < bar.count(); ++i) {
    const QRect tab = bar.tabRect(i);
    if (tab.width() < TextWidth(bar, bar.tabText(i)) + spacing || !bar.rect().contains(tab)) {
      cut << bar.tabText(i);
    }
  }
  return cut;
}

// Looks at every tab of the window and of the last document, as a user
// would, and lists every caption that is not whole.
QStringList CutCaptions(WindowUnderTest& form) {
  QStringList cut;
  auto* pages = form.Find<QTabWidget>("PageControlMain");
  auto* documents = form.Find<QTabWidget>("PageControlDoc");
  for (int page = 0; page < pages->count(); ++page) {
    for (int document = 0; document < documents->count(); ++document) {
      pages->setCurrentIndex(page);
      documents->setCurrentIndex(document);
      QApplication::processEvents();
      for (QWidget* widget : form.window().findChildren<QWidget*>()) {
        if (!widget->isVisible()) continue;
        if (auto* bar = qobject_cast<QTabBar*>(widget)) {
          cut << CutTabs(*bar);
        } else if (const QString why = CutCaption(*widget); !why.isEmpty()) {
          cut << QStringLiteral("%1: %2").arg(widget->objectName(), why);
        }
      }
    }
  }
  cut.removeDuplicates();
  pages->setCurrentIndex(0);
  documents->setCurrentIndex(0);
  return cut;
}

TEST(WindowCaptions, EveryCaptionIsWholeAtTheDefaultSizeAndWhenTheWindowGrows) {
  WindowUnderTest form;
  MainWindow& window = form.Open();
  window.show();
  QApplication::processEvents();
  ASSERT_EQ(window.size(), QSize(728, 682));
  const QStringList atDefaultSize = CutCaptions(form);
  EXPECT_EQ(atDefaultSize, QStringList()) << atDefaultSize.join(QLatin1Char('\n')).toStdString();

  // A new size reaches the sheets through the platform's queue of window
  // events; wait (bounded) until it has.
  auto* sheet = form.Find<QWidget>("TabSheetControl");
  const QSize grown = sheet->size() + QSize(200, 120);
  window.resize(window.size() + QSize(200, 120));
  for (int round = 0; round < 200 && sheet->size() != grown; ++round) {
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  ASSERT_EQ(sheet->size(), grown);
  const QStringList atGrownSize = CutCaptions(form);
  EXPECT_EQ(atGrownSize, QStringList()) << atGrownSize.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace vornel::test
