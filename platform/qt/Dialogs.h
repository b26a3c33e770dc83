#pragma once
// Every message box and file dialog of the program goes through one
// replaceable interface: the real one shows Qt's dialogs; tests install one
// that records what would have been shown and answers at once, since a
// native dialog hangs a headless run.

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <string>

// What a save dialog is given and what it returns.
struct SaveDialogSettings {
    std::string DefaultExt;       // appended (with its dot) to a name without extension
    std::string Filter;           // "Bitmaps (*.bmp)|*.bmp"
    int FilterIndex = 1;          // in: 1-based entry of Filter shown first; out: the one chosen
    std::string InitialDir;       // the folder the dialog opens in
    std::string FileName;         // in: the suggested name; out: the chosen full path
    std::string Title;            // empty: the platform's own title for saving
    bool OverwritePrompt = false; // ask before replacing an existing file
};

// What an open dialog is given and what it returns.
struct OpenDialogSettings {
    std::string Filter;     // "Pictures (*.bmp *.png)|*.bmp;*.png|..."
    int FilterIndex = 1;    // 1-based entry of Filter shown first
    std::string InitialDir; // the folder the dialog opens in
    std::string FileName;   // out: the chosen full path
};

// A question and its answers, as the buttons' captions, the first one the
// default; `details` (optional) is a longer text the box can show on demand.
struct Question {
    QString caption;
    QString text;
    QStringList buttons;
    QString details;
};

// What the folder export dialog is given and what it returns.
struct FolderExportSettings {
    bool png = true;         // the target format: PNG, or BMP
    bool subfolders = false; // "Включая подпапки": the sub-folders' images too
    std::string folder;      // the target folder, created when missing
};

class DialogService {
public:
    virtual ~DialogService() = default;
    // A modal box with the error icon, one OK button, `caption` and `text`.
    virtual void showError(const QString& caption, const QString& text) = 0;
    // Shows the save dialog modally. True when the user accepted a name, which
    // is then in settings.FileName and the filter last chosen in
    // settings.FilterIndex; false (both left as they were) when the
    // user cancelled or the dialog could not be shown. The name chosen keeps
    // its bytes, whatever their encoding; an Exception when it cannot be
    // told which of several names that read the same was chosen.
    virtual bool executeSave(SaveDialogSettings& settings) = 0;
    // Shows the open dialog modally for an existing file. True with the path
    // in settings.FileName when the user chose one; false when cancelled.
    virtual bool executeOpen(OpenDialogSettings& settings) = 0;
    // A modal question box; the index of the button chosen, or -1 when the
    // box was closed without one.
    virtual int ask(const Question& question) = 0;
    // Asks for a whole number from `minimum` to `maximum`, offering `value`
    // first; nothing when the user cancels.
    virtual std::optional<int> askNumber(const QString& caption, const QString& label, int value,
                                         int minimum, int maximum) = 0;
    // A modal box with the information icon, one OK button, and `details`
    // (when given) in a text that scrolls.
    virtual void inform(const QString& caption, const QString& text, const QString& details) = 0;
    // The folder export dialog, modal. True with the choices in `settings`
    // when the user accepted them with a folder; false when cancelled.
    virtual bool askFolderExport(FolderExportSettings& settings) = 0;
};

// The dialogs in use: the real ones unless a DialogOverride is alive.
DialogService& Dialogs();

// Puts `dialogs` in use for the lifetime of this object (tests).
class DialogOverride {
public:
    explicit DialogOverride(DialogService& dialogs);
    ~DialogOverride();
    DialogOverride(const DialogOverride&) = delete;
    DialogOverride& operator=(const DialogOverride&) = delete;

private:
    DialogService* previous_;
};
