#include "ui/folder_picker.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>

namespace vornel {

void PickFolderInto(QWidget* owner, QLineEdit* field) {
  const QString current = field->text();
  const QString start = !current.isEmpty() && QDir(current).exists() ? current : QString();
  const QString chosen = QFileDialog::getExistingDirectory(
      owner, QStringLiteral(" Выбор каталога "), start, QFileDialog::ShowDirsOnly);
  if (!chosen.isEmpty()) field->setText(QDir::toNativeSeparators(chosen));
}

}  // namespace vornel
