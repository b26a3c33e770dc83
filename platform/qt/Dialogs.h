#pragma once
// Every message box and file dialog of the program goes through one
// replaceable interface: the real one shows Qt's dialogs; tests install one
// that records what would have been shown and answers at once, since a
// native dialog hangs a headless run.

#include <QString>
#include <memory>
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
