#include "QtDialogs.h"

#include "DialogFileName.h"
#include "QtStrings.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

void QtDialogs::showError(const QString& caption, const QString& text) {
    MakeErrorBox(caption, text)->exec();
}

bool QtDialogs::executeSave(SaveDialogSettings& settings) {
    QFileDialog dialog(QApplication::activeWindow());
    ConfigureSaveDialog(dialog, settings);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    settings.FileName = FileNameFromDialog(dialog.selectedFiles().constFirst(), settings.FileName);
    return true;
}

std::unique_ptr<QMessageBox> QtDialogs::MakeErrorBox(const QString& caption, const QString& text) {
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, caption, text, QMessageBox::Ok);
    box->setWindowModality(Qt::ApplicationModal);
    return box;
}

void QtDialogs::ConfigureSaveDialog(QFileDialog& dialog, const SaveDialogSettings& settings) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !settings.OverwritePrompt);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!settings.Title.empty())
        dialog.setWindowTitle(ToQString(settings.Title));
    QStringList nameFilters;
    for (const FilterEntry& entry : ParseFilter(settings.Filter))
        nameFilters << NameFilterFor(entry);
    dialog.setNameFilters(nameFilters);
    if (settings.FilterIndex >= 1 && settings.FilterIndex <= nameFilters.size())
        dialog.selectNameFilter(nameFilters.at(settings.FilterIndex - 1));
    dialog.setDefaultSuffix(ToQString(settings.DefaultExt));
    // A starting folder that Qt cannot name opens the dialog above it, with
    // the rest of the way in front of the name (see FileNameFromDialog).
    DialogStart start = DialogStartFor(settings.InitialDir);
    if (!start.folder.empty())
        dialog.setDirectory(FileNameToQString(start.folder));
    std::string name = settings.FileName;
    if (!start.rest.empty())
        name = start.rest + "/" + name;
    dialog.selectFile(FileNameToQString(name));
}

QString QtDialogs::NameFilterFor(const FilterEntry& entry) {
    QString description = ToQString(entry.description);
    QString masks = ToQString(entry.mask).replace(';', ' ');
    if (description.endsWith('(' + masks + ')'))
        return description;
    return description + " (" + masks + ')';
}
