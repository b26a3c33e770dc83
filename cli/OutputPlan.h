#pragma once
// Where each input's BMP goes, decided before anything is converted, so that
// the outcome does not depend on the order in which files finish.

#include <string>
#include <vector>

struct PlannedFile {
    std::string input;
    std::string output;
    std::string refusal; // why it is not converted; empty when it is
};

struct OutputPlan {
    std::vector<PlannedFile> files; // in the order of the inputs
    std::string usageError;         // when the inputs and OUTPUT do not go together
};

// OUTPUT empty or an existing folder: each output goes there, named as the
// viewer's save dialog would name it. Otherwise OUTPUT is the one output
// file of a single input. An input whose output an earlier input already
// takes, or whose output is one of the inputs, is refused.
OutputPlan PlanOutputs(const std::vector<std::string>& inputs, const std::string& output);
