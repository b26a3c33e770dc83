#include "StartedWindow.h"

#include "Application.h"
#include "Format_BPX.h"
#include "Guard.h"
#include "cases.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// Fills the folder before the guard makes it the working directory.
const TempDir& filled(const TempDir& dir, const std::vector<std::string>& paths) {
    fillSandBox(dir, paths);
    return dir;
}

} // namespace

StartedWindow::StartedWindow(const std::vector<std::string>& paths,
                             const std::vector<std::string>& arguments)
    : cwd_(filled(dir, paths).path()), override_(dialogs) {
    RunGuarded([&] { start_ = TakeStartArgument(arguments); });
    RunGuarded([] { Format_BPX::Initialization(); });
    cases::Initialization();
    MainUnit::Initialization();
    form = std::make_unique<TForm1>();
    Form1 = form.get();
}

StartedWindow::~StartedWindow() {
    form.reset();
    Form1 = nullptr;
    MainUnit::Finalization();
    cases::Finalization();
    Format_BPX::Finalization();
}

// Shown, with the layout work that Qt posts for later done, as the user
// first sees the window.
void StartedWindow::show() {
    form->show();
    if (!start_.file.empty())
        RunGuarded([this] { OpenStartFile(*form, start_.file); });
    QCoreApplication::processEvents();
}

QString expectedTitle() {
    // The test programs are named in lower case without dots.
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}
