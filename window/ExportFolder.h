#pragma once
// Every BPX image of a folder (and, when asked, of its sub-folders, mirrored)
// converted to PNG or BMP in the palette in effect, with bpxconv's code: the
// same output names, collisions, conversions and outputs byte for byte, on
// every core.

#include "ConversionSettings.h"
#include "OutputPlan.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class QWidget;

// What a folder export is asked to do.
struct FolderExportJob {
    std::string folder; // the images' folder
    std::string target; // where the outputs go
    OutputFormat format = OutputFormat::Png;
    bool subfolders = false; // as bpxconv -r: the tree below, mirrored
};

struct FolderExportSummary {
    std::size_t total = 0;             // the files planned
    std::size_t converted = 0;         // written whole
    std::vector<std::string> failures; // "<file>: <reason>", in the files' order
    bool cancelled = false;
};

// The outputs as bpxconv plans them for `bpxconv -t FORMAT [-r] -o TARGET/`
// given the folder's .bpx files (or, with sub-folders, the folder itself).
OutputPlan PlanFolderExport(const FolderExportJob& job);

// The planned outputs that are already there.
std::size_t ExistingOutputs(const OutputPlan& plan);

// Converts the plan on every core with `settings` (the window's: the palette
// in effect when the export began); blocks. Once `cancel` is
// set, files not yet begun are left out, while those in progress are
// finished. `progress` is called on the thread that runs this, with the
// number of files done so far, now and then.
FolderExportSummary RunFolderExport(const OutputPlan& plan, const ConversionSettings& settings,
                                    const std::atomic<bool>& cancel,
                                    const std::function<void(std::size_t done)>& progress);

// The whole export as the window's menu item does it: the dialog, the
// question about existing files, the work off the GUI thread under a progress
// dialog that comes up when it lasts, and the summary. Meanwhile the window
// goes on as usual, except that it is not closed and a second export only
// brings the running one's progress forward. Errors that stop it before
// anything is converted (a target folder that cannot be made) escape.
void ExportFolder(QWidget* window, const std::string& folder);

// "3 файла уже есть в папке TARGET. Заменить их?": asked before files are
// replaced, here and by the sheet's import.
std::string ExistingFilesQuestion(std::size_t count, const std::string& target);

// The summary box's texts.
std::string ExportSummaryText(const FolderExportSummary& summary);
std::string ExportFailuresText(const FolderExportSummary& summary);
