#include "ExportFolder.h"

#include "Application.h"
#include "BatchRunner.h"
#include "Conversions.h"
#include "Dialogs.h"
#include "Exceptions.h"
#include "FolderContents.h"
#include "ProgressDelay.h"
#include "QtStrings.h"
#include "RussianCount.h"

#include <QEvent>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <exception>
#include <filesystem>
#include <thread>

namespace {

// How often the GUI thread looks at the count of files done.
constexpr int ProgressTickMs = 30;

// The folder's .bpx files (letter case ignored), as the image list orders
// them; a shell's "FOLDER/*.bpx" for bpxconv.
InputList folderFiles(const std::string& folder) {
    InputList inputs;
    for (const std::string& name : ReadFolder(folder).files)
        if (EndsWithIgnoringCase(name, ".bpx"))
            inputs.files.push_back({folder + "/" + name, {}, {}});
    return inputs;
}

unsigned allCores() {
    return std::max(1u, std::thread::hardware_concurrency());
}

// The files of a cancelled run that were never begun come back so.
bool skipped(const ConversionResult& result) {
    return !result.converted && result.message.empty();
}

void makeFolder(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        throw Exception("Cannot create folder " + folder + ": " + error.message());
}

// An export under way: each of its conversions has its own copy of the
// palette, so the window goes on as usual meanwhile (palettes, browsing,
// viewing), except that it is not closed and no second export starts; a
// second one brings the running one's progress forward instead.
class ExportUnderWay : public QObject {
public:
    ExportUnderWay(QWidget* window, QProgressDialog& progress) : window_(window) {
        running_ = &progress;
        window_->installEventFilter(this);
    }
    ~ExportUnderWay() override {
        window_->removeEventFilter(this);
        running_ = nullptr;
    }

    // The running export's progress dialog; none when no export runs.
    static QProgressDialog* Running() { return running_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_ || event->type() != QEvent::Close)
            return false;
        event->ignore();
        return true;
    }

private:
    static inline QProgressDialog* running_ = nullptr;
    QWidget* window_;
};

// Runs the export on a thread of its own while the GUI thread goes on
// handling events, with the progress dialog; returns when it has ended.
FolderExportSummary runWithProgress(QWidget* window, const OutputPlan& plan,
                                    const ConversionSettings& settings) {
    const std::size_t total = plan.files.size();
    std::atomic<bool> cancel = false;
    std::atomic<std::size_t> done = 0;
    FolderExportSummary summary;
    std::exception_ptr failure;

    QEventLoop loop;
    QProgressDialog progress(window);
    progress.setWindowTitle(Application::Title());
    progress.setWindowModality(Qt::NonModal); // the window goes on meanwhile
    progress.setRange(0, static_cast<int>(std::min<std::size_t>(total, INT32_MAX)));
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setMinimumDuration(ProgressDelayMs);
    auto show = [&] {
        std::size_t now = done.load();
        progress.setLabelText(QString("Экспорт: %1 из %2").arg(now).arg(total));
        progress.setValue(static_cast<int>(std::min<std::size_t>(now, INT32_MAX)));
    };
    show();
    QObject::connect(&progress, &QProgressDialog::canceled, [&] { cancel = true; });
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, show);
    tick.start(ProgressTickMs);
    ExportUnderWay underWay(window, progress);

    std::jthread worker([&] {
        try {
            summary = RunFolderExport(plan, settings, cancel, [&](std::size_t n) { done = n; });
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
    return summary;
}

} // namespace

OutputPlan PlanFolderExport(const FolderExportJob& job) {
    InputList inputs =
        job.subfolders ? ListInputs({job.folder}, true, job.format) : folderFiles(job.folder);
    std::string target = job.target;
    if (target.empty() || target.back() != '/')
        target += '/';
    return PlanOutputs(inputs, job.format, target);
}

std::size_t ExistingOutputs(const OutputPlan& plan) {
    std::size_t count = 0;
    for (const PlannedFile& file : plan.files) {
        std::error_code error;
        if (file.refusal.empty() && std::filesystem::exists(file.output, error))
            ++count;
    }
    return count;
}

FolderExportSummary RunFolderExport(const OutputPlan& plan, const ConversionSettings& settings,
                                    const std::atomic<bool>& cancel,
                                    const std::function<void(std::size_t done)>& progress) {
    FolderExportSummary summary;
    summary.total = plan.files.size();
    BatchCallbacks callbacks;
    callbacks.convert = [&](std::size_t i) {
        if (cancel)
            return ConversionResult{};
        return ConvertPlanned(plan.files[i], settings);
    };
    callbacks.report = [&](std::size_t, const ConversionResult& result) {
        if (result.converted)
            ++summary.converted;
        else if (skipped(result))
            summary.cancelled = true;
        else
            summary.failures.push_back(result.message);
    };
    callbacks.progress = [&](std::size_t done, std::uint64_t) { progress(done); };
    RunBatch(plan.files.size(), allCores(), callbacks);
    summary.cancelled = summary.cancelled || cancel;
    return summary;
}

std::string ExistingFilesQuestion(std::size_t count, const std::string& target) {
    return RussianCount(count, "файл", "файла", "файлов") + " уже есть в папке " + target +
           ". Заменить их?";
}

std::string ExportSummaryText(const FolderExportSummary& summary) {
    std::string text = summary.cancelled ? "Экспорт отменён. " : "";
    text += "Преобразовано изображений: " + std::to_string(summary.converted) + " из " +
            std::to_string(summary.total) + ".";
    if (!summary.failures.empty())
        text += "\nНе удалось: " + std::to_string(summary.failures.size()) + ".";
    return text;
}

std::string ExportFailuresText(const FolderExportSummary& summary) {
    std::string text;
    for (const std::string& failure : summary.failures)
        text += failure + "\n";
    return text;
}

void ExportFolder(QWidget* window, const std::string& folder) {
    if (QProgressDialog* running = ExportUnderWay::Running()) {
        running->show();
        running->raise();
        running->activateWindow();
        return;
    }
    FolderExportSettings settings;
    if (!Dialogs().askFolderExport(settings))
        return;
    FolderExportJob job{folder, settings.folder,
                        settings.png ? OutputFormat::Png : OutputFormat::Bmp, settings.subfolders};
    OutputPlan plan = PlanFolderExport(job);
    if (std::size_t existing = ExistingOutputs(plan)) {
        Question question{Application::Title(),
                          ToQString(ExistingFilesQuestion(existing, job.target)),
                          {"Да", "Нет"},
                          {}};
        if (Dialogs().ask(question) != 0)
            return;
    }
    makeFolder(job.target);
    ConversionSettings conversion;
    conversion.palette = Palette; // the one in effect now, whatever is chosen meanwhile
    FolderExportSummary summary = runWithProgress(window, plan, conversion);
    Dialogs().inform(Application::Title(), ToQString(ExportSummaryText(summary)),
                     ToQString(ExportFailuresText(summary)));
}
