#include "ui/folder_picker.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QScreen>
#include <algorithm>

namespace vornel {
namespace {

// Centred on the monitor that shows the owner, kept on it when larger.
void CentreOnOwnersScreen(QWidget& dialog, const QWidget& owner) {
  const QScreen* screen = owner.screen();
  if (!screen) return;
  const QRect area = screen->geometry();
  const QSize size = dialog.size();
  dialog.move(area.left() + std::max(0, (area.width() - size.width()) / 2),
              area.top() + std::max(0, (area.height() - size.height()) / 2));
}

}  // namespace

void PickFolderInto(QWidget* owner, QLineEdit* field) {
  const QString current = field->text();
  const QString start = !current.isEmpty() && QDir(current).exists() ? current : QString();
  QFileDialog dialog(owner, QStringLiteral(" Выбор каталога "), start);
  dialog.setFileMode(QFileDialog::Directory);
  // Folders only, and no making, renaming or deleting of folders from here.
  dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::ReadOnly);
  dialog.adjustSize();
  CentreOnOwnersScreen(dialog, *owner);
  if (dialog.exec() != QDialog::Accepted) return;
  const QStringList chosen = dialog.selectedFiles();
  if (!chosen.isEmpty() && !chosen.front().isEmpty()) {
    field->setText(QDir::toNativeSeparators(chosen.front()));
  }
}

}  // namespace vornel
