/*
 * Writes a SheetManifest as JSON text and reads such text back. ManifestText lays out the outer
 * lines by hand and lets the JSON library write each name and value. ReadManifest loads a file for
 * ParseManifest, whose helpers throw a ManifestFault at the first thing wrong; ParseManifest turns
 * it into a reason for the caller. The reading side accepts only names that are relative, do not
 * climb with ".." and do not clash with one another as files or folders.
 */
#include "SheetManifest.h"

#include "BpxHeader.h"
#include "FileStream.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <set>

namespace {

// Keys in the order written, as sprite tools write them.
using Json = nlohmann::ordered_json;

// A fault of the manifest; the message says where.
struct ManifestFault {
    std::string reason;
};

// The JSON library makes an object of a braced list only when every item is a pair that starts
// with a string; an item of another shape would turn the whole into an array.
Json sizeJson(std::uint32_t width, std::uint32_t height) {
    return Json{{"w", width}, {"h", height}};
}

std::string colourText(const TPaletteEntry& colour) {
    // Seven characters and the closing NUL. Red 255, green 128, blue 0 gives "#FF8000".
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", colour.Red, colour.Green, colour.Blue);
    return text;
}

// Images go in whole and upright, so the source rectangle starts at 0, 0 and has the size of the
// frame.
Json frameJson(const SheetFrame& frame) {
    return Json{
        {"frame", {{"x", frame.x}, {"y", frame.y}, {"w", frame.width}, {"h", frame.height}}},
        {"rotated", false},
        {"trimmed", false},
        {"spriteSourceSize", {{"x", 0}, {"y", 0}, {"w", frame.width}, {"h", frame.height}}},
        {"sourceSize", sizeJson(frame.width, frame.height)}};
}

// With an empty reason it gives just the opening of a message, which parseFrame puts before each
// of its own.
std::string frameFault(const std::string& name, const std::string& reason) {
    return "frame \"" + name + "\": " + reason;
}

// ---- reading ----

// The value of `key` in `object`, which must be there.
const Json& member(const Json& object, const char* key, const std::string& where) {
    // The reference returned points into `object`, which must outlive it. `where` is the start of
    // the message, with its own colon and space, or empty at the top level.
    auto at = object.find(key);
    if (at == object.end())
        throw ManifestFault{where + "no \"" + key + "\""};
    return *at;
}

// A whole number from 0 to the largest side of a picture.
std::uint32_t side(const Json& object, const char* key, const std::string& where) {
    // The library keeps -1 as signed and 1.0 as floating point, so both are refused. The value is
    // compared as 64 bits before it is narrowed: 4294967297 cut to 32 bits first would pass as 1.
    const Json& value = member(object, key, where);
    if (!value.is_number_unsigned() || value.get<std::uint64_t>() > BpxHeader::MaxSide)
        throw ManifestFault{where + "\"" + key + "\" is not a whole number from 0 to " +
                            std::to_string(BpxHeader::MaxSide)};
    return value.get<std::uint32_t>();
}

// Takes both letter cases, though colourText writes capitals only; -1 for any other character.
int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<TPaletteEntry> parseColour(const Json& value) {
    if (!value.is_string())
        return std::nullopt;
    const std::string& text = value.get_ref<const std::string&>();
    if (text.size() != 7 || text[0] != '#')
        return std::nullopt;
    std::uint8_t bytes[3];
    for (int i = 0; i < 3; ++i) {
        // Pair i stands at 1 + 2i and 2 + 2i, after the '#'. In "#FF8000", i = 1 reads '8' and
        // '0', which makes 8 * 16 + 0 = 128.
        int high = hexDigit(text[1 + 2 * i]), low = hexDigit(text[2 + 2 * i]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes[i] = std::uint8_t(high * 16 + low);
    }
    TPaletteEntry colour{};
    colour.Red = bytes[0];
    colour.Green = bytes[1];
    colour.Blue = bytes[2];
    return colour;
}

// All 256 entries must be there and readable; one bad entry refuses the whole manifest, and the
// message gives its index, counted from 0.
TPalette parsePalette(const Json& value) {
    if (!value.is_array() || value.size() != 256)
        throw ManifestFault{"meta: \"palette\" is not a list of 256 colours"};
    TPalette palette{};
    for (std::size_t i = 0; i < 256; ++i) {
        std::optional<TPaletteEntry> colour = parseColour(value[i]);
        if (!colour)
            throw ManifestFault{"meta: palette entry " + std::to_string(i) +
                                " is not a colour \"#RRGGBB\""};
        palette[i] = *colour;
    }
    return palette;
}

// Only "image" must be there. A palette or background that is present must be valid, while an
// "app" or "version" that is no string, or a "size" that is no object, is passed over and leaves
// the field at its default.
void parseMeta(const Json& meta, SheetManifest& manifest) {
    if (!meta.is_object())
        throw ManifestFault{"\"meta\" is not an object"};
    const Json& image = member(meta, "image", "meta: ");
    if (!image.is_string())
        throw ManifestFault{"meta: \"image\" is not a file name"};
    manifest.image = image.get<std::string>();
    // The sheet's own name keeps to the same rule as the frames' names.
    if (std::string fault = FrameNameFault(manifest.image); !fault.empty())
        throw ManifestFault{"meta: the image \"" + manifest.image + "\": " + fault};
    // Once "size" is an object, both its sides are required.
    if (auto size = meta.find("size"); size != meta.end() && size->is_object()) {
        manifest.width = side(*size, "w", "meta: size: ");
        manifest.height = side(*size, "h", "meta: size: ");
    }
    if (auto palette = meta.find("palette"); palette != meta.end())
        manifest.palette = parsePalette(*palette);
    if (auto background = meta.find("background"); background != meta.end()) {
        if (!background->is_number_unsigned() || background->get<std::uint64_t>() > 255)
            throw ManifestFault{"meta: \"background\" is not an index from 0 to 255"};
        manifest.background = background->get<std::uint8_t>();
    }
    if (auto app = meta.find("app"); app != meta.end() && app->is_string())
        manifest.app = app->get<std::string>();
    if (auto version = meta.find("version"); version != meta.end() && version->is_string())
        manifest.version = version->get<std::string>();
}

SheetFrame parseFrame(const std::string& name, const Json& value) {
    const std::string where = frameFault(name, "");
    if (std::string fault = FrameNameFault(name); !fault.empty())
        throw ManifestFault{where + fault};
    if (!value.is_object())
        throw ManifestFault{where + "not an object"};
    // The key may be missing, but when it is there only a JSON false passes; a 0 or a null is
    // refused like true.
    if (auto rotated = value.find("rotated"); rotated != value.end() && *rotated != false)
        throw ManifestFault{where + "rotated, which a BPX image cannot come back from"};
    const Json& rectangle = member(value, "frame", where);
    if (!rectangle.is_object())
        throw ManifestFault{where + "\"frame\" is not an object"};
    // Items in braces are evaluated from left to right, so with several bad sides the one reported
    // is the first of x, y, w, h.
    SheetFrame frame{name, side(rectangle, "x", where), side(rectangle, "y", where),
                     side(rectangle, "w", where), side(rectangle, "h", where)};
    // side() lets 0 through because x and y may be 0; a width or height may not.
    if (frame.width == 0 || frame.height == 0)
        throw ManifestFault{where + "a rectangle of zero size (" + std::to_string(frame.width) +
                            " x " + std::to_string(frame.height) + ")"};
    return frame;
}

// The name as a path with "." and doubled '/' gone: two names that give one
// file give one such path.
std::string normalName(const std::string& name) {
    // "./a//b.bpx" gives "a/b.bpx".
    return std::filesystem::path(name).lexically_normal().generic_string();
}

// JSON itself lets an object repeat a key, and keeps one of them: the
// frames' names are gathered while parsing, so that a repeated one is seen.
struct RepeatedNames {
    std::set<std::string> seen;
    std::string repeated; // the first name given twice
    // The parser's callback is told the depth of a key but not what it lies in, so the last
    // top-level key is remembered to tell the names under "frames" from those under "meta".
    std::string topKey;   // the key of the top-level object being parsed
};

Json parseJson(const std::string& text, RepeatedNames& names) {
    // Called by the parser as it goes. It returns true throughout, as false would drop the value
    // from the result.
    auto watch = [&names](int depth, Json::parse_event_t event, Json& parsed) {
        if (event != Json::parse_event_t::key || !parsed.is_string())
            return true;
        const std::string& key = parsed.get_ref<const std::string&>();
        // In {"frames": {"a.bpx": {"frame": ...}}}, "frames" comes at depth 1 and sets topKey,
        // "a.bpx" at depth 2 is gathered, and "frame" at depth 3 is passed by.
        if (depth == 1)
            names.topKey = key;
        else if (depth == 2 && names.topKey == "frames" && !names.seen.insert(key).second &&
                 names.repeated.empty())
            names.repeated = key;
        return true;
    };
    try {
        return Json::parse(text, watch);
    } catch (const Json::exception& error) {
        // "[json.exception.parse_error.101] parse error at line 1, ...": the
        // reason without the library's tag.
        std::string reason = error.what();
        if (std::size_t tag = reason.find("] ");
            reason.rfind("[json.", 0) == 0 && tag != reason.npos)
            reason.erase(0, tag + 2);
        throw ManifestFault{"not JSON: " + reason};
    }
}

// The order of the checks decides which fault is reported: the JSON's shape, a repeated name,
// "meta", each frame by itself, and last how the frames' names lie to one another.
SheetManifest parseManifest(const std::string& text) {
    RepeatedNames names;
    const Json root = parseJson(text, names);
    if (!root.is_object())
        throw ManifestFault{"not a sheet manifest (no JSON object)"};
    const Json& frames = member(root, "frames", "");
    if (!frames.is_object())
        throw ManifestFault{"\"frames\" is not an object of frames keyed by name"};
    if (!names.repeated.empty())
        throw ManifestFault{frameFault(names.repeated, "given twice")};
    SheetManifest manifest;
    parseMeta(member(root, "meta", ""), manifest);
    // The normal names of all frames, complete before the folder check below, since a frame may
    // lie in the file of one listed after it. That check climbs by parent_path until nothing is
    // left, which ends because parseFrame has refused absolute names: a root is its own parent.
    std::set<std::string> files;
    for (const auto& [name, value] : frames.items()) {
        // The name is checked by itself first, then against the others. RepeatedNames catches a
        // key given twice letter for letter; the set catches two spellings of one file, such as
        // "a.bpx" and "./a.bpx".
        manifest.frames.push_back(parseFrame(name, value));
        if (!files.insert(normalName(name)).second)
            throw ManifestFault{frameFault(name, "names the file of another frame")};
    }
    if (manifest.frames.empty())
        throw ManifestFault{"no frames"};
    // "a.bpx" and "a.bpx/b.bpx": one frame's file would be another's folder.
    for (const SheetFrame& frame : manifest.frames)
        for (std::filesystem::path folder =
                 std::filesystem::path(normalName(frame.name)).parent_path();
             !folder.empty(); folder = folder.parent_path())
            if (files.count(folder.generic_string()))
                throw ManifestFault{frameFault(frame.name, "lies in the file of another frame")};
    return manifest;
}

} // namespace

// One frame a line, and "meta" a field a line: a sheet of a thousand frames
// stays a file a person can read and a diff can show.
std::string ManifestText(const SheetManifest& manifest) {
    // Names must have passed ManifestNameFault before: dump() quotes and escapes them, but throws
    // on text that is not UTF-8.
    std::string text = "{\n\t\"frames\": {";
    for (std::size_t i = 0; i < manifest.frames.size(); ++i) {
        const SheetFrame& frame = manifest.frames[i];
        text +=
            (i ? ",\n\t\t" : "\n\t\t") + Json(frame.name).dump() + ": " + frameJson(frame).dump();
    }
    Json meta{{"app", manifest.app},
              {"version", manifest.version},
              {"image", manifest.image},
              {"format", "indexed8"},
              {"size", sizeJson(manifest.width, manifest.height)}};
    // Palette and background are left out when not set, which parseMeta accepts. The test is
    // whether there is a value, so a background of 0 is still written.
    if (manifest.palette) {
        Json colours = Json::array();
        for (const TPaletteEntry& colour : *manifest.palette)
            colours.push_back(colourText(colour));
        meta["palette"] = std::move(colours);
    }
    if (manifest.background)
        meta["background"] = *manifest.background;
    text += "\n\t},\n\t\"meta\": {";
    bool first = true;
    for (const auto& [key, value] : meta.items()) {
        // The comma goes before every field but the first, as JSON allows none after the last.
        text += (first ? "\n\t\t" : ",\n\t\t") + Json(key).dump() + ": " + value.dump();
        first = false;
    }
    return text + "\n\t}\n}\n";
}

std::string ManifestNameFault(const std::string& name) {
    // Tries the very call ManifestText makes on a name and drops the text, so the two agree on
    // what can be written.
    try {
        (void)Json(name).dump();
        return {};
    } catch (const nlohmann::json::exception&) {
        return "a name that is not UTF-8 text, which a manifest cannot hold";
    }
}

std::string FrameNameFault(const std::string& name) {
    if (name.empty())
        return "an empty name";
    // Checked before the path is used, as system calls take a file name only up to its first NUL.
    if (name.find('\0') != std::string::npos)
        return "a name with a NUL byte";
    const std::filesystem::path path(name);
    if (path.is_absolute())
        return "an absolute name";
    // Looks at the parts as given, since normalising would hide the climb: "a/../b.bpx" is refused
    // though it comes to "b.bpx". Only a whole part counts, so "a..b.bpx" passes.
    for (const std::filesystem::path& part : path)
        if (part == "..")
            return "a name that climbs out of its folder (..)";
    // "art/" ends in an empty file name, which has_filename finds. "./" becomes ".", which does
    // count as a file name and so needs its own test.
    const std::filesystem::path normal = path.lexically_normal();
    if (!normal.has_filename() || normal == ".")
        return "a name without a file name at its end";
    return {};
}

// Catches only ManifestFault; another exception, such as one for lack of memory, goes on to the
// caller.
ManifestRead ParseManifest(const std::string& text) {
    try {
        return {parseManifest(text), {}};
    } catch (const ManifestFault& fault) {
        return {std::nullopt, fault.reason};
    }
}

// A file that cannot be opened or read throws to the caller, while one that is read but is no
// manifest comes back as a reason.
ManifestRead ReadManifest(const std::string& fileName) {
    TFileStream file(fileName, TFileStream::Mode::OpenRead);
    const std::uint64_t size = file.Size();
    // Checked before the text is allocated, so the file's size cannot ask for more memory than the
    // limit. The shift by 20 turns bytes into MiB.
    if (size > MaxManifestBytes)
        return {std::nullopt, "larger than " + std::to_string(MaxManifestBytes >> 20) +
                                  " MiB, too large for a sheet manifest"};
    std::string text(std::size_t(size), '\0');
    file.ReadBuffer(text.data(), text.size());
    return ParseManifest(text);
}
