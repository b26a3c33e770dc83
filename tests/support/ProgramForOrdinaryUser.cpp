/*
 * Makes a private copy of a program, and of the suppression files its sanitizer settings name,
 * then has a child without root test whether the copy can be run. The constructor does all of this
 * up front and leaves the reason in whyNot_ when a step fails. Exec only uses the path and the
 * pointers prepared there, so the object must be complete before a test forks.
 */
#include "ProgramForOrdinaryUser.h"

#include "BuildFolder.h"
#include "ChildProcess.h"
#include "Unprivileged.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The settings of the sanitizers (sanitizer build only) whose
// "suppressions=FILE" is read by the program at its start.
constexpr const char* kSanitizerSettings[] = {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"};

// Gives the name of the setting that a "NAME=value" entry sets, or null for other variables. The
// "=" is part of the match, so a longer name that merely begins with ASAN_OPTIONS does not count.
const char* sanitizerSetting(const std::string& variable) {
    for (const char* name : kSanitizerSettings)
        if (variable.starts_with(std::string(name) + "="))
            return name;
    return nullptr;
}

// "a=1:suppressions=FILE:b=2" with FILE copied into `folder` as `copyName`.
std::string withSuppressionsCopied(const std::string& options, const fs::path& folder,
                                   const std::string& copyName) {
    const std::string key = "suppressions=";
    std::string result;
    std::size_t start = 0;
    // With "<=" an empty last option is visited as well, so "a=1:" comes back with its colon. An
    // empty string makes one pass and stays empty.
    while (start <= options.size()) {
        std::size_t end = std::min(options.find(':', start), options.size());
        std::string option = options.substr(start, end - start);
        std::error_code error;
        // If the copy fails, the option goes through unchanged, still naming the original file.
        if (option.starts_with(key) && fs::copy_file(option.substr(key.size()), folder / copyName,
                                                     fs::copy_options::overwrite_existing, error)) {
            fs::permissions(folder / copyName, fs::perms(0644), error);
            option = key + (folder / copyName).string();
        }
        result += (start == 0 ? "" : ":") + option;
        start = end + 1;
    }
    return result;
}

} // namespace

ProgramForOrdinaryUser::ProgramForOrdinaryUser(const std::string& program)
    : path_((dir_.path() / fs::path(program).filename()).string()) {
    // The path of the copy is usable only if the folder above it can be entered.
    openToEveryone(dir_.path());
    std::error_code error;
    fs::copy_file(program, path_, error);
    if (!error)
        fs::permissions(path_, fs::perms(0755), error);
    if (error) {
        whyNot_ = "cannot copy " + program + ": " + error.message();
        return;
    }
    copyEnvironment();
    // The temporary folder itself may lie where the ordinary user cannot go
    // (TMPDIR), or on a file system that runs nothing (noexec): ask that user.
    const int reason = runInChild([&] {
        // A child still running as root would prove nothing about the ordinary user, so this
        // counts as a failure.
        if (!dropRootInChild())
            return EPERM;
        return ::access(path_.c_str(), X_OK) == 0 ? 0 : errno;
    });
    if (reason != 0)
        whyNot_ = "an ordinary user cannot run " + path_ + " (" + std::strerror(reason) +
                  "); set TMPDIR to a folder every user may enter";
}

void ProgramForOrdinaryUser::copyEnvironment() {
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string variable = *entry;
        if (const char* name = sanitizerSetting(variable)) {
            // Each setting gets its own copy, such as ASAN_OPTIONS.supp, so that two settings
            // naming different files do not overwrite each other.
            const std::string prefix = std::string(name) + "=";
            variable = prefix + withSuppressionsCopied(variable.substr(prefix.size()), dir_.path(),
                                                       std::string(name) + ".supp");
        }
        environment_.push_back(std::move(variable));
    }
    // Pointers are taken only once the vector is full: growing it moves the strings, and a short
    // string keeps its characters inside the object, so earlier pointers would dangle.
    for (std::string& variable : environment_)
        environmentPointers_.push_back(variable.data());
    // execve finds the end of the environment by this null.
    environmentPointers_.push_back(nullptr);
}

void ProgramForOrdinaryUser::Exec(char* const argv[]) const {
    ::execve(path_.c_str(), argv, environmentPointers_.data());
}

// The copy is made on the first call and its folder goes when the program exits normally.
const ProgramForOrdinaryUser& BpxconvForOrdinaryUser() {
    static const ProgramForOrdinaryUser copy(BpxconvPath());
    return copy;
}
