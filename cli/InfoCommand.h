#pragma once
// bpxconv --info FILE...: one line for each file (or one JSON object a
// line): a BPX image's size and the indices it uses, a BMP or PNG picture's
// format, size, bit depth or colour type and colour table length, or why the
// file is none of these.

struct ConvertOptions;

// The exit status: 0 when every file was described, 1 when some was none of
// these or could not be read.
int InfoCommand(const ConvertOptions& options);
