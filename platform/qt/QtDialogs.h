#pragma once
// The real dialogs: Qt's message box and Qt's own (non-native) file dialog,
// which behaves the same on every desktop and runs headless.

#include "Dialogs.h"
#include "FilterString.h"

#include <QString>
#include <QStringList>
#include <memory>

class QFileDialog;
class QMessageBox;

class QtDialogs : public DialogService {
public:
    void showError(const QString& caption, const QString& text) override;
    bool executeSave(SaveDialogSettings& settings) override;
    bool executeOpen(OpenDialogSettings& settings) override;
    int ask(const Question& question) override;
    std::optional<int> askNumber(const QString& caption, const QString& label, int value,
                                 int minimum, int maximum) override;
    void inform(const QString& caption, const QString& text, const QString& details) override;
    bool askFolderExport(FolderExportSettings& settings) override;

    // The error box, built but not shown: error icon, one OK button,
    // application-modal.
    static std::unique_ptr<QMessageBox> MakeErrorBox(const QString& caption, const QString& text);
    // Gives a save dialog the settings: folder, suggested name, filters,
    // default extension, title, no question before overwriting unless asked.
    // Choosing another file type gives the name that type's extension.
    static void ConfigureSaveDialog(QFileDialog& dialog, const SaveDialogSettings& settings);
    // `name` with its extension replaced by `extension` when it is one of
    // `extensions` (letter case aside); otherwise `name` as it is.
    static QString WithExtensionOfType(const QString& name, const QStringList& extensions,
                                       const QString& extension);
    // "Bitmaps (*.bmp)" for the entry {"Bitmaps (*.bmp)", "*.bmp"}; Qt takes
    // the masks from the parentheses at the end of a name filter.
    static QString NameFilterFor(const FilterEntry& entry);

private:
    static void FollowFileTypeChoice(QFileDialog& dialog, const QStringList& nameFilters,
                                     const QStringList& extensions);
};
