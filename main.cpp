// The program's entry: the application object, the start folder that the
// argument asks for, the units' start-up in order, the main window and the
// message loop, then the units' clean-up in reverse.
//   ostrevan [FOLDER | FILE.bpx]
//   ostrevan --help | --version

#include "Application.h"
#include "Format_BPX.h"
#include "Guard.h"
#include "InterruptCleanup.h"
#include "MainUnit.h"
#include "StartArgument.h"
#include "cases.h"

#include <QApplication>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* Usage = "Usage: ostrevan [FOLDER | FILE.bpx]\n"
                              "       ostrevan --help | --version\n"
                              "Shows BPX images in their palettes and saves them as BMP files.\n";

// What --help and --version print, on standard output and without a window,
// so that they work where there is no display; null for anything else.
const char* textWithoutWindow(int argc, char* argv[]) {
    if (argc != 2)
        return nullptr;
    if (std::strcmp(argv[1], "--help") == 0)
        return Usage;
    if (std::strcmp(argv[1], "--version") == 0)
        return "ostrevan " OSTREVAN_VERSION "\n";
    return nullptr;
}

} // namespace

int main(int argc, char* argv[]) {
    if (const char* text = textWithoutWindow(argc, argv))
        return std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
    QApplication application(argc, argv); // takes Qt's own options out of argv
    Application::SetSettingsNames();
    // Without Qt's translation its buttons and dialogs speak English, and
    // the run goes on.
    Application::InstallQtTranslation();
    // Closing the terminal or a kill during a save leaves no temporary file.
    RemoveTempFilesOnInterrupt();

    // An argument that cannot be used is reported, and the run starts as
    // without one.
    StartArgument start;
    RunGuarded([&] { start = TakeStartArgument(std::vector<std::string>(argv + 1, argv + argc)); });

    // A default palette that exists but cannot be opened is reported in the
    // error box; the run goes on with the all-black palette.
    RunGuarded([] { Format_BPX::Initialization(); });
    cases::Initialization();
    MainUnit::Initialization();

    {
        auto window = std::make_unique<TForm1>();
        Form1 = window.get();
        window->show(); // fills the lists, runs FormShow, then appears
        if (!start.file.empty())
            RunGuarded([&] { OpenStartFile(*window, start.file); });
        application.exec();
        Form1 = nullptr;
    }

    MainUnit::Finalization();
    cases::Finalization();
    Format_BPX::Finalization();
    return 0; // the run ends only by closing the window, which is no failure
}
