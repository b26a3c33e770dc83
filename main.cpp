// The program's entry: the application object, the units' start-up in order,
// the main window and the message loop, then the units' clean-up in reverse.

#include "Format_BPX.h"
#include "Guard.h"
#include "InterruptCleanup.h"
#include "MainUnit.h"
#include "cases.h"

#include <QApplication>
#include <memory>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    // Closing the terminal or a kill during a save leaves no temporary file.
    RemoveTempFilesOnInterrupt();

    // A default palette that exists but cannot be opened is reported in the
    // error box; the run goes on with the all-black palette.
    RunGuarded([] { Format_BPX::Initialization(); });
    cases::Initialization();
    MainUnit::Initialization();

    {
        auto window = std::make_unique<TForm1>();
        Form1 = window.get();
        window->show(); // fills the lists, runs FormShow, then appears
        application.exec();
        Form1 = nullptr;
    }

    MainUnit::Finalization();
    cases::Finalization();
    Format_BPX::Finalization();
    return 0; // the run ends only by closing the window, which is no failure
}
