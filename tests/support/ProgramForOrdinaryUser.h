#pragma once
// One of our programs where an ordinary user can start it. A child that gave
// up root (Unprivileged.h) cannot reach the build folder when the checkout
// lies in a folder only its owner may enter (a clone under /root, a
// `mktemp -d` folder): exec fails there with status 127. So the program is
// copied into a temporary folder every user may enter, together with the
// sanitizers' suppression files its environment names.

#include "TempDir.h"

#include <string>
#include <vector>

class ProgramForOrdinaryUser {
public:
    // Copies `program` and checks, as the ordinary user, that it can be run.
    explicit ProgramForOrdinaryUser(const std::string& program);
    ProgramForOrdinaryUser(const ProgramForOrdinaryUser&) = delete;
    ProgramForOrdinaryUser& operator=(const ProgramForOrdinaryUser&) = delete;

    // False when no folder the ordinary user reaches could be made (the
    // caller skips); WhyNot() then says why.
    bool Usable() const { return whyNot_.empty(); }
    const std::string& WhyNot() const { return whyNot_; }
    const std::string& Path() const { return path_; }

    // In the child, after dropRootInChild: starts the copy with `argv`
    // (argv[0] included) and the environment made for it. Returns only when
    // that fails. Allocates nothing, so a child of a threaded process may
    // call it.
    void Exec(char* const argv[]) const;

private:
    void copyEnvironment();

    TempDir dir_;
    std::string path_;
    std::string whyNot_;
    std::vector<std::string> environment_;
    std::vector<char*> environmentPointers_;
};

// bpxconv of this build, copied once for the whole test program. Call it
// before forking: the children only read it.
const ProgramForOrdinaryUser& BpxconvForOrdinaryUser();
