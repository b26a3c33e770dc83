#pragma once
// Where each input's output goes and in which format, decided before anything
// is converted, so that the outcome does not depend on the order in which
// files finish.

#include "Direction.h"
#include "InputTree.h"

#include <optional>
#include <string>
#include <vector>

struct PlannedFile {
    std::string input;
    std::string output;
    OutputFormat format = OutputFormat::Bmp;
    std::string refusal;     // why it is not converted; empty when it is
    bool makeFolder = false; // the output's folder is made when missing
};

struct OutputPlan {
    std::vector<PlannedFile> files; // in the order of the inputs
    std::string usageError;         // when the inputs and OUTPUT do not go together
};

// OUTPUT is a folder when it is empty (the current folder), exists as a
// folder, ends in '/', or takes several inputs or a folder's files; each
// output then goes there, into the input's subfolder, named by
// OutputFileName. Otherwise OUTPUT is the one output file of a single input.
// Each input becomes `format`, or without it the format of its extension. An
// input whose output an earlier input already takes, or whose output is one
// of the inputs, is refused.
OutputPlan PlanOutputs(const InputList& inputs, std::optional<OutputFormat> format,
                       const std::string& output);
