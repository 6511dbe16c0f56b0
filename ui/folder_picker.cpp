#include "ui/folder_picker.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

namespace vornel {
namespace {

constexpr QSize kPickerSize(360, 420);

// Half the difference between the monitor's size and the dialog's, counted
// from the monitor's top-left corner: centred on the monitor that shows the
// owner, kept on it when larger.
void CentreOnOwnersScreen(QWidget& dialog, const QWidget& owner) {
  const QScreen* screen = owner.screen();
  if (!screen) return;
  const QRect area = screen->geometry();
  const QSize size = dialog.frameGeometry().size();
  dialog.move(area.left() + std::max(0, (area.width() - size.width()) / 2),
              area.top() + std::max(0, (area.height() - size.height()) / 2));
}

}  // namespace

FolderPicker::FolderPicker(QWidget* owner, const QString& prompt) : QDialog(owner) {
  setObjectName(QStringLiteral("FolderPicker"));
  // A window of its own does not take on its owner's font by itself.
  if (owner) setFont(owner->font());
  // Shown in the title bar and, since a bare X server has none, above the
  // tree as well.
  setWindowTitle(prompt);

  // Folders only, the file system's root at the top; nothing can be changed.
  model_.setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
  model_.setReadOnly(true);
  model_.setRootPath(QString());

  prompt_ = new QLabel(prompt, this);
  prompt_->setObjectName(QStringLiteral("prompt"));
  tree_ = new QTreeView(this);
  tree_->setObjectName(QStringLiteral("folderTree"));
  tree_->setModel(&model_);
  tree_->setHeaderHidden(true);
  for (int column = 1; column < model_.columnCount(); ++column) tree_->hideColumn(column);
  tree_->setSelectionMode(QAbstractItemView::SingleSelection);
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);

  buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons_->button(QDialogButtonBox::Ok)->setEnabled(false);
  connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            buttons_->button(QDialogButtonBox::Ok)->setEnabled(current.isValid());
          });
  // The tree fills in as folders are read; keep the selected one in view.
  connect(&model_, &QFileSystemModel::directoryLoaded, this, [this] { KeepSelectionInView(); });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(prompt_);
  layout->addWidget(tree_);
  layout->addWidget(buttons_);
  resize(kPickerSize);
}

void FolderPicker::SelectFolder(const QString& folder) {
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) return;
  const QModelIndex index = model_.index(QDir(folder).absolutePath());
  if (!index.isValid()) return;
  tree_->setCurrentIndex(index);
  KeepSelectionInView();
}

QString FolderPicker::SelectedFolder() const {
  const QModelIndex current = tree_->currentIndex();
  return current.isValid() ? model_.filePath(current) : QString();
}

void FolderPicker::KeepSelectionInView() {
  const QModelIndex current = tree_->currentIndex();
  if (current.isValid()) tree_->scrollTo(current, QAbstractItemView::PositionAtCenter);
}

void PickFolderInto(QWidget* owner, QLineEdit* field) {
  FolderPicker picker(owner, QStringLiteral(" Выбор каталога "));
  picker.SelectFolder(field->text());
  CentreOnOwnersScreen(picker, *owner);
  if (picker.exec() != QDialog::Accepted) return;
  const QString chosen = picker.SelectedFolder();
  if (!chosen.isEmpty()) field->setText(QDir::toNativeSeparators(chosen));
}

}  // namespace vornel
