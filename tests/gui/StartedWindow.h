#pragma once
// The program started as main() starts it, in a sandbox folder made the
// working directory, with recording dialogs in place of the real ones.

#include "MainUnit.h"
#include "PaletteView.h"
#include "RankingItem.h"
#include "RecordingDialogs.h"
#include "SandBox.h"
#include "StartArgument.h"
#include "ThumbnailView.h"
#include "ViewMenu.h"

#include <QString>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class StartedWindow {
public:
    // Fills the sandbox, makes it the working directory, takes the program's
    // arguments (which may enter another folder), runs the units' start-up
    // and creates the window; show() shows it, and opens the file that the
    // arguments name, as main() does.
    explicit StartedWindow(const std::vector<std::string>& paths,
                           const std::vector<std::string>& arguments = {});
    ~StartedWindow();
    StartedWindow(const StartedWindow&) = delete;
    StartedWindow& operator=(const StartedWindow&) = delete;

    void show();
    // The sandbox as the program sees it: an absolute path, links resolved.
    std::string folder() const { return std::filesystem::canonical(dir.path()).string(); }
    std::string path(const std::string& relative) const { return folder() + "/" + relative; }

    TempDir dir;
    RecordingDialogs dialogs;

private:
    WorkingDirectory cwd_;
    DialogOverride override_;
    StartArgument start_;

public:
    std::unique_ptr<TForm1> form;
};

// The caption of every error box in this test program.
QString expectedTitle();
