/*
 * Stands in for the real dialogs behind DialogService: each override appends a copy of its
 * arguments to a public vector, and those that return something take it from answer fields the
 * test fills in. Answers must therefore be set before the code under test runs, and the vectors
 * are read afterwards. Left at their defaults, the fields decline: save, open and export return
 * false, ask gives -1 and askNumber gives nullopt. Nothing is cleared between calls, so the
 * records build up in call order.
 */
#pragma once
// Dialogs that show nothing: they record what would have been shown and
// answer at once, as set up by the test.

#include "Dialogs.h"

#include <QString>
#include <functional>
#include <optional>
#include <ostream>
#include <vector>

struct ShownError {
    QString caption;
    QString text;
    bool operator==(const ShownError&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so a failed comparison prints the caption
// and text in quotes.
inline void PrintTo(const ShownError& error, std::ostream* out) {
    *out << '"' << error.caption.toStdString() << "\": \"" << error.text.toStdString() << '"';
}

class RecordingDialogs : public DialogService {
public:
    void showError(const QString& caption, const QString& text) override {
        errors.push_back({caption, text});
        // The error is already recorded when the callback runs, so the callback can inspect it.
        // Calling an empty std::function would throw.
        if (onError)
            onError();
    }
    bool executeSave(SaveDialogSettings& settings) override {
        // Copied before the answer is filled in, so the record keeps the settings as the caller
        // offered them.
        saves.push_back(settings);
        if (!saveAnswer)
            return false;
        settings.FileName = savedName;
        if (chosenFilter != 0)
            settings.FilterIndex = chosenFilter;
        return true;
    }

    bool executeOpen(OpenDialogSettings& settings) override {
        opens.push_back(settings);
        if (openedName.empty())
            return false;
        settings.FileName = openedName;
        return true;
    }
    int ask(const Question& question) override {
        questions.push_back(question);
        // With answers {1, 0}, three calls return 1, 0 and then -1.
        return answers.empty() ? -1 : takeFirst(answers);
    }
    std::optional<int> askNumber(const QString& caption, const QString& label, int value,
                                 int minimum, int maximum) override {
        numbersAsked.push_back({caption, label, value, minimum, maximum});
        // Not consumed and not checked against minimum and maximum: repeated calls get the same
        // number.
        return numberAnswer;
    }
    void inform(const QString& caption, const QString& text, const QString& details) override {
        informed.push_back({caption, text, details});
    }

    bool askFolderExport(FolderExportSettings& settings) override {
        exportsAsked.push_back(settings);
        if (!exportAnswer)
            return false;
        settings = *exportAnswer;
        return true;
    }

    struct NumberAsked {
        QString caption, label;
        int value, minimum, maximum;
    };
    struct Information {
        QString caption, text, details;
    };

    std::vector<ShownError> errors;
    std::function<void()> onError; // runs while the "box" is up
    std::vector<SaveDialogSettings> saves;
    bool saveAnswer = false;
    std::string savedName;
    int chosenFilter = 0; // the file type the user chose; 0: the one shown first
    std::vector<OpenDialogSettings> opens;
    std::string openedName; // empty: the open dialog is cancelled
    std::vector<Question> questions;
    std::vector<int> answers; // given in turn; none left: the box is closed
    std::vector<NumberAsked> numbersAsked;
    std::optional<int> numberAnswer;
    std::vector<Information> informed;
    std::vector<FolderExportSettings> exportsAsked;
    std::optional<FolderExportSettings> exportAnswer; // none: cancelled

private:
    // The list must not be empty, which ask checks first.
    static int takeFirst(std::vector<int>& list) {
        int first = list.front();
        list.erase(list.begin());
        return first;
    }
};
