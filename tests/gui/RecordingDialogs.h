#pragma once
// Dialogs that show nothing: they record what would have been shown and
// answer at once, as set up by the test.

#include "Dialogs.h"

#include <QString>
#include <functional>
#include <ostream>
#include <vector>

struct ShownError {
    QString caption;
    QString text;
    bool operator==(const ShownError&) const = default;
};

inline void PrintTo(const ShownError& error, std::ostream* out) {
    *out << '"' << error.caption.toStdString() << "\": \"" << error.text.toStdString() << '"';
}

class RecordingDialogs : public DialogService {
public:
    void showError(const QString& caption, const QString& text) override {
        errors.push_back({caption, text});
        if (onError)
            onError();
    }
    bool executeSave(SaveDialogSettings& settings) override {
        saves.push_back(settings);
        if (!saveAnswer)
            return false;
        settings.FileName = savedName;
        if (chosenFilter != 0)
            settings.FilterIndex = chosenFilter;
        return true;
    }

    std::vector<ShownError> errors;
    std::function<void()> onError; // runs while the "box" is up
    std::vector<SaveDialogSettings> saves;
    bool saveAnswer = false;
    std::string savedName;
    int chosenFilter = 0; // the file type the user chose; 0: the one shown first
};
