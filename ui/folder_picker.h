#pragma once
// The folder chooser behind the "?" buttons: a tree of the file system's
// folders under a prompt, with OK and Cancel, as the classic folder browser
// shows it. Files are not listed and no folder can be made, renamed or
// deleted from it.

#include <QDialog>
#include <QFileSystemModel>
#include <QString>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QTreeView;

namespace vornel {

class FolderPicker : public QDialog {
  Q_OBJECT

 public:
  FolderPicker(QWidget* owner, const QString& prompt);

  // Selects folder and shows it, its parents opened; a path that names no
  // folder leaves the selection empty.
  void SelectFolder(const QString& folder);
  // The selected folder's path; empty when none is selected.
  QString SelectedFolder() const;

 private:
  void KeepSelectionInView();

  QFileSystemModel model_;
  QLabel* prompt_ = nullptr;
  QTreeView* tree_ = nullptr;
  QDialogButtonBox* buttons_ = nullptr;
};

// Lets the user choose a folder for field, starting at the field's folder
// when it names one. A chosen folder replaces the field's text; cancelling
// leaves the field as it was. Modal: the owner's windows wait meanwhile.
void PickFolderInto(QWidget* owner, QLineEdit* field);

}  // namespace vornel
