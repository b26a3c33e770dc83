#pragma once
// What --rank-palettes and --info print: their lines on standard output,
// their messages on standard error in order with them, the JSON they print
// for scripts, and the words for a file they cannot read.

#include <string>

class ReportLines {
public:
    // Prints `text` and a line break.
    void Line(const std::string& text);
    // "bpxconv: MESSAGE" on standard error, after the lines so far.
    void Error(const std::string& message);
    // Flushes the lines; false, after saying why, when standard output
    // failed (a full disk, a closed pipe): the report did not arrive.
    bool Finish();
};

// `text` as a JSON string, quotes included. Bytes that are no UTF-8 (a file
// name in another encoding) become U+FFFD, so the line stays valid JSON.
std::string JsonString(const std::string& text);

// Called in a catch block: "FILE: cannot open file: No such file or
// directory", "FILE: cannot read file: Input/output error", ... for the
// exception being handled.
std::string FileFault(const std::string& file);
