#pragma once
// --dry-run: what a run would do, found without converting anything and
// without writing a file or making a folder.

#include "ConvertFile.h"
#include "OutputPlan.h"

// "INPUT -> OUTPUT" and a line end.
std::string PlanLine(const PlannedFile& file);

// The failure a real run would report for the file before converting it: a
// refusal of the plan (a collision, an output that is an input), or an input
// that cannot be opened. Converted (true) otherwise.
ConversionResult CheckPlanned(const PlannedFile& file);
