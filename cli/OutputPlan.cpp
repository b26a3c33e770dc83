/*
 * Settles where each input's output goes before anything is converted, and marks with a refusal
 * each input that must not be converted. PlanOutputs first tells a folder target from a single
 * output file, then adds one PlannedFile for each input, in input order, and last passes the whole
 * list to refuseClashes. That pass needs the complete list, because an output may clash with an
 * input that comes later. Paths are compared by what they name on disk, not by spelling.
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
    std::string canonical;
    std::optional<std::pair<dev_t, ino_t>> inode; // when the file exists
};

// The canonical path also serves for outputs that do not exist yet, as weakly_canonical resolves
// the part that exists and normalises the rest. The inode is needed for hard links, whose
// canonical paths differ.
FileIdentity identify(const std::string& path) {
    namespace fs = std::filesystem;
    FileIdentity identity;
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    fs::path canonical = fs::weakly_canonical(absolute, error);
    // When links cannot be resolved, the absolute path is tidied as text, so ./a.bmp and a.bmp
    // still compare equal.
    identity.canonical = (error ? absolute.lexically_normal() : canonical).string();
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0)
        identity.inode = std::make_pair(st.st_dev, st.st_ino);
    return identity;
}

class InputSet {
public:
    explicit InputSet(const std::vector<PlannedFile>& files) {
        for (const PlannedFile& file : files) {
            FileIdentity input = identify(file.input);
            paths_.insert(input.canonical);
            if (input.inode)
                inodes_.insert(*input.inode);
        }
    }
    bool holds(const FileIdentity& file) const {
        return paths_.count(file.canonical) != 0 || (file.inode && inodes_.count(*file.inode) != 0);
    }

private:
    std::set<std::string> paths_;
    std::set<std::pair<dev_t, ino_t>> inodes_;
};

// An empty folder adds no slash, so the name stays relative instead of landing in the root. Both
// "out" and "out/" with a.bmp give out/a.bmp.
std::string joined(const std::string& folder, const std::string& name) {
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Refuses outputs that would overwrite an input, or an output of an earlier
// input: the first input to claim a name keeps it.
void refuseClashes(std::vector<PlannedFile>& files) {
    InputSet inputs(files);
    std::map<std::string, std::size_t> claimed;
    for (std::size_t i = 0; i < files.size(); ++i) {
        PlannedFile& file = files[i];
        // An input refused earlier claims no name, so a later one may take it.
        if (!file.refusal.empty())
            continue;
        FileIdentity output = identify(file.output);
        if (inputs.holds(output)) {
            file.refusal = "not converted: its output " + file.output + " is one of the inputs";
            continue;
        }
        // emplace leaves an existing entry alone, so on a clash `owner` still holds the index of
        // the first claimant, which the message names.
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
    // empty() must be tested before back(), which is undefined on an empty string.
    bool toFolder = output.empty() || DirectoryExists(output) || output.back() == '/' ||
                    inputs.files.size() > 1 || inputs.anyFolder;
    if (toFolder && !output.empty() && !DirectoryExists(output) && FileExists(output)) {
        plan.usageError = output + ": not a folder, so it can take only one input";
        return plan;
    }
    for (const InputFile& input : inputs.files) {
        PlannedFile file{input.path, {}, OutputFormat::Bmp, input.refusal, toFolder};
        std::optional<OutputFormat> as = format ? format : DefaultFormatFor(input.path);
        if (as) {
            file.format = *as;
            // With OUTPUT out and subfolder sub the file goes under out/sub/; with both empty the
            // bare name is left, in the current folder.
            file.output =
                toFolder ? joined(joined(output, input.subfolder), OutputFileName(input.path, *as))
                         : output;
        } else if (file.refusal.empty()) {
            file.refusal = "not converted: its name ends in none of .bpx, .bmp and .png; give "
                           "the output format with -t";
        }
        plan.files.push_back(std::move(file));
    }
    refuseClashes(plan.files);
    return plan;
}
