// The window's controls, built from the layout table (window_layout/): a
// loop over its rows and a switch on the kind of control. Places are pixels
// at 96 dots per inch inside tab sheets drawn 720 x 635; the anchors keep
// them in step when the window is resized.

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStringList>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <map>
#include <optional>
#include <string>

#include "ui/anchors.h"
#include "ui/limit_box.h"
#include "ui/main_window.h"
#include "ui/page_view.h"
#include "ui/readable_colors.h"
#include "window_layout/dpi_scale.h"
#include "platform/working_folder.h"
#include "window_layout/help_text.h"
#include "window_layout/main_window_layout.h"

namespace vornel {
namespace {

// The least contrast of text on its background that reads well for most eyes.
constexpr double kReadableContrast = 4.5;

// The places were drawn for Tahoma; where it is missing, the layout's
// fallback families stand in.
QFont Tahoma(int pixelHeight) {
  const QString family = QString::fromLatin1(MainWindowLayout().fontFamily);
  QStringList fallbacks;
  for (const char* fallback : FallbackFontFamilies()) fallbacks << QString::fromLatin1(fallback);
  QFont::insertSubstitutions(family, fallbacks);
  QFont font(family);
  font.setPixelSize(pixelHeight);
  return font;
}

// A child that fills its parent, with a margin on every side.
void Fill(QWidget* parent, QWidget* child, int margin) {
  auto* layout = new QVBoxLayout(parent);
  layout->setContentsMargins(margin, margin, margin, margin);
  layout->addWidget(child);
}

// There is no caption colour to ask for on every desktop; the theme's
// highlight colour is the one it uses for active, emphasised areas.
QColor ActiveCaptionColor() { return QPalette().color(QPalette::Active, QPalette::Highlight); }

// Aqua text on the caption colour, darkened where needed until it reads well.
void SetAquaOnCaptionColour(QWidget* widget) {
  QPalette palette = widget->palette();
  const QColor aqua(0x00, 0xFF, 0xFF);
  palette.setColor(QPalette::Text, aqua);
  palette.setColor(QPalette::Base, DarkenedForContrast(ActiveCaptionColor(), aqua, kReadableContrast));
  widget->setPalette(palette);
}

QPlainTextEdit* CreateMemo(const ControlLayout& row) {
  auto* memo = new QPlainTextEdit;
  memo->setReadOnly(row.options & kReadOnly);
  // The log is read, not typed into: Tab goes on to the next control.
  memo->setTabChangesFocus(row.options & kTabMovesOn);
  if (row.options & kVerticalScrollBar) memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  if (row.options & kHorizontalScrollBar) {
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  }
  if (row.options & kAquaOnCaptionColour) SetAquaOnCaptionColour(memo);
  return memo;
}

QLineEdit* CreateEdit(const ControlLayout& row) {
  auto* edit = new QLineEdit;
  if (row.options & kPassword) {
    edit->setEchoMode(QLineEdit::Password);
    // A star per character, as drawn, instead of the style's bullet.
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
  }
  return edit;
}

// A new control of the row's kind with its caption; the caller parents it.
QWidget* CreateControl(const ControlLayout& row) {
  const QString caption = QString::fromUtf8(row.caption);
  switch (row.kind) {
    case ControlKind::kTabControl:
      return new QTabWidget;
    case ControlKind::kTabSheet:
      return new QWidget;
    case ControlKind::kGroupBox: {
      auto* box = new QGroupBox;
      box->setTitle(caption);
      return box;
    }
    case ControlKind::kLabel:
      return new QLabel(caption);
    case ControlKind::kEdit:
      return CreateEdit(row);
    case ControlKind::kCheckBox:
      return new QCheckBox(caption);
    case ControlKind::kButton:
      return new QPushButton(caption);
    case ControlKind::kSpinEdit:
      return new LimitBox;
    case ControlKind::kMemo:
      return CreateMemo(row);
    case ControlKind::kPageView:
      return new PageView;
  }
  return new QWidget;
}

// Builds the table's controls and their places; widgets are owned by their
// parents, which delete them with themselves.
class LayoutBuilder {
 public:
  explicit LayoutBuilder(QMainWindow& window) : window_(window) {}

  void Add(const ControlLayout& row) {
    QWidget* widget = CreateControl(row);
    widget->setObjectName(QString::fromLatin1(row.name));
    if (row.fontPixels != 0) widget->setFont(Tahoma(row.fontPixels));
    if (*row.hint) widget->setToolTip(QString::fromUtf8(row.hint));
    Place(row, widget);
    controls_[row.name] = widget;
    previous_ = widget;
  }

  QWidget* Control(const char* name) const { return controls_.at(name); }
  const std::map<std::string, QWidget*>& Controls() const { return controls_; }

 private:
  void Place(const ControlLayout& row, QWidget* widget) {
    QWidget* parent = *row.parent ? Control(row.parent) : nullptr;
    switch (row.placement) {
      case Placement::kPage:
        // The tab control takes ownership.
        static_cast<QTabWidget*>(parent)->addTab(widget, QString::fromUtf8(row.caption));
        return;
      case Placement::kFill:
        if (parent) {
          widget->setParent(parent);
          Fill(parent, widget, row.place.left);
        } else {
          window_.setCentralWidget(widget);
        }
        return;
      case Placement::kAnchored:
        widget->setParent(parent);
        Anchors(row.parent).Add(widget, DrawnRect(row, *widget), row.anchors);
        return;
    }
  }

  // Where the control goes at the parent's drawn size, fitted to its
  // caption in the font in use (FittedPlace).
  QRect DrawnRect(const ControlLayout& row, QWidget& widget) const {
    LayoutSize captionSize{};
    if (row.kind == ControlKind::kLabel) {
      widget.adjustSize();
      captionSize = {widget.width(), widget.height()};
    }
    const int captionWidth = (row.options & kWidenToCaption) ? widget.sizeHint().width() : 0;
    std::optional<LayoutRect> previous;
    if (previous_) {
      const QRect before = previous_->geometry();
      previous = LayoutRect{before.left(), before.top(), before.width(), before.height()};
    }
    // Qt places widgets in pixels of 96 dots per inch and scales them itself.
    const LayoutRect place =
        FittedPlace(row, kDesignDpi, captionSize, captionWidth, previous ? &*previous : nullptr);
    return QRect(place.left, place.top, place.width, place.height);
  }

  // One anchor set per parent, at the parent's drawn size.
  AnchorSet& Anchors(const char* parentName) {
    AnchorSet*& anchors = anchorSets_[parentName];
    if (!anchors) {
      const LayoutSize size = FindControlLayout(parentName)->designSize;
      anchors = new AnchorSet(Control(parentName), QSize(size.width, size.height));
    }
    return *anchors;
  }

  QMainWindow& window_;
  std::map<std::string, QWidget*> controls_;
  std::map<std::string, AnchorSet*> anchorSets_;
  QWidget* previous_ = nullptr;
};

}  // namespace

void MainWindow::BuildLayout() {
  const WindowLayout& layout = MainWindowLayout();
  setObjectName(QString::fromLatin1(layout.objectName));
  setWindowTitle(QString::fromUtf8(kDesignCaption));
  setFont(Tahoma(layout.fontPixels));

  auto* statusLine = new QStatusBar(this);
  statusLine->setObjectName(QString::fromLatin1(layout.statusBarName));
  statusLine->setFixedHeight(layout.statusBarHeight);
  setStatusBar(statusLine);

  LayoutBuilder built(*this);
  for (const ControlLayout& row : MainWindowControls()) built.Add(row);
  controls_ = built.Controls();

  const auto order = MainWindowKeyboardOrder();
  for (std::size_t i = 1; i < order.size(); ++i) {
    setTabOrder(built.Control(order[i - 1]), built.Control(order[i]));
  }

  SetText("SpinEditMaxWait", std::to_string(kDefaultLimitSeconds));
  SetText("MemoHelp", HelpText(HelpSystem::kFreedesktop, {WorkingFolder(), WorkingInUserFolder()}));
  ShowSheet("TabSheetControl");
  ShowSheet("TabSheetHtm");
  resize(layout.clientSize.width, layout.clientSize.height);
  move(0, 0);
}

}  // namespace vornel
