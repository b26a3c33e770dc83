/*
 * Lets the user edit a FolderExportSettings through widgets that hold the only working copy. The
 * constructor fills them from the starting values, and Settings() builds a fresh result from
 * whatever they show at the time of the call. Typing and browsing both end in a text change of the
 * folder field, which is what switches OK on and off.
 */
#include "FolderExportDialog.h"

#include "DialogFileName.h"
#include "QtStrings.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

TFolderExportDialog::TFolderExportDialog(const FolderExportSettings& start, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle("Экспорт папки");
    PngButton = new QRadioButton("PNG", this);
    BmpButton = new QRadioButton("BMP", this);
    (start.png ? PngButton : BmpButton)->setChecked(true);
    SubfoldersBox = new QCheckBox("Включая подпапки", this);
    SubfoldersBox->setChecked(start.subfolders);
    FolderEdit = new QLineEdit(FileNameToQString(start.folder), this);
    auto* browse = new QPushButton("Обзор...", this);
    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto* formats = new QHBoxLayout;
    formats->addWidget(PngButton);
    formats->addWidget(BmpButton);
    formats->addStretch();
    auto* folder = new QHBoxLayout;
    folder->addWidget(FolderEdit, 1);
    folder->addWidget(browse);
    auto* form = new QFormLayout(this);
    form->addRow("Формат:", formats);
    form->addRow(SubfoldersBox);
    form->addRow("Папка:", folder);
    form->addRow(Buttons);

    connect(browse, &QPushButton::clicked, this, &TFolderExportDialog::chooseFolder);
    connect(FolderEdit, &QLineEdit::textChanged, this, &TFolderExportDialog::enableOk);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The starting folder was set before textChanged was connected, so OK gets its first state
    // from this direct call.
    enableOk();
}

FolderExportSettings TFolderExportDialog::Settings() const {
    FolderExportSettings settings;
    settings.png = PngButton->isChecked();
    settings.subfolders = SubfoldersBox->isChecked();
    settings.folder = FileNameFromDialog(FolderEdit->text());
    return settings;
}

// Qt's own folder chooser, which may also make a new folder.
void TFolderExportDialog::chooseFolder() {
    QString chosen = QFileDialog::getExistingDirectory(
        this, "Папка для экспорта", FolderEdit->text(),
        QFileDialog::DontUseNativeDialog | QFileDialog::ShowDirsOnly);
    // A cancelled chooser returns an empty string, and the folder typed before stays. Otherwise
    // setText emits textChanged, which runs enableOk.
    if (!chosen.isEmpty())
        FolderEdit->setText(chosen);
}

void TFolderExportDialog::enableOk() {
    // Spaces alone count as no folder.
    Buttons->button(QDialogButtonBox::Ok)->setEnabled(!FolderEdit->text().trimmed().isEmpty());
}
