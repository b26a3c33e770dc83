/*
 * Turns the command line of bpxconv into one ParsedArguments: an action, the options it needs, and
 * the text to print for help, version or a usage error. A single table of rows drives it:
 * getopt_long's tables, the help text and the handling of each option all come from those rows, so
 * they stay in step. During the scan each row's function writes its value into one ConvertOptions
 * or hands back a message, and the first message ends the parse. Only after the whole scan are the
 * options checked against each other, because they may come in any order. Those checks run from
 * palette output through sheets and reports to plain conversion, and the order decides which
 * message a user sees.
 */
#include "Arguments.h"

#include "IndexList.h"
#include "PaletteFile.h"

#include <getopt.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string_view>

const char* const UsageLine =
    "Usage: bpxconv [-t bmp|png|bpx] [-p PALETTE] [--bgr] [--vga6] [-o OUTPUT] [-r]\n"
    "               [-j N] [--sync] [--transparent INDEX] [--nearest] [--keep-indices]\n"
    "               [--dry-run] FILE...";

namespace {

// This and the four usage strings below start with seven blanks, the width of "Usage: ", so that
// they line up under UsageLine in the help. None ends in a newline; helpText adds it.
const char* const PaletteOutUsageLine =
    "       bpxconv [-p PALETTE] [--bgr] [--vga6] --palette-out FILE\n"
    "               [--palette-format FORMAT]";
const char* const RankUsageLine =
    "       bpxconv [--bgr] [--vga6] [--json] --rank-palettes FOLDER FILE.bpx...";
const char* const InfoUsageLine = "       bpxconv [--json] --info FILE...";
const char* const PackUsageLine =
    "       bpxconv [-p PALETTE] [--bgr] [--vga6] [--transparent INDEX] [-r] [--sync]\n"
    "               --pack-sheet SHEET.png [--columns N] [--padding P] [--background INDEX]\n"
    "               FILE.bpx|FOLDER...";
const char* const SplitUsageLine =
    "       bpxconv [-p PALETTE] [--bgr] [--vga6] [--transparent INDEX] [--nearest]\n"
    "               [--keep-indices] [-o FOLDER] [-j N] [--sync] --split-sheet SHEET.json";

// What an option does to the options being built: nothing when it is right,
// otherwise what is wrong with its value.
using ApplyOption = std::function<std::optional<std::string>(ConvertOptions&, const char* value)>;

struct OptionRow {
    // Without the leading "--". getoptTables hands this pointer straight to getopt_long and
    // helpText prints it, so it has to outlive both uses, as a string literal does.
    const char* longName;
    char shortName; // 0: long name only
    // Decides three things: whether getopt_long demands a value, whether valueName is printed, and
    // whether `apply` may read its value argument.
    bool takesValue;
    // Null in rows that take no value; helpText reads it only when takesValue is set.
    const char* valueName; // in the help text
    // One running paragraph without line breaks; `wrapped` splits it at blanks to fit the column.
    const char* help;
    // Runs during the scan, possibly before related options have been seen, so it can judge only
    // its own value. Rules between options belong in the checks at the end of ParseArguments.
    ApplyOption apply;
};

// A whole number in decimal digits only, from `low` to `high`.
std::optional<unsigned long> wholeNumber(const char* value, unsigned long low, unsigned long high) {
    char* end = nullptr;
    // strtoul sets errno on overflow but does not clear it on success, so a leftover error from
    // earlier code would otherwise refuse a good number.
    errno = 0;
    unsigned long number = std::strtoul(value, &end, 10);
    // The first character is tested because strtoul itself skips blanks and takes a sign: "-1"
    // would wrap round to a huge number and " 5" would pass. The same test refuses an empty value.
    // `*end` catches trailing text, as in "12x", and errno catches numbers too big for unsigned
    // long. Leading zeros are accepted: "007" is 7 in base ten.
    if (*value < '0' || *value > '9' || *end != '\0' || errno != 0 || number < low || number > high)
        return std::nullopt;
    // Within low and high, both included, which is what lets the callers cast to narrower types
    // without losing bits.
    return number;
}

// Threads started at once, at most: far above the cores of any machine.
constexpr unsigned long MaxJobs = 4096;

// Zero is refused rather than read as "the default"; leaving -j out is the way to get the number
// of cores.
std::optional<std::string> parseJobs(ConvertOptions& options, const char* value) {
    std::optional<unsigned long> jobs = wholeNumber(value, 1, MaxJobs);
    if (!jobs)
        return "-j: N must be a whole number from 1 to " + std::to_string(MaxJobs) + ", not '" +
               value + "'";
    options.jobs = static_cast<unsigned>(*jobs);
    return std::nullopt;
}

std::optional<std::string> parseFormat(ConvertOptions& options, const char* value) {
    // Stored before it is tested. A refused format does no harm there, since ParseArguments drops
    // the half-built options when a message comes back.
    options.to = ParseOutputFormat(value);
    if (!options.to)
        return std::string("-t: the output format is bmp, png or bpx, not '") + value + "'";
    return std::nullopt;
}

std::optional<std::string> parseTransparent(ConvertOptions& options, const char* value) {
    std::optional<unsigned long> index = wholeNumber(value, 0, 255);
    if (!index)
        return std::string("--transparent: INDEX must be a whole number from 0 to 255, not '") +
               value + "'";
    // The range check to 255 is what makes this cast exact; 256 would otherwise turn into index 0.
    options.transparent = static_cast<std::uint8_t>(*index);
    return std::nullopt;
}

// The largest --columns and --padding: a sheet is at most 65535 pixels a side.
constexpr unsigned long MaxSheetNumber = 65535;

// Starts at 1, since a grid needs at least one column, whereas parsePadding lets 0 through for
// images that touch.
std::optional<std::string> parseColumns(ConvertOptions& options, const char* value) {
    std::optional<unsigned long> columns = wholeNumber(value, 1, MaxSheetNumber);
    if (!columns)
        return std::string("--columns: N must be a whole number from 1 to ") +
               std::to_string(MaxSheetNumber) + ", not '" + value + "'";
    options.columns = static_cast<std::uint32_t>(*columns);
    return std::nullopt;
}

std::optional<std::string> parsePadding(ConvertOptions& options, const char* value) {
    std::optional<unsigned long> padding = wholeNumber(value, 0, MaxSheetNumber);
    if (!padding)
        return std::string("--padding: P must be a whole number from 0 to ") +
               std::to_string(MaxSheetNumber) + ", not '" + value + "'";
    options.padding = static_cast<std::uint32_t>(*padding);
    return std::nullopt;
}

std::optional<std::string> parseBackground(ConvertOptions& options, const char* value) {
    std::optional<unsigned long> index = wholeNumber(value, 0, 255);
    if (!index)
        return std::string("--background: INDEX must be a whole number from 0 to 255, not '") +
               value + "'";
    // Kept apart from `transparent`: both are palette indices with the same range, but this one is
    // accepted only together with --pack-sheet, which sheetAction enforces.
    options.background = static_cast<std::uint8_t>(*index);
    return std::nullopt;
}

// --palette-format's values, in the order the help gives them.
struct PaletteFormatName {
    // The word typed on the command line, matched exactly and in lower case, and also the word
    // shown in error messages through paletteFormatName.
    const char* name;
    PaletteWriteFormat format;
};
// Read in both directions: parsePaletteFormat goes from word to format, paletteFormatName from
// format to word. A new format needs a row here, and the list of words in parsePaletteFormat's
// message and in the help is written by hand and has to be extended too.
constexpr PaletteFormatName PaletteFormatNames[] = {
    {"raw", PaletteWriteFormat::RawRgb}, {"raw-bgr", PaletteWriteFormat::RawBgr},
    {"jasc", PaletteWriteFormat::Jasc},  {"riff", PaletteWriteFormat::Riff},
    {"gpl", PaletteWriteFormat::Gimp},   {"act", PaletteWriteFormat::Act},
    {"png", PaletteWriteFormat::Png},
};

const char* paletteFormatName(PaletteWriteFormat format) {
    for (const PaletteFormatName& known : PaletteFormatNames)
        if (known.format == format)
            return known.name;
    // Reached only for a format without a row in the table; an empty word keeps the caller's
    // string building valid where a null pointer would not.
    return "";
}

std::optional<std::string> parsePaletteFormat(ConvertOptions& options, const char* value) {
    for (const PaletteFormatName& known : PaletteFormatNames) {
        // The string_view makes this a comparison of characters; with two plain char pointers, ==
        // would compare addresses. Case counts, so "GPL" is refused while "gpl" is taken.
        if (std::string_view(value) == known.name) {
            options.paletteFormat = known.format;
            return std::nullopt;
        }
    }
    // Falling out of the loop means no row matched, and paletteFormat is left as it was.
    return std::string("--palette-format: FORMAT is raw, raw-bgr, jasc, riff, gpl, act or png, "
                       "not '") +
           value + "'";
}

// One of the words of `names`, each with its value.
template <typename Value>
std::optional<Value> oneOf(const char* value,
                           const std::vector<std::pair<const char*, Value>>& names) {
    // Exact, case-sensitive match; the first equal word wins. Callers spell out the template
    // argument because Value cannot be deduced from a nested braced list.
    for (const auto& [name, meant] : names)
        if (std::string(value) == name)
            return meant;
    return std::nullopt;
}

std::optional<std::string> parseDistance(ConvertOptions& options, const char* value) {
    std::optional<ColourDistance> distance =
        oneOf<ColourDistance>(value, {{"rgb", ColourDistance::Rgb},
                                      {"oklab", ColourDistance::OkLab},
                                      {"ciede2000", ColourDistance::Ciede2000}});
    if (!distance)
        return std::string("--distance: the distance is rgb, oklab or ciede2000, not '") + value +
               "'";
    options.mapping.distance = *distance;
    // A distance has a meaning only when colours may be replaced by near ones, so giving it
    // switches --nearest on, even for "rgb", which is the default.
    options.nearest = true;
    return std::nullopt;
}

std::optional<std::string> parseDither(ConvertOptions& options, const char* value) {
    std::optional<DitherKind> dither =
        oneOf<DitherKind>(value, {{"none", DitherKind::None},
                                  {"ordered", DitherKind::Ordered},
                                  {"floyd-steinberg", DitherKind::FloydSteinberg}});
    if (!dither)
        return std::string("--dither: the dither is none, ordered or floyd-steinberg, not '") +
               value + "'";
    options.mapping.dither = *dither;
    // Set for every accepted word, "none" included: --dither none still allows nearest colours
    // instead of reporting an error for a colour outside the palette.
    options.nearest = true;
    return std::nullopt;
}

std::optional<std::string> parseDitherStrength(ConvertOptions& options, const char* value) {
    std::optional<unsigned long> percent = wholeNumber(value, 1, 100);
    if (!percent)
        return std::string("--dither-strength: N must be a whole number from 1 to 100, not '") +
               value + "'";
    // Does not switch on dithering or --nearest by itself; it only stores the percentage that
    // --dither works with.
    options.mapping.ditherStrength = static_cast<int>(*percent);
    return std::nullopt;
}

std::optional<std::string> parseAlphaThreshold(ConvertOptions& options, const char* value) {
    // Starts at 1 because pixels below the threshold become transparent: with 0 no pixel could
    // ever be below it.
    std::optional<unsigned long> threshold = wholeNumber(value, 1, 255);
    if (!threshold)
        return std::string("--alpha-threshold: N must be a whole number from 1 to 255, not '") +
               value + "'";
    options.mapping.alphaThreshold = static_cast<std::uint8_t>(*threshold);
    return std::nullopt;
}

std::optional<std::string> parseMatte(ConvertOptions& options, const char* value) {
    const std::string text = value;
    // Checked by hand because strtoul in base 16 is more lenient: "0x12ab" has six characters and
    // would be read as a number, and so would a value with a sign or leading blanks. Both letter
    // cases are accepted.
    const bool hex =
        text.size() == 6 && text.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
    if (!hex)
        return "--matte: RRGGBB must be six hexadecimal digits, not '" + text + "'";
    // No error check is needed here: six hexadecimal digits give at most 0xFFFFFF, which fits
    // unsigned long.
    unsigned long rgb = std::strtoul(value, nullptr, 16);
    // Each cast keeps the low eight bits of the shifted number. For "FF8000", rgb >> 16 is 0xFF,
    // so red is 255; rgb >> 8 is 0xFF80, cut to 0x80, so green is 128; the lowest byte gives blue
    // 0.
    options.mapping.matte =
        MatteColour{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                    static_cast<std::uint8_t>(rgb)};
    return std::nullopt;
}

std::optional<std::string> parseIndices(ConvertOptions& options, const char* value) {
    std::optional<AllowedIndices> indices = ParseIndexList(value);
    if (!indices)
        return std::string("--indices: LIST must be indices from 0 to 255 and ranges of them "
                           "such as 1-223 or 16-31,48-255, not '") +
               value + "'";
    // Replaces the list of an earlier --indices rather than adding to it; as with the other
    // options that take a value, the last one given counts.
    options.mapping.allowed = *indices;
    // Colours whose own index is not listed have to go somewhere, so a limited list also allows
    // nearest colours.
    options.nearest = true;
    return std::nullopt;
}

// A switch that sets one flag of the options.
ApplyOption setFlag(bool ConvertOptions::*flag) {
    // The value argument is left unnamed and unread: for a switch getopt_long leaves optarg null.
    // The member pointer is captured by value, so the returned function can outlive this call.
    return [flag](ConvertOptions& o, const char*) -> std::optional<std::string> {
        o.*flag = true;
        return std::nullopt;
    };
}

// An option that names a file or folder, which may not be empty.
ApplyOption setName(std::string ConvertOptions::*name, const char* emptyMessage) {
    return
        [name, emptyMessage](ConvertOptions& o, const char* value) -> std::optional<std::string> {
            // An empty name is refused here because the later checks take an empty string to mean
            // that the option was not given. Without this, --pack-sheet '' would silently become
            // an ordinary conversion.
            if (*value == '\0')
                return emptyMessage;
            o.*name = value;
            return std::nullopt;
        };
}

// The converter's own options, in the order the help lists them. --help and
// --version are handled before any of these.
const std::vector<OptionRow>& optionTable() {
    // Built on the first call and then kept for the whole run, so the references and name pointers
    // handed out stay valid. Position matters twice: it sets the order of the help and, for rows
    // without a short name, the code getopt_long returns. Both the tables and the lookup compute
    // that code from the index, so rows may be inserted or moved freely.
    static const std::vector<OptionRow> rows = {
        {"to", 't', true, "FORMAT",
         "Convert into FORMAT: bmp or png (from BPX images) or bpx (from BMP or PNG pictures). "
         "Default: .bpx files become BMP, .bmp and .png files become BPX.",
         parseFormat},
        {"palette", 'p', true, "PALETTE",
         "Read PALETTE over the default palette Pal/003W.PAL. By extension (any letter case): "
         ".gpl a GIMP palette, .act an Adobe colour table (768 or 772 bytes), .png or .bmp the "
         "colour table of an indexed PNG or 8-bit BMP picture; any other name as the viewer "
         "reads it: a JASC-PAL or RIFF palette by its content, otherwise raw triples.",
         setName(&ConvertOptions::palette, "-p: the palette file name is empty")},
        {"bgr", 0, false, nullptr,
         "PALETTE holds blue-green-red triples (default: red-green-blue); for the formats that "
         "define their order, red and blue are exchanged, as the viewer's cleared box does.",
         setFlag(&ConvertOptions::paletteBlueFirst)},
        {"vga6", 0, false, nullptr,
         "PALETTE is raw triples of 6-bit values (0 to 63), each v read as (v << 2) | (v >> 4).",
         setFlag(&ConvertOptions::vga6)},
        {"palette-out", 0, true, "FILE",
         "Write the palette in effect to FILE and convert nothing. By extension: .pal raw "
         "red-green-blue triples, .gpl a GIMP palette, .act an Adobe colour table, .png a "
         "swatch picture of the 256 colours.",
         [](ConvertOptions& o, const char* v) -> std::optional<std::string> {
             // An empty name has to be caught at this point, since paletteOutFault treats it as
             // --palette-out not being given at all.
             if (*v == '\0')
                 return "--palette-out: '' must end in .pal, .gpl, .act or .png";
             o.paletteOut = v; // its extension is checked with --palette-format
             return std::nullopt;
         }},
        {"palette-format", 0, true, "FORMAT",
         "With --palette-out: write FILE in FORMAT, whatever its name: raw (768 bytes, "
         "red-green-blue triples, as a .pal name gives), raw-bgr (blue-green-red triples, "
         "read back with --bgr), jasc (a JASC-PAL palette), riff (a RIFF palette), gpl, act or "
         "png. A .gpl, .act or .png name takes only its own format (an .act also raw).",
         parsePaletteFormat},
        {"rank-palettes", 0, true, "FOLDER",
         "Convert nothing: for each BPX file given, print every palette file of FOLDER (each "
         "file PALETTE would accept, read as -p reads it, with --bgr and --vga6) best first, one "
         "line each: its rank, its name and its score, lower meaning the picture looks more "
         "like drawn art in it.",
         setName(&ConvertOptions::rankPalettes, "--rank-palettes: the folder name is empty")},
        {"info", 0, false, nullptr,
         "Convert nothing: print one line for each file: a BPX image's size and the indices it "
         "uses, a BMP or PNG picture's format, size, bit depth or colour type and colour table "
         "length, or why the file is none of these.",
         setFlag(&ConvertOptions::info)},
        {"json", 0, false, nullptr,
         "With --rank-palettes or --info: one JSON object a line for each file, with the same "
         "fields.",
         setFlag(&ConvertOptions::json)},
        {"pack-sheet", 0, true, "SHEET",
         "Pack the BPX images given (a folder: its .bpx files; with -r those below it too) into "
         "one indexed PNG, SHEET, in the palette, each image whole, with --padding pixels of "
         "index --background between and around them; beside it SHEET's name ending in .json, "
         "the manifest of where each image went, keyed by its name as given (in a folder: below "
         "it). An input that is no BPX image refuses the whole sheet.",
         setName(&ConvertOptions::packSheet, "--pack-sheet: the sheet's name is empty")},
        {"columns", 0, true, "N",
         "--pack-sheet: a grid of N columns (1-65535) of cells the size of the largest image, "
         "the images in name order (default: rows of images, the tallest first, in a near "
         "square).",
         parseColumns},
        {"padding", 0, true, "P",
         "--pack-sheet: P pixels (0-65535) between and around the images (default 1).",
         parsePadding},
        {"background", 0, true, "INDEX",
         "--pack-sheet: the index (0-255) of the pixels between the images (default 0).",
         parseBackground},
        {"split-sheet", 0, true, "MANIFEST",
         "Write every frame of the sheet MANIFEST describes, cut from the PNG beside it, back "
         "into a BPX file at its name under OUTPUT (default: the current folder), as -t bpx "
         "does: indices copied while the PNG's colours are the manifest's palette, otherwise "
         "by colour. Nothing is written when the manifest or the PNG is refused.",
         setName(&ConvertOptions::splitSheet, "--split-sheet: the manifest's name is empty")},
        {"output", 'o', true, "OUTPUT",
         "The folder of the outputs (default: the current folder), made when missing; a folder "
         "when it exists as one, ends in '/', or there are several inputs. Otherwise the output "
         "file of the single input.",
         setName(&ConvertOptions::output, "-o: the output name is empty")},
        {"recursive", 'r', false, nullptr,
         "Convert every .bpx file (with -t bpx: every .bmp and .png) below each folder given, "
         "mirroring the folders under OUTPUT.",
         setFlag(&ConvertOptions::recursive)},
        {"jobs", 'j', true, "N",
         "Convert N files at once, 1 to 4096 (default: the number of cores).", parseJobs},
        {"sync", 0, false, nullptr, "Force each output to disk before it is put in place.",
         setFlag(&ConvertOptions::syncToDisk)},
        {"transparent", 0, true, "INDEX",
         "PNG outputs: index INDEX (0-255) is fully transparent. BPX outputs: pixels of alpha 0 "
         "become INDEX.",
         parseTransparent},
        {"nearest", 0, false, nullptr,
         "BPX outputs: a colour not in the palette becomes the nearest one (otherwise an error).",
         setFlag(&ConvertOptions::nearest)},
        {"keep-indices", 0, false, nullptr,
         "BPX outputs: copy the indices of an indexed picture whatever its colour table says.",
         setFlag(&ConvertOptions::keepIndices)},
        {"distance", 0, true, "DISTANCE",
         "BPX outputs: how the nearest colour is judged: rgb (default) the least squared "
         "difference of red, green and blue, oklab the distance in OKLab, ciede2000 the "
         "CIEDE2000 difference; the lowest index on a tie. Implies --nearest.",
         parseDistance},
        {"dither", 0, true, "DITHER",
         "BPX outputs, true-colour pictures: none (default), ordered (patterns of palette "
         "colours by an 8 x 8 threshold matrix) or floyd-steinberg (error diffusion on "
         "serpentine rows), mixing in linear light, each colour chosen by --distance. A colour "
         "of the palette stays as it is. Implies --nearest.",
         parseDither},
        {"dither-strength", 0, true, "N",
         "--dither spreads N percent of the error, 1 to 100 (default 100).", parseDitherStrength},
        {"alpha-threshold", 0, true, "N",
         "BPX outputs, true-colour pictures: pixels of alpha below N (1-255) are transparent "
         "(see --transparent), the others opaque. Without it, alpha between 0 and 255 is an "
         "error.",
         parseAlphaThreshold},
        {"matte", 0, true, "RRGGBB",
         "With --alpha-threshold: an opaque pixel of partial alpha is first blended over this "
         "colour (six hexadecimal digits), in linear light; without it, its colour is taken as "
         "it is.",
         parseMatte},
        {"indices", 0, true, "LIST",
         "BPX outputs: write only these palette indices (and --transparent's), such as 1-223 or "
         "16-31,48-255; a colour whose index is not listed becomes the nearest listed one. "
         "Implies --nearest.",
         parseIndices},
        {"dry-run", 0, false, nullptr,
         "Print INPUT -> OUTPUT for each conversion and write nothing.",
         setFlag(&ConvertOptions::dryRun)},
    };
    return rows;
}

// -V, not -v: GNU tools keep -v for --verbose.
enum : int { HelpCode = 'h', VersionCode = 'V', FirstLongOnlyCode = 256 };

// The code getopt_long gives back for row `index`.
int codeOf(const OptionRow& row, std::size_t index) {
    // Long-only rows count from 256, above any one-byte character, so they cannot meet a short
    // option, 'h' or 'V'. For example the row "to" gives 't', while "bgr", at index 2, gives 258.
    // Two rows sharing a short name would both be applied for it.
    return row.shortName ? row.shortName : FirstLongOnlyCode + static_cast<int>(index);
}

// `help` in lines of at most 79 characters, each after `indent` blanks.
std::string wrapped(const std::string& help, std::size_t indent) {
    // `text` holds the finished lines, `line` the one being filled. The first line gets no indent,
    // because the caller has already written up to that column.
    std::string text, line;
    std::size_t start = 0;
    while (start < help.size()) {
        // At the last word find returns npos, which min cuts to the end of the text; `start` then
        // lands one past the end and the loop stops.
        std::size_t end = std::min(help.find(' ', start), help.size());
        std::string word = help.substr(start, end - start);
        // The 1 is the blank before the word. With an indent of 31 and 40 characters in the line,
        // a word of 7 just fits (31 + 40 + 1 + 7 = 79) and one of 8 goes to the next line. The
        // test for an empty line puts a word that is too long for any line on its own instead of
        // starting another line for it.
        if (!line.empty() && indent + line.size() + 1 + word.size() > 79) {
            text += line + "\n" + std::string(indent, ' ');
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        start = end + 1;
    }
    return text + line + "\n";
}

std::string helpText() {
    std::vector<std::pair<std::string, const char*>> lines;
    for (const OptionRow& row : optionTable()) {
        // The four blanks take the place of "-t, ", so that the long names line up whether or not
        // a row has a short one.
        std::string names = row.shortName ? std::string("-") + row.shortName + ", " : "    ";
        names += std::string("--") + row.longName;
        if (row.takesValue)
            names += std::string(" ") + row.valueName;
        lines.emplace_back(names, row.help);
    }
    // Added by hand, as are their entries in getoptTables, because these two have no row in the
    // option table.
    lines.emplace_back("-h, --help", "Print this help and exit.");
    lines.emplace_back("-V, --version", "Print the version and exit.");
    // The help texts start at one common column, which must be known before the first line is
    // written; hence two passes over `lines`.
    std::size_t column = 0;
    for (const auto& [names, help] : lines)
        column = std::max(column, names.size() + 4);
    std::string text = std::string(UsageLine) + "\n" + PaletteOutUsageLine + "\n" + RankUsageLine +
                       "\n" + InfoUsageLine + "\n" + PackUsageLine + "\n" + SplitUsageLine + "\n" +
                       wrapped("Converts BPX images to 8-bit BMP or indexed PNG files in the "
                               "palette, and BMP or PNG pictures back to BPX images. Each output "
                               "is named after its input with the last extension replaced: "
                               "unit.01.bpx -> unit.01.bmp, tree.png -> tree.bpx.",
                               0) +
                       "\nOptions:\n";
    for (const auto& [names, help] : lines)
        text += "  " + names + std::string(column - names.size() - 2, ' ') + wrapped(help, column);
    return text;
}

ParsedArguments usageError(const std::string& text) {
    // Carries default options rather than those read so far, so that nothing half-parsed reaches
    // the caller.
    return {ParsedArguments::Action::UsageError, {}, text};
}

// --rank-palettes and --info: reports on the inputs, which convert nothing.
// Empty when neither is given.
std::optional<ParsedArguments> reportAction(ConvertOptions& options) {
    // On success this function moves `options` into its result, so the caller must return that
    // result and not touch its own options again. When it returns nothing, they are unchanged.
    const bool rank = !options.rankPalettes.empty();
    if (!rank && !options.info) {
        // Tested only when no report was asked for: --json alone would change nothing, so it is
        // refused rather than ignored.
        if (options.json)
            return usageError("--json goes with --rank-palettes or --info");
        return std::nullopt;
    }
    const char* name = rank ? "--rank-palettes" : "--info";
    if (rank && options.info)
        return usageError("--rank-palettes and --info go one at a time");
    // By now sheetAction has let the options through, so neither sheet option is set and only
    // --palette-out remains to clash with a report.
    if (!options.paletteOut.empty())
        return usageError(std::string(name) + " and --palette-out go one at a time");
    if (options.inputs.empty())
        return usageError(std::string(name) + ": no input files");
    return ParsedArguments{rank ? ParsedArguments::Action::RankPalettes
                                : ParsedArguments::Action::ShowInfo,
                           std::move(options),
                           {}};
}

// --pack-sheet and --split-sheet: a sheet made or split, nothing else
// converted. Empty when neither is given.
std::optional<ParsedArguments> sheetAction(ConvertOptions& options) {
    // Runs before reportAction and shares its contract: a filled result means that `options` has
    // been moved from or refused, an empty one that they are intact.
    const bool pack = !options.packSheet.empty(), split = !options.splitSheet.empty();
    if (!pack) {
        // Done before the early return below, so that these options are refused for a plain
        // conversion and for --split-sheet alike. Only the first one found is named: with both
        // --columns and --background the message speaks of --columns.
        const char* packOnly = options.columns      ? "--columns"
                               : options.padding    ? "--padding"
                               : options.background ? "--background"
                                                    : nullptr;
        if (packOnly)
            return usageError(std::string(packOnly) + " goes with --pack-sheet");
    }
    if (!pack && !split)
        return std::nullopt;
    if (pack && split)
        return usageError("--pack-sheet and --split-sheet go one at a time");
    const char* name = pack ? "--pack-sheet" : "--split-sheet";
    if (!options.paletteOut.empty() || !options.rankPalettes.empty() || options.info ||
        options.json)
        return usageError(std::string(name) +
                          " goes without --palette-out, --rank-palettes, --info and --json");
    // Both kinds of sheet have a fixed output format, so -t has nothing to choose.
    if (options.to || options.dryRun)
        return usageError(std::string(name) + " goes without -t and --dry-run");
    // Splitting does accept -o, as the folder for the frames; packing already has its output named
    // by SHEET.
    if (pack && !options.output.empty())
        return usageError("--pack-sheet writes SHEET and its manifest: no -o with it");
    if (pack && options.inputs.empty())
        return usageError("--pack-sheet: no input files");
    // The images of a split come from the manifest and the PNG beside it, so a file argument here
    // is most likely a mistake and is reported.
    if (split && !options.inputs.empty())
        return usageError("--split-sheet takes the manifest alone: no input files with it");
    return ParsedArguments{pack ? ParsedArguments::Action::PackSheet
                                : ParsedArguments::Action::SplitSheet,
                           std::move(options),
                           {}};
}

// What is wrong with --palette-out's name and --palette-format together.
std::optional<std::string> paletteOutFault(const ConvertOptions& options) {
    const std::string& name = options.paletteOut;
    // Without a format the extension alone must tell what to write. An empty name passes, as this
    // check runs on every command line, including those that write no palette.
    if (!options.paletteFormat) {
        if (!name.empty() && !IsWritablePaletteName(name))
            return "--palette-out: '" + name + "' must end in .pal, .gpl, .act or .png";
        return std::nullopt;
    }
    if (name.empty())
        return "--palette-format goes with --palette-out";
    // The name and the format may disagree only where the file could still be read back. For
    // instance, when "x.gpl" is refused with jasc, the message says that it is read back as its
    // extension says, not as jasc.
    if (!NameTakesPaletteFormat(name, *options.paletteFormat))
        return "--palette-format: '" + name + "' is read back as its extension says, not as " +
               paletteFormatName(*options.paletteFormat);
    return std::nullopt;
}

// getopt_long's tables, built from the option rows.
struct GetoptTables {
    // getoptTables appends the rows' short names, each with ':' after it when it takes a value,
    // which makes ":hVt:p:o:rj:" with the present table.
    std::string shortOptions = ":hV"; // ':' first: a missing value is told apart
    std::vector<option> longOptions;
};

GetoptTables getoptTables() {
    GetoptTables tables;
    const std::vector<OptionRow>& rows = optionTable();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const OptionRow& row = rows[i];
        if (row.shortName) {
            tables.shortOptions += row.shortName;
            if (row.takesValue)
                tables.shortOptions += ':';
        }
        // The null flag pointer makes getopt_long return the code itself instead of storing it.
        // getopt_long also accepts a shortened long name while it is unambiguous, such as --rec
        // for --recursive, so a new row can make a short form that worked before ambiguous.
        tables.longOptions.push_back({row.longName,
                                      row.takesValue ? required_argument : no_argument, nullptr,
                                      codeOf(row, i)});
    }
    tables.longOptions.push_back({"help", no_argument, nullptr, HelpCode});
    tables.longOptions.push_back({"version", no_argument, nullptr, VersionCode});
    // getopt_long finds the end of the array by this entry of zeros; it has to stay last.
    tables.longOptions.push_back({nullptr, 0, nullptr, 0});
    return tables;
}

// What is wrong with the option getopt_long has just refused; `word` is the
// argument it was found in.
std::string refusedOption(const std::string& word, int code) {
    // This code comes back, instead of '?', only because the short options start with ':'.
    if (code == ':')
        return "option '" + word + "' needs a value";
    if (word.rfind("--", 0) == 0) {
        std::string name = word.substr(0, word.find('='));
        // For a known switch given a value, getopt_long sets optopt to its code; for an unknown
        // long name it sets 0. So "--bgr=1" is told that --bgr takes no value, while "--foo=1" is
        // an unknown option --foo. The shorter name shows that there was an '='.
        if (optopt != 0 && name.size() < word.size())
            return "option '" + name + "' takes no value";
        return "unknown option '" + name + "'";
    }
    return std::string("unknown option '-") + static_cast<char>(optopt) + "'";
}

} // namespace

ParsedArguments ParseArguments(const std::vector<std::string>& args) {
    // getopt_long wants writable strings; it moves the pointers of the inputs
    // after the options, keeping their order.
    std::vector<std::string> copies(args);
    // These pointers lead into the strings of `copies`, which therefore must not be resized or
    // changed until the inputs have been read out.
    std::vector<char*> argv;
    for (std::string& arg : copies)
        argv.push_back(arg.data());
    // Closes the array as main's argv is closed; argc, taken from args, does not count it. The
    // scan starts at element 1, so args[0] has to be the program's name.
    argv.push_back(nullptr);
    const int argc = static_cast<int>(args.size());

    GetoptTables tables = getoptTables();
    const std::vector<OptionRow>& rows = optionTable();
    ConvertOptions options;
    bool help = false, version = false;
    // glibc takes 0 as an order to reset its hidden scanning state as well, which 1 would not do;
    // an earlier call may have returned in the middle of a scan. These variables belong to the
    // whole process, so two threads must not parse at the same time.
    optind = 0; // a fresh scan, also when called more than once
    // Keeps getopt_long from printing its own messages to stderr; refusedOption words them
    // instead.
    opterr = 0;
    for (;;) {
        // The last argument would receive the index in longOptions; it is not needed, as the row
        // is found again by its code.
        int code = getopt_long(argc, argv.data(), tables.shortOptions.c_str(),
                               tables.longOptions.data(), nullptr);
        if (code == -1)
            break;
        // The first refused option ends the parse, so a bad option after --help still gives a
        // usage error and not the help.
        if (code == '?' || code == ':')
            return usageError(refusedOption(argv[static_cast<std::size_t>(optind - 1)], code));
        if (code == HelpCode) {
            // Only noted here, so that the rest of the line is still scanned for errors.
            help = true;
            continue;
        }
        if (code == VersionCode) {
            version = true;
            continue;
        }
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (codeOf(rows[i], i) != code)
                continue;
            // optarg is null for switches and otherwise points into `copies`. Options are applied
            // from left to right, so a repeated one overwrites the earlier value.
            if (std::optional<std::string> fault = rows[i].apply(options, optarg))
                return usageError(*fault);
        }
    }
    // Comes before the checks between options, so --help works even with a combination they would
    // refuse, such as --help --json. With both given, help wins over version.
    if (help)
        return {ParsedArguments::Action::ShowHelp, {}, helpText()};
    // The neighbouring literals are joined by the compiler, so OSTREVAN_VERSION has to expand to a
    // string literal.
    if (version)
        return {ParsedArguments::Action::ShowVersion, {}, "bpxconv " OSTREVAN_VERSION "\n"};
    // After the scan getopt_long has moved the options to the front, and optind is the first
    // argument that is none. Words after "--" end up here too, even when they start with a dash.
    for (int i = optind; i < argc; ++i)
        options.inputs.push_back(argv[static_cast<std::size_t>(i)]); // in the order given
    // Must come before the sheet and report checks: they do not look at paletteFormat, so a stray
    // --palette-format beside --info would otherwise go unnoticed.
    if (std::optional<std::string> fault = paletteOutFault(options))
        return usageError(*fault);
    // From here on a filled result has taken over `options`, which is why each of these two calls
    // returns at once.
    if (std::optional<ParsedArguments> sheet = sheetAction(options))
        return std::move(*sheet);
    if (std::optional<ParsedArguments> report = reportAction(options))
        return std::move(*report);
    if (!options.paletteOut.empty() && !options.inputs.empty())
        return usageError("--palette-out converts nothing: no input files with it");
    if (options.inputs.empty() && options.paletteOut.empty())
        return usageError("no input files");
    // Writing a palette has no action of its own: it arrives as Convert with paletteOut set and no
    // inputs. The two checks above see to it that exactly one of paletteOut and inputs is filled,
    // so the caller can tell the cases apart by either.
    return {ParsedArguments::Action::Convert, std::move(options), {}};
}
