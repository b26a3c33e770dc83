/*
 * Turns a list of paths into images to pack, each with its frame name. ListSheetInputs sends a
 * folder to addFolder or, when recursive, to addTree; any other argument is taken as a file
 * without a look at it, so a missing one shows only when it is read. All of them append to one
 * SheetInputs, and a fault does not stop the arguments after it.
 */
#include "SheetInputs.h"

#include "Direction.h"
#include "FileSystem.h"
#include "InputTree.h"
#include "SheetManifest.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The name of a file given: as given, unless a manifest could not bring it
// back there.
std::string givenName(const std::string& path) {
    // "art/a.bpx" stays as it is, while "/art/a.bpx" and "../a.bpx" both become "a.bpx".
    if (FrameNameFault(path).empty())
        return path;
    return fs::path(path).filename().string();
}

// An empty folder gives the name alone, as a '/' put before it would make the path absolute.
std::string below(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The .bpx files right inside `folder`, in the byte order of their names.
void addFolder(const std::string& folder, SheetInputs& inputs) {
    std::vector<std::string> names;
    std::error_code error;
    fs::directory_iterator it(folder, error), end;
    for (; !error && it != end; it.increment(error)) {
        // Kept apart from `error`: an entry whose type cannot be read is skipped, while a failure
        // of the walk itself ends the loop.
        std::error_code typeError;
        const std::string name = it->path().filename().string();
        if (it->is_regular_file(typeError) && EndsWithIgnoringCase(name, ".bpx"))
            names.push_back(name);
    }
    // A walk that broke off adds none of the names found so far, so a folder is taken in full or
    // not at all.
    if (error) {
        inputs.faults.push_back(folder + ": cannot read folder: " + error.message());
        return;
    }
    if (names.empty())
        inputs.faults.push_back(folder + ": no .bpx file in it");
    // A directory iterator promises no order; sorting makes the result the same on each run.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        inputs.images.push_back({below(folder, name), name});
}

// The .bpx files below `folder`, as bpxconv -r walks it.
void addTree(const std::string& folder, SheetInputs& inputs) {
    for (const InputFile& file : ListInputs({folder}, true, std::nullopt).files) {
        if (!file.refusal.empty()) {
            inputs.faults.push_back(file.path + ": " + file.refusal);
            continue;
        }
        const std::string name = fs::path(file.path).filename().string();
        inputs.images.push_back(
            {file.path, file.subfolder.empty() ? name : below(file.subfolder, name)});
    }
}

} // namespace

SheetInputs ListSheetInputs(const std::vector<std::string>& arguments, bool recursive) {
    SheetInputs inputs;
    for (const std::string& argument : arguments) {
        if (!DirectoryExists(argument))
            inputs.images.push_back({argument, givenName(argument)});
        else if (recursive)
            addTree(argument, inputs);
        else
            addFolder(argument, inputs);
    }
    return inputs;
}
