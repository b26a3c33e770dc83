/*
 * Gives each input its format and output path, then refuses those whose output would land on an
 * input or on an output already claimed. Paths are compared by what they name rather than by
 * spelling, using a resolved path and, for existing files, device and inode. The clash check needs
 * the complete list, so it runs after all outputs are named.
 */
#include "OutputPlan.h"

#include "FileSystem.h"
#include "OutputNaming.h"

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sys/stat.h>

namespace {

// What a path names, so that two spellings of one file (./a.bmp and a.bmp,
// a symbolic link, a hard link) are known to be the same.
struct FileIdentity {
    // Always filled, so that outputs that do not exist yet can be compared too.
    std::string canonical;
    std::optional<std::pair<dev_t, ino_t>> inode; // when the file exists
};

// Names files, resolving each folder once: a thousand files in one folder
// cost one resolution of it, not a thousand (and one lstat a file).
class FileIdentifier {
public:
    FileIdentity Identify(const std::string& path) {
        namespace fs = std::filesystem;
        const fs::path given(path);
        // Relative paths are completed with the folder current when the identifier was built, so
        // equal files get equal canonical paths.
        const fs::path absolute = given.is_absolute() ? given : cwd_ / given;
        FileIdentity identity;
        struct stat st {};
        bool isLink = false;
        if (::lstat(path.c_str(), &st) == 0) {
            isLink = S_ISLNK(st.st_mode);
            // For a link, stat replaces the link's own numbers with those of its target. A
            // dangling link fails here and keeps no inode.
            if (!isLink || ::stat(path.c_str(), &st) == 0)
                identity.inode = std::make_pair(st.st_dev, st.st_ino);
        }
        const fs::path name = absolute.filename();
        // Folder plus name is enough for an ordinary last component. A link, "." or ".." names
        // something elsewhere, so the entire path has to be resolved.
        const bool plainName = !isLink && !name.empty() && name != "." && name != "..";
        std::optional<fs::path> folder;
        if (plainName)
            folder = resolvedFolder(absolute.parent_path());
        // Also falls back to the whole path when the folder could not be resolved.
        identity.canonical = folder ? (*folder / name).string() : resolvedWhole(absolute).string();
        return identity;
    }

private:
    static std::filesystem::path currentFolder() {
        std::error_code error;
        return std::filesystem::current_path(error); // empty on error: paths stay relative
    }
    // The path with links, "." and ".." resolved as far as it exists.
    static std::optional<std::filesystem::path> resolved(const std::filesystem::path& path) {
        std::error_code error;
        std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
        if (error)
            return std::nullopt;
        return canonical;
    }
    static std::filesystem::path resolvedWhole(const std::filesystem::path& path) {
        // When resolution fails, tidying the text alone still gives something to compare.
        return resolved(path).value_or(path.lexically_normal());
    }
    std::optional<std::filesystem::path> resolvedFolder(const std::filesystem::path& folder) {
        // The entry is created empty and filled on first sight; a failed resolution stays stored
        // as empty and is not tried again.
        auto [known, isNew] = folders_.try_emplace(folder.string());
        if (isNew)
            known->second = resolved(folder);
        return known->second;
    }

    const std::filesystem::path cwd_ = currentFolder();
    std::map<std::string, std::optional<std::filesystem::path>> folders_;
};

class InputSet {
public:
    // Takes in refused inputs as well, so their files are protected from being overwritten too.
    InputSet(const std::vector<PlannedFile>& files, FileIdentifier& identifier) {
        for (const PlannedFile& file : files) {
            FileIdentity input = identifier.Identify(file.input);
            paths_.insert(input.canonical);
            if (input.inode)
                inodes_.insert(*input.inode);
        }
    }
    bool holds(const FileIdentity& file) const {
        // Either match suffices: the path covers files that do not exist, the inode covers hard
        // links, whose canonical paths differ.
        return paths_.count(file.canonical) != 0 || (file.inode && inodes_.count(*file.inode) != 0);
    }

private:
    std::set<std::string> paths_;
    std::set<std::pair<dev_t, ino_t>> inodes_;
};

// An empty name still adds the slash: "out" and "" give "out/", to which the next call appends
// "x.bmp" without a second one.
std::string joined(const std::string& folder, const std::string& name) {
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Refuses outputs that would overwrite an input, or an output of an earlier
// input: the first input to claim a name keeps it.
void refuseClashes(std::vector<PlannedFile>& files) {
    // Shared by inputs and outputs, so a folder holding both is resolved once.
    FileIdentifier identifier;
    InputSet inputs(files, identifier);
    std::map<std::string, std::size_t> claimed;
    for (std::size_t i = 0; i < files.size(); ++i) {
        PlannedFile& file = files[i];
        // A file already refused writes nothing, so it must not claim a name.
        if (!file.refusal.empty())
            continue;
        FileIdentity output = identifier.Identify(file.output);
        if (inputs.holds(output)) {
            file.refusal = "not converted: its output " + file.output + " is one of the inputs";
            continue;
        }
        // emplace leaves an existing entry alone. With a/x.bpx and b/x.bpx both going to
        // out/x.bmp, the first keeps the name and the second is refused, naming a/x.bpx as the
        // owner.
        auto [owner, isNew] = claimed.emplace(output.canonical, i);
        if (!isNew)
            file.refusal = "not converted: its output " + file.output + " is already that of " +
                           files[owner->second].input;
    }
}

} // namespace

OutputPlan PlanOutputs(const InputList& inputs, std::optional<OutputFormat> format,
                       const std::string& output) {
    OutputPlan plan;
    // The empty test comes first because back() needs at least one character. Several inputs, or
    // any folder walked, force a folder even if it does not exist yet.
    bool toFolder = output.empty() || DirectoryExists(output) || output.back() == '/' ||
                    inputs.files.size() > 1 || inputs.anyFolder;
    // For example, two inputs with an existing plain file as output: they cannot share it, so the
    // whole plan is rejected.
    if (toFolder && !output.empty() && !DirectoryExists(output) && FileExists(output)) {
        plan.usageError = output + ": not a folder, so it can take only one input";
        return plan;
    }
    for (const InputFile& input : inputs.files) {
        // Bmp just fills the field until the format is known; it remains only on entries that end
        // up refused.
        PlannedFile file{input.path, {}, OutputFormat::Bmp, input.refusal, toFolder};
        std::optional<OutputFormat> as = format ? format : DefaultFormatFor(input.path);
        if (as) {
            file.format = *as;
            // With output "out", subfolder "a/b" and input "in/a/b/x.bpx" for BMP this gives
            // "out/a/b/x.bmp". An empty output leaves the path relative to the current folder.
            file.output =
                toFolder ? joined(joined(output, input.subfolder), OutputFileName(input.path, *as))
                         : output;
        } else if (file.refusal.empty()) {
            // Set only when there is no earlier refusal, so an unreadable folder keeps its own
            // reason.
            file.refusal = "not converted: its name ends in none of .bpx, .bmp and .png; give "
                           "the output format with -t";
        }
        plan.files.push_back(std::move(file));
    }
    refuseClashes(plan.files);
    return plan;
}
