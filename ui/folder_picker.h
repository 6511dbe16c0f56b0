#pragma once
// The folder chooser behind the "?" buttons.

class QLineEdit;
class QWidget;

namespace vornel {

// Lets the user choose a folder for field, starting at the field's folder
// when it names one. A chosen folder replaces the field's text; cancelling
// leaves the field as it was. Modal: the owner's windows wait meanwhile.
void PickFolderInto(QWidget* owner, QLineEdit* field);

}  // namespace vornel
