// The window's folder export and picture import beside bpxconv on the same
// files, side by side in one run, warm cache:
//   - 1,000 BPX images of 64 x 64 and 20 of 2048 x 2048 to PNG: the window's
//     "Экспорт папки..." (its menu item, its code, off the GUI thread) beside
//     `bpxconv -t png -o OUT/ FILES`, with the longest time the GUI thread
//     went without handling an event while the export ran;
//   - a 4096 x 4096 true-colour PNG into BPX: "Импорт изображения..." beside
//     `bpxconv -t bpx`.
// Each figure is the median of several runs. Usage:
//   QT_QPA_PLATFORM=offscreen build/bin/window_round_trip_bench [RUNS]
// (work files go to $TMPDIR or /tmp).

#include "Application.h"
#include "Dialogs.h"
#include "FileListBox.h"
#include "Format_BPX.h"
#include "MainUnit.h"
#include "QtDialogs.h"
#include "cases.h"

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Answers every dialog at once as the run needs.
class Answers : public QtDialogs {
public:
    bool askFolderExport(FolderExportSettings& settings) override {
        settings = {true, false, exportTarget};
        return true;
    }
    bool executeOpen(OpenDialogSettings& settings) override {
        settings.FileName = picture;
        return true;
    }
    bool executeSave(SaveDialogSettings& settings) override {
        settings.FileName = saveAs;
        return true;
    }
    int ask(const Question&) override { return 0; }
    void inform(const QString&, const QString&, const QString&) override {}
    void showError(const QString&, const QString& text) override {
        std::fprintf(stderr, "error: %s\n", text.toUtf8().constData());
    }

    std::string exportTarget, picture, saveAs;
};

// A palette of 256 different colours, red, green, blue triples.
std::vector<QRgb> paletteColours() {
    std::vector<QRgb> colours;
    for (int i = 0; i < 256; ++i)
        colours.push_back(qRgb(i, (i * 37) % 256, 255 - i));
    return colours;
}

void writePalette(const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    for (QRgb c : paletteColours()) {
        char triple[3] = {char(qRed(c)), char(qGreen(c)), char(qBlue(c))};
        out.write(triple, 3);
    }
}

// Tiles and gradients, as game art has.
std::uint8_t artAt(int x, int y) {
    if ((x / 64 + y / 64) % 3 == 0)
        return std::uint8_t(((x % 64) / 8) * 8 + (y % 64) / 8);
    return std::uint8_t((x + y) / 16 + ((x * y) % 7));
}

void writeBpx(const std::string& path, int side) {
    std::vector<char> bytes(4 + std::size_t(side) * side);
    bytes[0] = char(side & 0xFF);
    bytes[1] = char(side >> 8);
    bytes[2] = bytes[0];
    bytes[3] = bytes[1];
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            bytes[4 + std::size_t(y) * side + x] = char(artAt(x, y));
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

void writeTrueColourPng(const std::string& path, int side) {
    const std::vector<QRgb> colours = paletteColours();
    QImage image(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < side; ++x)
            row[x] = colours[artAt(x, y)];
    }
    image.save(QString::fromStdString(path), "PNG");
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Wall time of bpxconv with these arguments in `folder`, in ms.
double timeBpxconv(const std::string& folder, const QStringList& args) {
    QProcess process;
    process.setWorkingDirectory(QString::fromStdString(folder));
    QElapsedTimer clock;
    clock.start();
    process.start(QCoreApplication::applicationDirPath() + "/bpxconv", args);
    process.waitForFinished(-1);
    double ms = double(clock.nsecsElapsed()) / 1e6;
    if (process.exitCode() != 0)
        std::fprintf(stderr, "bpxconv: %s\n", process.readAllStandardError().constData());
    return ms;
}

// Wall time of a menu item in ms, and the longest gap between the GUI
// thread's timer ticks meanwhile.
struct WindowRun {
    double ms = 0;
    double longestGapMs = 0;
};

WindowRun timeMenuItem(QAction* item) {
    QElapsedTimer clock, sinceTick;
    double longest = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest = std::max(longest, double(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.restart();
    });
    ticker.start(1);
    clock.start();
    sinceTick.start();
    item->trigger();
    WindowRun run;
    run.ms = double(clock.nsecsElapsed()) / 1e6;
    // The item's own first and last stretches (planning, the summary) count
    // as gaps as well, since no tick can come in them.
    run.longestGapMs = std::max(longest, double(sinceTick.nsecsElapsed()) / 1e6);
    return run;
}

struct Row {
    const char* what;
    double window, bpxconv, gap;
};

void print(const std::vector<Row>& rows) {
    std::printf(
        "| case | window (ms) | bpxconv (ms) | window / bpxconv | longest GUI gap (ms) |\n");
    std::printf("|---|---|---|---|---|\n");
    for (const Row& row : rows)
        std::printf("| %s | %.0f | %.0f | %.2f | %s |\n", row.what, row.window, row.bpxconv,
                    row.window / row.bpxconv,
                    row.gap < 0 ? "-" : QByteArray::number(row.gap, 'f', 1).constData());
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir work(QDir::tempPath() + "/window-bench-XXXXXX");
    const std::string top = work.path().toStdString();
    fs::create_directories(top + "/Pal");
    writePalette(top + "/Pal/003W.PAL");
    struct Folder {
        const char* what;
        std::string name;
        int count, side;
    } folders[] = {{"export 1,000 x 64 x 64 to PNG", "small", 1000, 64},
                   {"export 20 x 2048 x 2048 to PNG", "large", 20, 2048}};
    for (const Folder& folder : folders) {
        fs::create_directories(top + "/" + folder.name);
        for (int i = 0; i < folder.count; ++i)
            writeBpx(top + "/" + folder.name + "/" + std::to_string(10000 + i) + ".bpx",
                     folder.side);
    }
    writeTrueColourPng(top + "/edited.png", 4096);

    QDir::setCurrent(work.path());
    Answers answers;
    DialogOverride useAnswers(answers);
    Format_BPX::Initialization();
    cases::Initialization();
    MainUnit::Initialization();
    TForm1 form;
    Form1 = &form;
    form.show();
    QCoreApplication::processEvents();

    std::vector<Row> rows;
    for (const Folder& folder : folders) {
        std::vector<double> window, bpxconv, gaps;
        QStringList files;
        for (const auto& entry : fs::directory_iterator(top + "/" + folder.name))
            files << QString::fromStdString(entry.path().string());
        form.FileListBox1->SetDirectory(top + "/" + folder.name);
        for (int run = 0; run < runs; ++run) {
            const std::string out = top + "/out";
            fs::remove_all(out);
            bpxconv.push_back(timeBpxconv(top, QStringList{"-t", "png", "-o", "out/"} << files));
            fs::remove_all(out);
            answers.exportTarget = out;
            WindowRun w = timeMenuItem(form.N5);
            window.push_back(w.ms);
            gaps.push_back(w.longestGapMs);
        }
        rows.push_back({folder.what, median(window), median(bpxconv),
                        *std::max_element(gaps.begin(), gaps.end())});
    }
    {
        std::vector<double> window, bpxconv;
        answers.picture = top + "/edited.png";
        answers.saveAs = top + "/imported.bpx";
        form.FileListBox1->SetDirectory(top);
        for (int run = 0; run < runs; ++run) {
            fs::remove_all(top + "/by-bpxconv");
            bpxconv.push_back(timeBpxconv(top, {"-t", "bpx", "-o", "by-bpxconv/", "edited.png"}));
            fs::remove(top + "/imported.bpx");
            window.push_back(timeMenuItem(form.N4).ms);
        }
        rows.push_back(
            {"import a 4096 x 4096 true-colour PNG", median(window), median(bpxconv), -1});
    }
    print(rows);
    std::printf(
        "(median of %d runs; the gap is the longest of all runs, the timer asks for 1 ms)\n", runs);
    Form1 = nullptr;
    MainUnit::Finalization();
    cases::Finalization();
    Format_BPX::Finalization();
    return 0;
}
