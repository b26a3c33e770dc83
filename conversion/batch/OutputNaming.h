#pragma once
// The name of an output file: the input's file name, its folder left off,
// with its last extension replaced by the output format's. "unit.01.bpx"
// gives "unit.01.bmp", "tree" gives "tree.bmp", and a name that is only an
// extension keeps it: ".bpx" gives ".bpx.bmp". Every file of a numbered
// batch thus keeps a name of its own.

#include "Direction.h"

#include <string>

std::string OutputFileName(const std::string& inputPath, OutputFormat format);
