/*
 * Runs each dialog modally and turns what the user did into a return value or into changes to the
 * caller's settings. Settings passed by reference are written only after the dialog was accepted,
 * so a cancelled call leaves them as they were. The save dialog is prepared by
 * ConfigureSaveDialog, which parses the filter string into parallel lists of name filters and
 * extensions; FollowFileTypeChoice relies on their common order to keep the name in step with the
 * file type.
 */
#include "QtDialogs.h"

#include "DialogFileName.h"
#include "FolderExportDialog.h"
#include "QtStrings.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>
#include <vector>

namespace {

// "png" for the mask "*.png"; empty for a mask that names no one extension.
QString extensionOfMask(const std::string& mask) {
    // "*.*" fails on its second asterisk, "*.bmp;*.dib" on the semicolon and "*." on its length,
    // so none of them gives an extension.
    QString text = ToQString(mask);
    if (!text.startsWith("*.") || text.size() < 3 || text.contains(';') ||
        text.indexOf('*', 1) >= 0)
        return {};
    return text.mid(2);
}

} // namespace

void QtDialogs::showError(const QString& caption, const QString& text) {
    // The temporary that owns the box lives to the end of this statement, so the box outlasts
    // exec().
    MakeErrorBox(caption, text)->exec();
}

bool QtDialogs::executeSave(SaveDialogSettings& settings) {
    QFileDialog dialog(QApplication::activeWindow());
    ConfigureSaveDialog(dialog, settings);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    settings.FileName = FileNameFromDialog(dialog.selectedFiles().constFirst(), settings.FileName);
    // FilterIndex counts from 1 and the list from 0: the second type is found at 1 and stored as
    // 2. A type that is not found leaves the old index.
    if (qsizetype chosen = dialog.nameFilters().indexOf(dialog.selectedNameFilter()); chosen >= 0)
        settings.FilterIndex = static_cast<int>(chosen) + 1;
    return true;
}

bool QtDialogs::executeOpen(OpenDialogSettings& settings) {
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    QStringList nameFilters;
    for (const FilterEntry& entry : ParseFilter(settings.Filter))
        nameFilters << NameFilterFor(entry);
    dialog.setNameFilters(nameFilters);
    // An index outside 1 to the number of filters, such as 0, selects nothing here and leaves the
    // choice to the dialog.
    if (settings.FilterIndex >= 1 && settings.FilterIndex <= nameFilters.size())
        dialog.selectNameFilter(nameFilters.at(settings.FilterIndex - 1));
    DialogStart start = DialogStartFor(settings.InitialDir);
    if (!start.folder.empty())
        dialog.setDirectory(FileNameToQString(start.folder));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    // Only the file name is handed back; FilterIndex keeps the value it came with.
    settings.FileName = FileNameFromDialog(dialog.selectedFiles().constFirst());
    return true;
}

// Returns the position of the pressed button in question.buttons, whatever order the desktop's
// style shows them in. With three buttons the middle one gives 1, and Escape gives 2, the last.
// With no captions Qt supplies its own OK button, which is not in the list, so the answer is -1.
int QtDialogs::ask(const Question& question) {
    QMessageBox box(QMessageBox::Question, question.caption, question.text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    std::vector<QPushButton*> buttons;
    for (const QString& caption : question.buttons)
        buttons.push_back(box.addButton(caption, buttons.empty() ? QMessageBox::AcceptRole
                                                                 : QMessageBox::RejectRole));
    // front() and back() need a button to exist. A single button serves as both the default and
    // the Escape button.
    if (!buttons.empty()) {
        box.setDefaultButton(buttons.front());
        box.setEscapeButton(buttons.back());
    }
    if (!question.details.isEmpty())
        box.setDetailedText(question.details);
    box.exec();
    auto chosen = std::find(buttons.begin(), buttons.end(), box.clickedButton());
    return chosen == buttons.end() ? -1 : static_cast<int>(chosen - buttons.begin());
}

std::optional<int> QtDialogs::askNumber(const QString& caption, const QString& label, int value,
                                        int minimum, int maximum) {
    bool ok = false;
    int number = QInputDialog::getInt(QApplication::activeWindow(), caption, label, value, minimum,
                                      maximum, 1, &ok);
    // getInt returns a number even when cancelled, so only `ok` tells the two cases apart.
    return ok ? std::optional<int>(number) : std::nullopt;
}

void QtDialogs::inform(const QString& caption, const QString& text, const QString& details) {
    QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    if (!details.isEmpty())
        box.setDetailedText(details);
    box.exec();
}

bool QtDialogs::askFolderExport(FolderExportSettings& settings) {
    TFolderExportDialog dialog(settings, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    settings = dialog.Settings();
    return true;
}

std::unique_ptr<QMessageBox> QtDialogs::MakeErrorBox(const QString& caption, const QString& text) {
    // The box has no parent, so the returned pointer is its only owner.
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, caption, text, QMessageBox::Ok);
    box->setWindowModality(Qt::ApplicationModal);
    return box;
}

void QtDialogs::ConfigureSaveDialog(QFileDialog& dialog, const SaveDialogSettings& settings) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Qt's option is the negative of the setting, hence the inversion.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !settings.OverwritePrompt);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!settings.Title.empty())
        dialog.setWindowTitle(ToQString(settings.Title));
    QStringList nameFilters, extensions;
    // Both lists get one entry per filter, an empty extension included, so that an index into one
    // is valid for the other.
    for (const FilterEntry& entry : ParseFilter(settings.Filter)) {
        nameFilters << NameFilterFor(entry);
        extensions << extensionOfMask(entry.mask);
    }
    dialog.setNameFilters(nameFilters);
    if (settings.FilterIndex >= 1 && settings.FilterIndex <= nameFilters.size())
        dialog.selectNameFilter(nameFilters.at(settings.FilterIndex - 1));
    // DefaultExt is the suffix until a file type is chosen in the dialog; FollowFileTypeChoice
    // then replaces it.
    dialog.setDefaultSuffix(ToQString(settings.DefaultExt));
    FollowFileTypeChoice(dialog, nameFilters, extensions);
    // A starting folder that Qt cannot name opens the dialog above it, with
    // the rest of the way in front of the name (see FileNameFromDialog).
    DialogStart start = DialogStartFor(settings.InitialDir);
    if (!start.folder.empty())
        dialog.setDirectory(FileNameToQString(start.folder));
    // With the rest "a/b" and the name "unit.bmp", the box shows "a/b/unit.bmp".
    std::string name = settings.FileName;
    if (!start.rest.empty())
        name = start.rest + "/" + name;
    dialog.selectFile(FileNameToQString(name));
}

// A name typed without an extension takes the one of the file type chosen
// last, and the name in the box changes its extension with the type when it
// had the extension of one of the types: "unit.bmp" becomes "unit.png".
void QtDialogs::FollowFileTypeChoice(QFileDialog& dialog, const QStringList& nameFilters,
                                     const QStringList& extensions) {
    // The lists are captured by value because the connection outlives this call. The dialog may be
    // captured by reference, since it is the sender and the connection ends with it.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog, nameFilters, extensions](const QString& chosen) {
                         qsizetype at = nameFilters.indexOf(chosen);
                         // A type without a single extension, such as "*.*", leaves both the
                         // suffix and the name alone.
                         if (at < 0 || extensions.at(at).isEmpty())
                             return;
                         dialog.setDefaultSuffix(extensions.at(at));
                         // This is the object name of the name box inside Qt's own dialog, so it
                         // depends on DontUseNativeDialog. If no such child is found, only the
                         // default suffix changes.
                         if (auto* name = dialog.findChild<QLineEdit*>("fileNameEdit"))
                             name->setText(
                                 WithExtensionOfType(name->text(), extensions, extensions.at(at)));
                     });
}

QString QtDialogs::WithExtensionOfType(const QString& name, const QStringList& extensions,
                                       const QString& extension) {
    qsizetype dot = name.lastIndexOf('.');
    // A dot before the last slash belongs to a folder: "a.b/unit" has no extension and comes back
    // unchanged.
    if (dot < 0 || dot < name.lastIndexOf('/'))
        return name;
    QString current = name.mid(dot + 1);
    // "unit.BMP" becomes "unit.png" when "bmp" is known, while "scan.v2" keeps its ending. Empty
    // entries are skipped because a name ending in a dot would match them.
    for (const QString& known : extensions)
        if (!known.isEmpty() && current.compare(known, Qt::CaseInsensitive) == 0)
            return name.left(dot + 1) + extension;
    return name;
}

// Qt separates masks by spaces, so "Bitmaps" with "*.bmp;*.dib" becomes "Bitmaps (*.bmp *.dib)".
// The dialog reports the chosen type as this same text, and executeSave and FollowFileTypeChoice
// look it up by equality; of two equal filters the first is found.
QString QtDialogs::NameFilterFor(const FilterEntry& entry) {
    QString description = ToQString(entry.description);
    QString masks = ToQString(entry.mask).replace(';', ' ');
    if (description.endsWith('(' + masks + ')'))
        return description;
    return description + " (" + masks + ')';
}
