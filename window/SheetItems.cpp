/*
 * Packs pictures into one sheet and splits a sheet back into frames, both started from the GUI
 * thread. Export gathers the inputs, asks for a path and packs. Import asks for a manifest, plans
 * the split, settles missing colours and existing files with the user, and only then writes.
 * Faults that stop the work are thrown as Exception, while failures of single frames come back as
 * text.
 */
#include "SheetItems.h"

#include "Application.h"
#include "Dialogs.h"
#include "Exceptions.h"
#include "ExportFolder.h"
#include "Format_BPX.h"
#include "ImportPicture.h"
#include "PackSheet.h"
#include "QtStrings.h"
#include "SplitSheet.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <filesystem>
#include <thread>

namespace {

// The wait cursor while a sheet is packed or split on the GUI thread.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // Qt keeps override cursors on a stack, so a copy would restore twice for one set and could
    // remove another caller's cursor.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The pictures, each named by its file name as bpxconv names the files of a
// folder; the folder's own when none is given.
SheetInputs inputsOf(const std::string& folder, const std::vector<std::string>& names) {
    // Only the folder listing can bring faults here; given names are joined to the folder without
    // a check.
    if (names.empty())
        return ListSheetInputs({folder}, false);
    SheetInputs inputs;
    for (const std::string& name : names)
        inputs.images.push_back({folder + "/" + name, name});
    return inputs;
}

// The sheet's path from the save dialog; empty when cancelled.
std::string askForSheet(const std::string& folder) {
    SaveDialogSettings settings;
    settings.DefaultExt = "png";
    settings.Filter = SheetPictureFilter;
    settings.InitialDir = folder;
    // A folder path ending in a slash has an empty filename(), so "/pics/tiles" offers "tiles.png"
    // but "/pics/tiles/" offers "sheet.png".
    const std::string name = std::filesystem::path(folder).filename().string();
    settings.FileName = (name.empty() ? std::string("sheet") : name) + ".png";
    settings.OverwritePrompt = true;
    return Dialogs().executeSave(settings) ? settings.FileName : std::string();
}

std::string askForManifest(const std::string& folder) {
    OpenDialogSettings settings;
    settings.Filter = SheetManifestFilter;
    settings.InitialDir = folder;
    return Dialogs().executeOpen(settings) ? settings.FileName : std::string();
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : "\n") + line;
    return text;
}

// The palette in effect now.
ConversionSettings windowSettings() {
    ConversionSettings settings;
    settings.palette = Palette;
    return settings;
}

SplitPlan planSplit(const std::string& manifest, const std::string& folder,
                    const ConversionSettings& settings) {
    // Lasts only for the planning, so the normal cursor is back before the caller asks the user
    // anything.
    WaitCursor wait;
    return PlanSplit(manifest, folder, settings);
}

bool replaceExisting(const SplitPlan& plan, const std::string& folder) {
    // Nothing is asked when no frame would replace a file.
    const std::size_t existing = ExistingFrames(plan);
    if (existing == 0)
        return true;
    Question question{Application::Title(),
                      ToQString(ExistingFilesQuestion(existing, folder)),
                      {"Да", "Нет"},
                      {}};
    // The answer is the button's index: 0 is the first, "Да".
    return Dialogs().ask(question) == 0;
}

} // namespace

TSheetItems::TSheetItems(QMenu* fileMenu, QAction* before) : QObject(fileMenu) {
    ExportItem = new QAction("Экспорт листа...", fileMenu);
    ImportItem = new QAction("Импорт листа...", fileMenu);
    fileMenu->insertAction(before, ExportItem);
    fileMenu->insertAction(before, ImportItem);
}

// Returns the sheet's path, or an empty string when the save dialog is cancelled. Input faults are
// thrown before that dialog opens, so the user is not asked for a name in vain.
std::string TSheetItems::Export(const std::string& folder, const std::vector<std::string>& names) {
    SheetInputs inputs = inputsOf(folder, names);
    if (!inputs.faults.empty())
        throw Exception(joined(inputs.faults));
    const std::string sheet = askForSheet(folder);
    if (sheet.empty())
        return {};
    PackRequest request;
    request.images = std::move(inputs.images);
    request.sheet = sheet;
    request.version = OSTREVAN_VERSION;
    // Set after the save dialog has closed, and restored by the destructor even when the fault
    // below is thrown.
    WaitCursor wait;
    PackResult result = PackSheet(request, windowSettings());
    if (!result.written)
        throw Exception(joined(result.faults));
    return sheet;
}

// False means the user backed out at a dialog, and `failures` is then untouched. True means the
// writing ran, even if some frames failed; their messages are in `failures`, one after another.
bool TSheetItems::Import(const std::string& folder, std::string& failures) {
    const std::string manifest = askForManifest(folder);
    if (manifest.empty())
        return false;
    ConversionSettings settings = windowSettings();
    SplitPlan plan = planSplit(manifest, folder, settings);
    // Colours the palette lacks: mapped to the nearest when the user agrees,
    // as a picture's import asks.
    if (plan.missingColours) {
        if (!AskToMapMissingColours(plan.missingColours, plan.missingExamples))
            return false;
        settings.nearest = true;
        // The first plan was made without `nearest`, so it is made anew with the setting that the
        // writing will use as well.
        plan = planSplit(manifest, folder, settings);
    }
    // Checked after the colour question, so that it covers whichever plan is in force, the first
    // or the second.
    if (!plan.fault.empty())
        throw Exception(plan.fault);
    if (!replaceExisting(plan, folder))
        return false;
    WaitCursor wait;
    std::vector<std::string> failed;
    // hardware_concurrency() may return 0 when the number is unknown, hence the floor of 1. A
    // failed frame does not end the loop.
    for (const ConversionResult& result :
         WriteSplit(plan, settings, std::max(1u, std::thread::hardware_concurrency())))
        if (!result.converted)
            failed.push_back(result.message);
    failures = joined(failed);
    return true;
}
