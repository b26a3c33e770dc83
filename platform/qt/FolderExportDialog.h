#pragma once
// The small dialog of a folder export: the target format (PNG or BMP), whether
// the sub-folders come too, and the target folder, typed or chosen with a
// folder chooser. OK needs a folder.

#include "Dialogs.h"

#include <QDialog>

class QCheckBox;
class QDialogButtonBox;
class QLineEdit;
class QRadioButton;

class TFolderExportDialog : public QDialog {
    Q_OBJECT

public:
    explicit TFolderExportDialog(const FolderExportSettings& start, QWidget* parent = nullptr);

    FolderExportSettings Settings() const;

    QRadioButton* PngButton = nullptr;
    QRadioButton* BmpButton = nullptr;
    QCheckBox* SubfoldersBox = nullptr;
    QLineEdit* FolderEdit = nullptr;
    QDialogButtonBox* Buttons = nullptr;

private:
    void chooseFolder();
    void enableOk();
};
