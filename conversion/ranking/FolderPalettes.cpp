/*
 * Collects a folder's palettes into matching lists of names and colours. A missing or unreadable
 * folder, or one without palettes, is reported as text in `fault` rather than thrown.
 */
#include "FolderPalettes.h"

#include "Exceptions.h"
#include "FolderContents.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

FolderPalettes ReadFolderPalettes(const std::string& folder, const PaletteReadOptions& options) {
    FolderPalettes found;
    // With an error code, a failed lookup counts as "not a folder" instead of throwing.
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        found.fault = folder + ": not a folder";
        return found;
    }
    FolderContents contents;
    try {
        contents = ReadFolder(folder);
    } catch (const Exception& e) {
        found.fault = folder + ": cannot read folder: " + e.Message();
        return found;
    }
    for (const std::string& name : contents.files) {
        TPalette palette{};
        const PaletteFileResult result =
            ReadPaletteFile((std::filesystem::path(folder) / name).string(), options, palette);
        if (!result.Ok()) {
            found.leftOut.push_back(result.reason);
            continue;
        }
        // Both lists grow together, after the refusal check, so one position means the same file
        // in each.
        found.names.push_back(name);
        found.palettes.push_back(palette);
    }
    if (found.palettes.empty())
        found.fault = folder + ": no palette files";
    return found;
}

std::string ScoreText(double score) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", score);
    return text;
}
