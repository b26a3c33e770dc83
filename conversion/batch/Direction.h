#pragma once
// Which way a file is converted: the output format names it. BMP and PNG
// outputs are made from BPX images; BPX outputs from BMP or PNG pictures.

#include <optional>
#include <string>
#include <vector>

enum class OutputFormat { Bmp, Png, Bpx };

// "bmp", "png" or "bpx" as given to -t; nothing for any other word.
std::optional<OutputFormat> ParseOutputFormat(const std::string& word);

// The extension of the format's files, without the dot: "bmp", "png", "bpx".
const char* ExtensionOf(OutputFormat format);

// The format an input becomes when none is asked for, from the end of its
// name, letter case ignored: .bpx becomes BMP, .bmp and .png become BPX.
// Nothing for any other name.
std::optional<OutputFormat> DefaultFormatFor(const std::string& input);

// The extensions (with their dot, lower case) of the files a folder walk
// takes: those of the inputs the format is made from, or, with no format
// asked for, those of BPX images.
std::vector<std::string> InputExtensionsFor(std::optional<OutputFormat> format);

// True when `name` ends in `extension` (".bpx"), ASCII letter case ignored.
bool EndsWithIgnoringCase(const std::string& name, const std::string& extension);
