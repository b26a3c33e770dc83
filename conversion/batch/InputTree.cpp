#include "InputTree.h"

#include "FileSystem.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

bool wanted(const fs::path& file, const std::vector<std::string>& extensions) {
    return std::any_of(extensions.begin(), extensions.end(), [&](const std::string& extension) {
        return EndsWithIgnoringCase(file.filename().string(), extension);
    });
}

// ".bmp or .png"
std::string joinedExtensions(const std::vector<std::string>& extensions) {
    std::string text;
    for (std::size_t i = 0; i < extensions.size(); ++i)
        text += (i == 0 ? "" : i + 1 == extensions.size() ? " or " : ", ") + extensions[i];
    return text;
}

std::string below(const std::string& folder, const fs::path& relative) {
    if (!folder.empty() && folder.back() == '/')
        return folder + relative.string();
    return folder + "/" + relative.string();
}

// Adds the wanted files below `root`/`relative` by their path relative to
// `root`. A folder that cannot be read becomes an input that is refused, so
// that the user learns which part of the tree was left out.
void collect(const std::string& root, const fs::path& relative,
             const std::vector<std::string>& extensions, std::vector<fs::path>& found,
             std::vector<InputFile>& unreadable) {
    const std::string folder = relative.empty() ? root : below(root, relative);
    std::error_code error;
    fs::directory_iterator it(folder, error), end;
    for (; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        const fs::path entry = relative / it->path().filename();
        if (it->is_symlink(typeError) ? false : it->is_directory(typeError))
            collect(root, entry, extensions, found, unreadable);
        else if (it->is_regular_file(typeError) && wanted(entry, extensions))
            found.push_back(entry);
    }
    if (error)
        unreadable.push_back({folder, {}, "cannot read folder: " + error.message()});
}

// The wanted files below `folder` in the byte order of their paths, then the
// folders inside it that could not be read.
void walk(const std::string& folder, const std::vector<std::string>& extensions,
          std::vector<InputFile>& files) {
    std::vector<fs::path> found;
    std::vector<InputFile> unreadable;
    collect(folder, {}, extensions, found, unreadable);
    std::sort(found.begin(), found.end(),
              [](const fs::path& a, const fs::path& b) { return a.native() < b.native(); });
    for (const fs::path& relative : found)
        files.push_back({below(folder, relative), relative.parent_path().string(), {}});
    files.insert(files.end(), unreadable.begin(), unreadable.end());
    // A folder that gives nothing is most likely a slip (pictures to go back
    // to BPX without -t bpx): say so rather than succeed silently.
    if (found.empty() && unreadable.empty())
        files.push_back({folder, {}, "no " + joinedExtensions(extensions) + " file below it"});
}

} // namespace

InputList ListInputs(const std::vector<std::string>& arguments, bool recursive,
                     std::optional<OutputFormat> format) {
    InputList list;
    const std::vector<std::string> extensions = InputExtensionsFor(format);
    for (const std::string& argument : arguments) {
        if (!DirectoryExists(argument)) {
            list.files.push_back({argument, {}, {}});
            continue;
        }
        if (!recursive) {
            list.usageError = argument + ": a folder; give -r to convert the files below it";
            return list;
        }
        list.anyFolder = true;
        walk(argument, extensions, list.files);
    }
    return list;
}
