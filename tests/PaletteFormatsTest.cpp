// Palette files in the formats paint programs write, each made here, and the
// colours each must give: through LoadPalette (the viewer's palette list) for
// the formats it recognises, and through ReadPaletteFile and bpxconv -p for
// all, in the viewer's order (the byte-order box ticked) and reversed
// (cleared, --bgr). Then WritePaletteFile and --palette-out, written and read
// back.

#include "BpxFixtures.h"
#include "BpxconvRun.h"
#include "BuildFolder.h"
#include "ChildProcess.h"
#include "ColourText.h"
#include "Format_BPX.h"
#include "PaletteFile.h"
#include "Python.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>

namespace palette_formats_test {

// Found before any child is forked: the children only read it.

// ---- running bpxconv ----

std::string firstLine(const std::string& text) {
    // Without a newline, find gives npos and substr returns the whole text, so a one-line message
    // lacking its end still compares. Tests use this to check the reason first and then whether
    // more text follows it.
    return text.substr(0, text.find('\n'));
}

// ---- palette files, made here ----

using ColourList = std::vector<Rgb>;

// The two sets differ so that a test can tell an entry the file supplied from one the load left
// alone: where a file holds fewer than 256 colours, the rest must still be those of kBase.
const Colours kBase = makeColours(1); // the default palette, and the palette before a load
const Colours kFile = makeColours(2); // the colours the files hold

// Takes the leading entries in red, green, blue order. `count` must not exceed the size of `from`,
// since the end iterator is computed without a check.
ColourList firstColours(std::size_t count, const Colours& from = kFile) {
    return ColourList(from.begin(), from.begin() + std::ptrdiff_t(count));
}

Bytes bytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// SIZE_MAX means "state the true number of colours". Any other `count` goes into the header as
// given while the colour lines stay the same, which makes files that contradict themselves: seven
// colours with a count of 8 lack a line, with 6 they have one too many.
std::string jascText(const ColourList& colours, const std::string& eol,
                     std::size_t count = SIZE_MAX) {
    std::string text = "JASC-PAL" + eol + "0100" + eol +
                       std::to_string(count == SIZE_MAX ? colours.size() : count) + eol;
    for (const Rgb& c : colours)
        text += std::to_string(c.red) + " " + std::to_string(c.green) + " " +
                std::to_string(c.blue) + eol;
    return text;
}

// Low byte first, as RIFF and BMP store numbers: 0x0300 becomes 00 03. Bits above the sixteenth
// are dropped by the casts.
void put16(Bytes& out, std::uint32_t value) {
    out.insert(out.end(), {std::uint8_t(value), std::uint8_t(value >> 8)});
}

// The low half goes first, so the four bytes are in little-endian order throughout: 54 becomes 36
// 00 00 00. PNG needs the opposite order and uses putBig32.
void put32(Bytes& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// Copies exactly four characters and no terminator, so `id` must have at least four; shorter names
// are padded by the caller, as in "PAL " with its space.
void putId(Bytes& out, const char* id) {
    out.insert(out.end(), id, id + 4);
}

// A RIFF palette; `before` is a whole chunk put ahead of "data".
Bytes riffFile(const ColourList& colours, const Bytes& before = {}) {
    // The chunk's contents are built first because two sizes ahead of them depend on their length.
    // They are a version, a 16-bit count and four bytes for each colour.
    Bytes data;
    put16(data, 0x0300);
    put16(data, std::uint32_t(colours.size()));
    for (const Rgb& c : colours)
        data.insert(data.end(), {c.red, c.green, c.blue, 0x05}); // flags are not kept
    Bytes out;
    putId(out, "RIFF");
    // The size counts what follows this field: 4 bytes for "PAL ", the optional chunk, 8 for the
    // header of "data", and its contents. For 256 colours the contents are 4 + 1024 = 1028 bytes,
    // so the field holds 1040 and the file has 1048 bytes. Cutting that file to 1000 therefore
    // leaves the chunk shorter than its size says.
    put32(out, std::uint32_t(4 + before.size() + 8 + data.size()));
    putId(out, "PAL ");
    out.insert(out.end(), before.begin(), before.end());
    putId(out, "data");
    put32(out, std::uint32_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// The size field says 3, without the pad byte, while four bytes follow it. A reader that steps by
// the stated size alone would look for the next chunk one byte too early and miss "data".
Bytes oddChunk() { // 3 bytes of data and a pad byte
    Bytes chunk;
    putId(chunk, "offl");
    put32(chunk, 3);
    chunk.insert(chunk.end(), {1, 2, 3, 0});
    return chunk;
}

std::string gimpText(const ColourList& colours) {
    std::string text = "GIMP Palette\r\nName: Test colours\r\nColumns: 4\r\n# a comment\r\n\r\n";
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const Rgb& c = colours[i];
        // Even entries begin with two spaces and odd ones with a tab; entries whose index divides
        // by 3 get no name. Index 3 thus begins with a tab and ends after its blue value, while
        // index 4 begins with spaces and is named "colour 4".
        text += (i % 2 ? "\t" : "  ") + std::to_string(c.red) + "  " + std::to_string(c.green) +
                "\t" + std::to_string(c.blue) + (i % 3 ? "\tcolour " + std::to_string(i) : "") +
                "\r\n";
        if (i == 10)
            text += "#another comment\r\n   \r\n";
    }
    return text;
}

// Without `used` the file has 768 bytes; with it, four more follow, the first two being the count
// with its high byte first: 300 is written as 01 2C.
Bytes actFile(const ColourList& colours, std::optional<std::uint16_t> used = {}) {
    Bytes out;
    for (const Rgb& c : colours)
        out.insert(out.end(), {c.red, c.green, c.blue});
    // Fills the unused entries with a value of its own. With 100 colours, bytes 300 to 767 are
    // 0x44, so a reader that ignores the count would put grey entries where those of kBase are
    // expected.
    out.resize(768, 0x44);
    if (used)
        out.insert(out.end(), {std::uint8_t(*used >> 8), std::uint8_t(*used), 0xFF, 0xFF});
    return out;
}

// The CRC that PNG chunks carry, taken over the bytes from `from` to the end. The start offset
// lets putPngChunk sum what it has just appended without making a copy.
std::uint32_t crc32(const Bytes& bytes, std::size_t from) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::size_t i = from; i < bytes.size(); ++i) {
        crc ^= bytes[i];
        // One round for each bit, lowest bit first, which is why the polynomial is in its
        // reflected form and the register shifts right.
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? 0xEDB88320 ^ (crc >> 1) : crc >> 1;
    }
    return ~crc;
}

// High byte first, as PNG stores its numbers: a width of 2 becomes 00 00 00 02. It also writes the
// checksum that ends the zlib stream.
void putBig32(Bytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(std::uint8_t(value >> shift));
}

// Appends length, type, data and CRC. The length counts the data alone, so an empty chunk such as
// IEND has length 0 and still gets a CRC.
void putPngChunk(Bytes& out, const char* type, const Bytes& data) {
    putBig32(out, std::uint32_t(data.size()));
    // Taken after the length is written, because the CRC covers the type and the data but not the
    // length. Taking it earlier would give each chunk a wrong CRC.
    std::size_t typeAt = out.size();
    putId(out, type);
    out.insert(out.end(), data.begin(), data.end());
    putBig32(out, crc32(out, typeAt));
}

// An indexed PNG, 2 x 1 pixels, whose PLTE holds the colours (colour type 3);
// or a true-colour one (colour type 2) without PLTE. The pixels are one
// stored deflate block.
Bytes pngFile(const ColourList& colours, bool indexed = true) {
    Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    putBig32(header, 2);
    putBig32(header, 1);
    // Bit depth 8, then the colour type, then zeros for compression, filter and interlace methods,
    // so the rows are plain and in order.
    header.insert(header.end(), {8, std::uint8_t(indexed ? 3 : 2), 0, 0, 0});
    putPngChunk(out, "IHDR", header);
    if (indexed) {
        Bytes plte;
        for (const Rgb& c : colours)
            plte.insert(plte.end(), {c.red, c.green, c.blue});
        putPngChunk(out, "PLTE", plte);
    }
    Bytes row{0}; // filter type none
    // The row is the filter byte and two pixels: 1 + 2 = 3 bytes with an index for each pixel, 1 +
    // 2 * 3 = 7 in true colour. The indexed pixels both use entry 1, so an indexed picture needs
    // at least two colours to be valid.
    row.resize(indexed ? 3 : 7, 1);
    // Two bytes of zlib header, then 1 for a final stored block, then the length and its
    // complement, both low byte first. A row of 3 gives 03 00 FC FF. The high bytes are written as
    // constants, so this holds just for rows under 256 bytes.
    Bytes zlib{0x78, 0x01, 0x01, std::uint8_t(row.size()), 0, std::uint8_t(~row.size()), 0xFF};
    zlib.insert(zlib.end(), row.begin(), row.end());
    // Adler-32 over the uncompressed row, filter byte included. For the row 0, 1, 1 the sum `a`
    // goes 1, 2, 3 and `b` goes 1, 3, 6, which gives 00 06 00 03 at the end of the stream.
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t v : row) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    putBig32(zlib, b << 16 | a);
    putPngChunk(out, "IDAT", zlib);
    putPngChunk(out, "IEND", {});
    return out;
}

// An 8-bit BMP, 3 x 2 pixels, whose colour table holds the colours.
Bytes bmpFile(const ColourList& colours) {
    // Four bytes for each colour, after 14 bytes of file header and 40 of info header. With 20
    // colours the table has 80 bytes, the pixels start at 134 and the file ends at 142; cut to 70
    // bytes, it keeps four entries of the twenty it promises.
    const std::uint32_t tableBytes = std::uint32_t(4 * colours.size());
    const std::uint32_t pixelsAt = 54 + tableBytes;
    Bytes out{'B', 'M'};
    // File size, reserved, offset of the pixels, then the info header's own size, the width and
    // the height. The 8 added for the pixels are two rows of three bytes, each padded to four.
    for (std::uint32_t v : {pixelsAt + 8, 0u, pixelsAt, 40u, 3u, 2u})
        put32(out, v);
    put16(out, 1);
    put16(out, 8);
    // No compression, 8 bytes of pixels, no resolution, then the number of colours used. That
    // number has to be stated for a short table, since 0 there means the full 256 for an 8-bit
    // picture.
    for (std::uint32_t v : {0u, 8u, 0u, 0u, std::uint32_t(colours.size()), 0u})
        put32(out, v);
    // BMP stores blue first and a fourth, unused byte, unlike the raw, PNG and Adobe layouts
    // above.
    for (const Rgb& c : colours)
        out.insert(out.end(), {c.blue, c.green, c.red, 0});
    out.insert(out.end(), 8, 1);
    return out;
}

// 6-bit values: raw triples of 0 to 63, and the 8-bit colours they stand for.
Bytes vga6File() {
    // The bytes come from a fixed formula, so vga6Colours can call this again and get the very
    // bytes the file holds. The remainder keeps each value at 63 or less.
    Bytes out(768);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = std::uint8_t((i * 5 + i / 7) % 64);
    // Makes sure the greatest value occurs, which must widen to a full 255.
    out[0] = 63;
    return out;
}

ColourList vga6Colours() {
    Bytes six = vga6File();
    // The two top bits are repeated at the bottom so that the range is filled: 63 gives 252 | 3 =
    // 255, 32 gives 128 | 2 = 130 and 0 stays 0. A shift alone would stop at 252.
    auto eight = [](std::uint8_t v) { return std::uint8_t(v << 2 | v >> 4); };
    ColourList colours;
    for (std::size_t i = 0; i < 256; ++i)
        colours.push_back({eight(six[3 * i]), eight(six[3 * i + 1]), eight(six[3 * i + 2])});
    return colours;
}

// ---- the table ----

// The reasons for pictures come from the picture readers.
const std::string kAnyReason = "*";

// One row serves up to three suites: LoadPalette, where `viewer` is set, ReadPaletteFile and a run
// of bpxconv. Where `error` is set, `colours` is not looked at.
struct PaletteCase {
    const char* name;
    std::string file;
    Bytes bytes;
    // Set also for broken files, which the viewer must still load, as raw triples. Cleared where
    // its result would differ from the one given here, or where the row needs a bpxconv option.
    bool viewer; // LoadPalette reads it too
    // The colours of entries 0, 1, ... in red, green, blue; none: the file's
    // bytes as raw triples.
    std::optional<ColourList> colours;
    // bpxconv gets these as they stand, ahead of -p. The ReadPaletteFile suite translates just
    // --vga6 into its options, so a row with another option would need support there too.
    std::vector<std::string> options = {}; // more bpxconv options
    // Empty means the read must succeed; kAnyReason means that some reason is needed but its
    // wording is not checked.
    std::string error = {};                // bpxconv's reason after "FILE: "; exit status 2
};

// GoogleTest finds this by argument type and prints the case's name in failures in place of the
// contents of the struct.
void PrintTo(const PaletteCase& c, std::ostream* os) {
    *os << c.name;
}

// What a load over kBase must give, in the viewer's order or reversed.
Colours expectedColours(const PaletteCase& c, bool reverse) {
    // Starting from kBase gives the entries beyond the file their expected values. Mind the sense
    // of `reverse`: true takes the file's triples as red, green, blue, and false takes the first
    // byte as blue. Callers with a blue-first flag therefore pass its negation.
    Colours out = kBase;
    if (c.colours) {
        // The listed colours are red first, so the other order is had by swapping red and blue.
        // The list must not exceed 256 entries, as `out` has no more.
        for (std::size_t i = 0; i < c.colours->size(); ++i) {
            out[i] = (*c.colours)[i];
            if (!reverse)
                std::swap(out[i].red, out[i].blue);
        }
        return out;
    }
    // Works by byte, not by triple, because a raw file may end within one. With 301 bytes, entries
    // 0 to 99 are replaced and byte 300 changes one component of entry 100: red if `reverse` is
    // set, else blue. Bytes from 768 on are ignored.
    for (std::size_t k = 0; k < std::min<std::size_t>(c.bytes.size(), 768); ++k) {
        Rgb& entry = out[k / 3];
        // Pointers in red, green, blue order let the position in the triple choose the component:
        // position 0 picks index 0, red, in one order and index 2, blue, in the other.
        std::uint8_t* inOrder[3] = {&entry.red, &entry.green, &entry.blue};
        *inOrder[reverse ? k % 3 : 2 - k % 3] = c.bytes[k];
    }
    return out;
}

// Works on a copy and replaces a byte without changing the length. An offset outside the data
// throws from at(), so a mistaken row fails loudly.
Bytes withByte(Bytes bytes, std::size_t at, std::uint8_t value) {
    bytes.at(at) = value;
    return bytes;
}

// `length` is meant to be below the current size; a greater one would append zeros.
Bytes cut(Bytes bytes, std::size_t length) {
    bytes.resize(length);
    return bytes;
}

// The rows use kFile and kAnyReason, so they must stay below both: objects in one file are
// initialised in order of definition. Where a row has std::nullopt and no error, the whole file is
// expected as raw triples, header text included: "JAS" becomes entry 0. In the --vga6 errors, 74
// and 71 are the letters J and G that begin the JASC and GIMP headers. Offset 22 in the RIFF row
// is the low byte of the colour count, raised to 5 for four entries.
const PaletteCase kCases[] = {
    // Raw triples, as the viewer always read them.
    {"raw_768", "x.pal", makePal(kFile), true, std::nullopt},
    {"raw_short", "x.pal", makePal(kFile, true, 301), true, std::nullopt},
    {"raw_long", "x.pal", makePal(kFile, true, 1000), true, std::nullopt},
    // JASC-PAL.
    {"jasc_crlf", "x.pal", bytesOf(jascText(firstColours(256), "\r\n")), true, firstColours(256)},
    {"jasc_lf", "x.pal", bytesOf(jascText(firstColours(256), "\n")), true, firstColours(256)},
    {"jasc_fewer_colours", "x.pal", bytesOf(jascText(firstColours(7), "\r\n")), true,
     firstColours(7)},
    {"jasc_blank_lines_after", "x.pal", bytesOf(jascText(firstColours(3), "\n") + "\n \n"), true,
     firstColours(3)},
    {"jasc_count_over_its_lines", "x.pal", bytesOf(jascText(firstColours(7), "\r\n", 8)), true,
     std::nullopt},
    {"jasc_count_under_its_lines", "x.pal", bytesOf(jascText(firstColours(7), "\r\n", 6)), true,
     std::nullopt},
    {"jasc_value_over_255", "x.pal", bytesOf("JASC-PAL\n0100\n2\n1 2 3\n4 256 6\n"), true,
     std::nullopt},
    {"jasc_two_values", "x.pal", bytesOf("JASC-PAL\n0100\n1\n1 2\n"), true, std::nullopt},
    {"jasc_other_version", "x.pal", bytesOf("JASC-PAL\n0200\n1\n1 2 3\n"), true, std::nullopt},
    {"jasc_over_256", "x.pal", bytesOf(jascText(ColourList(257, Rgb{9, 8, 7}), "\n")), true,
     std::nullopt},
    // RIFF.
    {"riff_256", "x.pal", riffFile(firstColours(256)), true, firstColours(256)},
    {"riff_after_another_chunk", "x.pal", riffFile(firstColours(16), oddChunk()), true,
     firstColours(16)},
    {"riff_truncated_chunk", "x.pal", cut(riffFile(firstColours(256)), 1000), true, std::nullopt},
    {"riff_entries_past_chunk", "x.pal", withByte(riffFile(firstColours(4)), 22, 5), true,
     std::nullopt},
    // GIMP, bpxconv only.
    {"gpl_comments_and_names", "x.gpl", bytesOf(gimpText(firstColours(40))), false,
     firstColours(40)},
    {"gpl_upper_case_extension", "X.GPL", bytesOf(gimpText(firstColours(256))), false,
     firstColours(256)},
    {"gpl_value_over_255",
     "x.gpl",
     bytesOf("GIMP Palette\n# c\n1 2 3 one\n4 5 300 two\n"),
     false,
     {},
     {},
     "line 4: a value over 255"},
    {"gpl_missing_value",
     "x.gpl",
     bytesOf("GIMP Palette\r\nName: n\r\n1 2\r\n"),
     false,
     {},
     {},
     "line 3: red, green and blue expected"},
    {"gpl_no_header",
     "x.gpl",
     bytesOf(jascText(firstColours(2), "\n")),
     false,
     {},
     {},
     "line 1: not a GIMP palette (no \"GIMP Palette\" header)"},
    {"gpl_over_256",
     "x.gpl",
     bytesOf(gimpText(ColourList(257, Rgb{1, 2, 3}))),
     false,
     {},
     {},
     "line 264: more than 256 colours"},
    // Adobe colour tables, bpxconv only.
    {"act_768", "x.act", actFile(firstColours(256)), false, firstColours(256)},
    {"act_772_count", "x.Act", actFile(firstColours(100), 100), false, firstColours(100)},
    {"act_short",
     "x.act",
     cut(actFile(firstColours(256)), 700),
     false,
     {},
     {},
     "offset 700: the file ends, but an Adobe colour table has 768 or 772 bytes"},
    {"act_count_over_256",
     "x.act",
     actFile(firstColours(256), 300),
     false,
     {},
     {},
     "offset 768: a colour count of 300, not 1 to 256"},
    // The colour tables of pictures, bpxconv only.
    {"png_colour_table", "x.png", pngFile(firstColours(40)), false, firstColours(40)},
    {"bmp_colour_table", "x.BMP", bmpFile(firstColours(20)), false, firstColours(20)},
    {"png_true_colour", "x.png", pngFile({}, false), false, {}, {}, kAnyReason},
    {"png_truncated", "x.png", cut(pngFile(firstColours(40)), 40), false, {}, {}, kAnyReason},
    {"bmp_truncated_table", "x.bmp", cut(bmpFile(firstColours(20)), 70), false, {}, {}, kAnyReason},
    {"png_of_a_jasc_file",
     "x.png",
     bytesOf(jascText(firstColours(2), "\n")),
     false,
     {},
     {},
     kAnyReason},
    // Other formats by content, in a file whose name gives none; bpxconv only.
    {"gpl_content_in_a_pal_file", "x.pal", bytesOf(gimpText(firstColours(40))), false,
     firstColours(40)},
    {"png_content_in_a_pal_file", "x.PAL", pngFile(firstColours(40)), false, firstColours(40)},
    {"bmp_content_without_extension", "colours", bmpFile(firstColours(20)), false,
     firstColours(20)},
    // ... which, broken, are raw triples, as the viewer reads them.
    {"gpl_content_broken", "x.pal", bytesOf("GIMP Palette\n1 2 300\n"), true, std::nullopt},
    {"png_content_truncated", "x.pal", cut(pngFile(firstColours(40)), 40), true, std::nullopt},
    {"png_content_true_colour", "x.pal", pngFile({}, false), true, std::nullopt},
    {"raw_beginning_like_a_bmp", "x.pal", withByte(withByte(makePal(kFile), 0, 'B'), 1, 'M'), true,
     std::nullopt},
    // 6-bit values.
    {"vga6_read_as_8_bit", "x.pal", vga6File(), true, std::nullopt},
    {"vga6", "x.pal", vga6File(), false, vga6Colours(), {"--vga6"}},
    {"vga6_byte_over_63",
     "x.pal",
     withByte(vga6File(), 500, 64),
     false,
     {},
     {"--vga6"},
     "offset 500: 64 is over 63, not a 6-bit value"},
    {"vga6_of_a_jasc_file",
     "x.pal",
     bytesOf(jascText(firstColours(2), "\n")),
     false,
     {},
     {"--vga6"},
     "offset 0: 74 is over 63, not a 6-bit value"},
    {"vga6_of_a_gpl_file",
     "x.gpl",
     bytesOf(gimpText(firstColours(2))),
     false,
     {},
     {"--vga6"},
     "--vga6 is for raw palette files, not .gpl files"},
    {"vga6_of_gpl_content",
     "x.pal",
     bytesOf(gimpText(firstColours(2))),
     false,
     {},
     {"--vga6"},
     "offset 0: 71 is over 63, not a 6-bit value"},
};

// Filters at instantiation, so that rows the viewer does not read the same way make no test at
// all, rather than a skipped one.
std::vector<PaletteCase> viewerCases() {
    std::vector<PaletteCase> cases;
    std::copy_if(std::begin(kCases), std::end(kCases), std::back_inserter(cases),
                 [](const PaletteCase& c) { return c.viewer; });
    return cases;
}

// GoogleTest takes letters, digits and underscores in these names and needs them unique within a
// suite, so each new row's name must keep to that.
std::string caseName(const ::testing::TestParamInfo<PaletteCase>& info) {
    return info.param.name;
}

// The palette before a load: kBase, with reserved bytes a load must clear.
TPalette basePalette() {
    // Entries are initialised in the order blue, green, red, reserved. The marker 0x77 also serves
    // the failing reads, where it must still be there afterwards.
    TPalette palette{};
    for (std::size_t i = 0; i < 256; ++i)
        palette[i] = {kBase[i].blue, kBase[i].green, kBase[i].red, 0x77};
    return palette;
}

// Lays the palette out as the 1024 bytes of a BMP colour table, so it can be compared in one step
// with colourTable. The reserved bytes are included, so a stray value in one of them fails the
// test.
Bytes tableOf(const TPalette& palette) {
    Bytes table;
    for (const TPaletteEntry& e : palette)
        table.insert(table.end(), {e.Blue, e.Green, e.Red, e.Reserved});
    return table;
}

class ViewerPaletteFormats : public ::testing::TestWithParam<PaletteCase> {};

// LoadPalette must succeed for malformed files too, since they are taken as raw triples; a row
// passes by its colours, not by a refusal.
TEST_P(ViewerPaletteFormats, LoadPaletteGivesTheColoursInBothOrders) {
    const PaletteCase& c = GetParam();
    TempDir dir;
    std::string path = dir.write(c.file, c.bytes);
    for (bool reverse : {true, false}) {
        SCOPED_TRACE(reverse ? "box ticked" : "box cleared");
        // Made afresh for each order; otherwise entries left from the first load could hide a
        // fault in the second.
        TPalette palette = basePalette();
        ASSERT_TRUE(LoadPalette(path, reverse, palette));
        EXPECT_EQ(tableOf(palette), colourTable(expectedColours(c, reverse)));
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ViewerPaletteFormats, ::testing::ValuesIn(viewerCases()), caseName);

// Compares whole arguments, so an option written together with its value would not match.
bool hasOption(const PaletteCase& c, const std::string& option) {
    return std::find(c.options.begin(), c.options.end(), option) != c.options.end();
}

class PaletteFileReads : public ::testing::TestWithParam<PaletteCase> {};

// A fault leaves the palette as it was: the caller keeps what it had.
TEST_P(PaletteFileReads, GiveTheColoursInBothOrdersOrTheReason) {
    const PaletteCase& c = GetParam();
    TempDir dir;
    std::string path = dir.write(c.file, c.bytes);
    for (bool blueFirst : {false, true}) {
        SCOPED_TRACE(blueFirst ? "blue first" : "red first");
        PaletteReadOptions options;
        options.blueFirst = blueFirst;
        // The library takes as a field what bpxconv takes as an option, and one row thereby tests
        // both.
        options.vga6 = hasOption(c, "--vga6");
        TPalette palette = basePalette();

        PaletteFileResult result = ReadPaletteFile(path, options, palette);

        if (!c.error.empty()) {
            EXPECT_FALSE(result.Ok());
            // The prefix must still be there, so a bare reason from a picture reader, without the
            // file's path, fails.
            if (c.error == kAnyReason)
                EXPECT_EQ(result.reason.substr(0, path.size() + 2), path + ": ");
            else
                EXPECT_EQ(result.reason, path + ": " + c.error);
            EXPECT_EQ(tableOf(palette), tableOf(basePalette()));
            continue;
        }
        EXPECT_TRUE(result.Ok()) << result.reason;
        // The negation is needed because `reverse` in expectedColours means red first.
        EXPECT_EQ(tableOf(palette), colourTable(expectedColours(c, !blueFirst)));
    }
}

INSTANTIATE_TEST_SUITE_P(Files, PaletteFileReads, ::testing::ValuesIn(kCases), caseName);

// What is not a palette file at all, whatever the format its name gives.
TEST(PaletteFileReads, NameTheFileThatIsNotThere) {
    TempDir dir;
    // A folder under a palette's name can be opened or found like a file on some systems, so it
    // needs a reason of its own instead of the one for a missing file.
    dir.mkdir("Pal.gpl");
    // One missing name for each way of choosing the format, by content and by extension, with the
    // same reason expected: a missing .gpl file must not be reported as lacking its header.
    const std::pair<std::string, std::string> missing[] = {
        {dir.file("none.pal"), "no such palette file"},
        {dir.file("none.gpl"), "no such palette file"},
        {dir.file("Pal.gpl"), "a folder, not a palette file"},
    };
    for (const auto& [path, reason] : missing) {
        TPalette palette = basePalette();
        EXPECT_EQ(ReadPaletteFile(path, {}, palette).reason, path + ": " + reason);
        EXPECT_EQ(tableOf(palette), tableOf(basePalette()));
    }
}

class PaletteFormats : public ::testing::TestWithParam<PaletteCase> {};

// The same rows through the whole program: the palette is applied to a small picture, and the
// colour table of the BMP that comes out is what is checked.
TEST_P(PaletteFormats, BpxconvGivesTheColoursInBothOrders) {
    const PaletteCase& c = GetParam();
    for (bool bgr : {false, true}) {
        SCOPED_TRACE(bgr ? "--bgr" : "red-green-blue");
        TempDir dir;
        // The default palette, found in this place under the working folder, supplies the entries
        // a short palette file does not reach.
        dir.write("Pal/003W.PAL", makePal(kBase));
        dir.write(c.file, c.bytes);
        dir.write("a.bpx", makePatternBpx(3, 2));
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"-p", c.file, "a.bpx"});
        if (bgr)
            args.insert(args.begin(), "--bgr");

        RunResult run = runBpxconv(dir.path(), args);

        // A bad palette stops the run with status 2 and one line that names the file as it was
        // typed, not by its full path. Comparing the output with its own first line plus a newline
        // shows that no usage text follows, and no picture may be written.
        if (!c.error.empty()) { // the message alone: a file's fault, not the command line's
            EXPECT_EQ(run.status, 2);
            std::string named = "bpxconv: " + c.file + ": ";
            if (c.error == kAnyReason)
                EXPECT_EQ(firstLine(run.err).substr(0, named.size()), named) << run.err;
            else
                EXPECT_EQ(firstLine(run.err), named + c.error);
            EXPECT_EQ(run.err, firstLine(run.err) + "\n");
            EXPECT_FALSE(std::filesystem::exists(dir.file("a.bmp")));
            continue;
        }
        EXPECT_EQ(run.status, 0) << run.err;
        Bytes bmp = readFile(dir.file("a.bmp"));
        // 1078 is 54 bytes of headers and 256 * 4 of colour table. It must be an ASSERT, as the
        // iterators below would run past the end of a shorter file.
        ASSERT_GE(bmp.size(), 1078u);
        EXPECT_EQ(Bytes(bmp.begin() + 54, bmp.begin() + 1078),
                  colourTable(expectedColours(c, !bgr)));
    }
}

INSTANTIATE_TEST_SUITE_P(Files, PaletteFormats, ::testing::ValuesIn(kCases), caseName);

// ---- WritePaletteFile and --palette-out ----

std::vector<std::string> filesIn(const TempDir& dir) {
    return listFolder(dir.path());
}

// Reserved bytes are 0, as a reader leaves them, so whole tables can be compared after a round
// trip.
TPalette filePalette() {
    TPalette palette{};
    for (std::size_t i = 0; i < 256; ++i)
        palette[i] = {kFile[i].blue, kFile[i].green, kFile[i].red, 0};
    return palette;
}

// Each format written, then read back by name, gives the same 256 colours;
// .pal and .act are exactly the 768 bytes red, green, blue, and a GIMP
// palette is named after its file.
TEST(PaletteFileWrites, EachFormatReadsBackAsTheSameColours) {
    struct Output {
        const char* name;
        bool rawBytes;
    };
    const Output outputs[] = {
        {"out.pal", true},  {"out.act", true},  {"out.ACT", true},
        {"out.gpl", false}, {"out.png", false}, {"OUT.PNG", false},
    };
    for (const Output& out : outputs) {
        SCOPED_TRACE(out.name);
        TempDir dir;
        const std::string path = dir.file(out.name);
        // The name check and the writer are tested as a pair: a name accepted here must be one the
        // writer takes.
        ASSERT_TRUE(IsWritablePaletteName(path));

        PaletteFileResult written = WritePaletteFile(path, filePalette(), false);

        ASSERT_TRUE(written.Ok()) << written.reason;
        if (out.rawBytes) {
            EXPECT_EQ(readFile(path), makePal(kFile));
        }
        // Begins all zero, unlike the palette expected, so an entry the reader skips shows up
        // unless its colour is black.
        TPalette back{};
        PaletteFileResult read = ReadPaletteFile(path, {}, back);
        EXPECT_TRUE(read.Ok()) << read.reason;
        EXPECT_EQ(tableOf(back), tableOf(filePalette()));
    }
    TempDir dir;
    ASSERT_TRUE(WritePaletteFile(dir.file("my colours.gpl"), filePalette(), false).Ok());
    // The name in the palette is the file's without folder or extension, with the space kept. The
    // newlines on both sides make sure that it is the whole line.
    EXPECT_NE(readText(dir.file("my colours.gpl")).find("\nName: my colours\n"), std::string::npos);
}

TEST(PaletteFileWrites, NamesOfNoFormatWeWriteAreRefusedAndNothingIsMade) {
    // The last extension of the last path component decides: "out.pal.bak" is not a .pal file, and
    // the dot in the folder of ".pal/out" does not count.
    for (const char* name : {"out.bmp", "out", "out.txt", "out.pal.bak", ".pal/out"}) {
        SCOPED_TRACE(name);
        TempDir dir;
        const std::string path = dir.file(name);
        EXPECT_FALSE(IsWritablePaletteName(path));
        PaletteFileResult written = WritePaletteFile(path, filePalette(), false);
        EXPECT_FALSE(written.Ok());
        EXPECT_EQ(written.reason.substr(0, path.size() + 2), path + ": ");
        // An empty folder shows that the refusal came before any file, temporary ones included,
        // was left behind.
        EXPECT_EQ(filesIn(dir), std::vector<std::string>{});
    }
}

// The formats asked for by name, each written under a .pal name and under a
// name of no format, read back as ReadPaletteFile reads such names (raw-bgr
// with the order reversed, as the cleared box and --bgr read it) and, for
// the formats the viewer's list reads, by LoadPalette. The bytes of each
// format are those its layout gives for these colours.
struct WrittenFormat {
    // Also used as the argument in the bpxconv tests below, so it must be the exact spelling that
    // option takes.
    const char* name; // as --palette-format names it
    PaletteWriteFormat format;
    bool blueFirst;               // read back with the order reversed
    // False for raw-bgr because the test calls LoadPalette with red first, and for gpl and png
    // because the viewer takes those under a .pal name as raw triples.
    bool viewerReads;             // LoadPalette reads it as these colours
    // A function, so that the bytes are made when a test asks for them; an empty one is recognised
    // by its truth value.
    std::function<Bytes()> bytes; // the whole file; none: read back only
};

Bytes riffBytesOf(const ColourList& colours) {
    // Entries start at 24: 12 bytes of RIFF header, 8 of chunk header, 4 for version and count.
    // The flag is the fourth byte of each entry, so the offsets are 27, 31 and so on. This holds
    // because no chunk is put ahead of "data".
    Bytes file = riffFile(colours);
    for (std::size_t at = 24 + 3; at < file.size(); at += 4)
        file[at] = 0; // flags 0, where the fixture writes another value
    return file;
}

// raw and act give the same 768 bytes here: with all 256 colours in use, the Adobe table is
// written without a count. That is why the viewer reads it too.
const WrittenFormat kWrittenFormats[] = {
    {"raw", PaletteWriteFormat::RawRgb, false, true, [] { return makePal(kFile); }},
    {"raw-bgr", PaletteWriteFormat::RawBgr, true, false, [] { return makePal(kFile, false); }},
    {"jasc", PaletteWriteFormat::Jasc, false, true,
     [] { return bytesOf(jascText(firstColours(256), "\r\n")); }},
    {"riff", PaletteWriteFormat::Riff, false, true, [] { return riffBytesOf(firstColours(256)); }},
    {"gpl", PaletteWriteFormat::Gimp, false, false, nullptr},
    {"act", PaletteWriteFormat::Act, false, true, [] { return makePal(kFile); }},
    {"png", PaletteWriteFormat::Png, false, false, nullptr},
};

TEST(PaletteFileWrites, EachFormatAskedForReadsBackUnderAnyNameThatTakesIt) {
    for (const WrittenFormat& written : kWrittenFormats) {
        // None of these names points to a format of its own, so each must accept all the formats,
        // and the content alone tells the reader what the file is. Raw files give no such sign and
        // rely on the fallback.
        for (const char* name : {"out.pal", "OUT.PAL", "out", "out.dat"}) {
            SCOPED_TRACE(std::string(written.name) + " as " + name);
            TempDir dir;
            const std::string path = dir.file(name);
            ASSERT_TRUE(NameTakesPaletteFormat(path, written.format));

            PaletteFileResult result = WritePaletteFile(path, filePalette(), written.format, false);

            ASSERT_TRUE(result.Ok()) << result.reason;
            if (written.bytes) {
                EXPECT_EQ(readFile(path), written.bytes());
            }
            TPalette back{};
            PaletteReadOptions options;
            // Needed for raw-bgr, whose bytes look like any other raw file; the reader has to be
            // told the order.
            options.blueFirst = written.blueFirst;
            PaletteFileResult read = ReadPaletteFile(path, options, back);
            EXPECT_TRUE(read.Ok()) << read.reason;
            EXPECT_EQ(tableOf(back), tableOf(filePalette()));
            if (written.viewerReads) {
                TPalette viewer{};
                ASSERT_TRUE(LoadPalette(path, true, viewer));
                EXPECT_EQ(tableOf(viewer), tableOf(filePalette()));
            }
        }
    }
}

// A name that says another format than the one asked for would be read back
// as its own: refused, and nothing is made.
TEST(PaletteFileWrites, NamesOfAnotherFormatAreRefusedAndNothingIsMade) {
    // The .bmp row differs from the rest: that extension can be read but not written, so even a
    // picture format is refused under it. The upper-case row shows that case does not matter.
    const std::pair<const char*, PaletteWriteFormat> refused[] = {
        {"out.gpl", PaletteWriteFormat::Jasc}, {"out.act", PaletteWriteFormat::RawBgr},
        {"out.act", PaletteWriteFormat::Riff}, {"out.png", PaletteWriteFormat::Gimp},
        {"out.bmp", PaletteWriteFormat::Png},  {"out.GPL", PaletteWriteFormat::RawRgb},
    };
    for (const auto& [name, format] : refused) {
        SCOPED_TRACE(name);
        TempDir dir;
        const std::string path = dir.file(name);
        EXPECT_FALSE(NameTakesPaletteFormat(path, format));
        PaletteFileResult written = WritePaletteFile(path, filePalette(), format, false);
        EXPECT_FALSE(written.Ok());
        EXPECT_EQ(written.reason.substr(0, path.size() + 2), path + ": ");
        EXPECT_EQ(filesIn(dir), std::vector<std::string>{});
    }
}

// The format a file is saved in again: its name's own, or as the viewer's
// list reads it.
TEST(PaletteFileWrites, ViewerPaletteFormatKeepsTheFormatReadIn) {
    // One folder serves all the rows, so the names in the table must stay distinct.
    TempDir dir;
    const std::pair<const char*, PaletteWriteFormat> written[] = {
        {"raw.pal", PaletteWriteFormat::RawRgb}, {"bgr.pal", PaletteWriteFormat::RawBgr},
        {"jasc.pal", PaletteWriteFormat::Jasc},  {"riff.pal", PaletteWriteFormat::Riff},
        {"gimp.gpl", PaletteWriteFormat::Gimp},  {"adobe.act", PaletteWriteFormat::Act},
        {"gimp.pal", PaletteWriteFormat::Gimp}, // the viewer reads it as raw triples
    };
    for (const auto& [name, format] : written) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(WritePaletteFile(dir.file(name), filePalette(), format, false).Ok());
        // Two rows do not come back as written. Nothing in a blue-first file shows its order, and
        // GIMP text under a .pal name is not recognised by the viewer's list; both are reported as
        // plain raw.
        const bool raw = format == PaletteWriteFormat::RawBgr || std::string(name) == "gimp.pal";
        EXPECT_EQ(ViewerPaletteFormat(dir.file(name)), raw ? PaletteWriteFormat::RawRgb : format);
    }
    // A file that cannot be read gets the raw format, not an error, so callers have a format to
    // save in even when the file is gone.
    EXPECT_EQ(ViewerPaletteFormat(dir.file("missing.pal")), PaletteWriteFormat::RawRgb);
}

// ---- colours as clipboard text ----

std::vector<std::array<int, 3>> triples(const std::optional<PaletteColours>& colours) {
    // A missing result and an empty one both give an empty list, so the test checks has_value
    // separately.
    std::vector<std::array<int, 3>> list;
    if (colours)
        for (const TPaletteEntry& c : *colours)
            list.push_back({c.Red, c.Green, c.Blue});
    return list;
}

TEST(ColourText, HexLinesAndGimpTextGiveTheirColoursAndAnythingElseNone) {
    // One line more than a palette holds, each valid by itself, so that the number of lines is the
    // sole reason to refuse it.
    std::string lines257;
    for (int i = 0; i < 257; ++i)
        lines257 += "#000000\n";
    struct Case {
        const char* name;
        std::string text;
        bool parsed;
        std::vector<std::array<int, 3>> colours;
    };
    // Parsing is all or nothing: one bad line among good ones gives no colours, and so does text
    // that is well formed but holds none. Blank lines and blanks around a colour are passed over,
    // and the # is optional.
    const Case cases[] = {
        {"one line", "#010203\n", true, {{1, 2, 3}}},
        {"without # and LF, any case", "a0B0c0", true, {{0xA0, 0xB0, 0xC0}}},
        {"CR LF, blanks, blank lines",
         "  #FFFEFD \r\n\r\n\t#000001\r\n",
         true,
         {{255, 254, 253}, {0, 0, 1}}},
        {"GIMP palette",
         "GIMP Palette\nName: x\n# c\n1 2 3 one\n 4 5 6\n",
         true,
         {{1, 2, 3}, {4, 5, 6}}},
        {"short", "#01020\n", false, {}},
        {"long", "#0102030\n", false, {}},
        {"not hexadecimal", "#01020G\n", false, {}},
        {"a bad line among good", "#010203\nred\n", false, {}},
        {"empty", "", false, {}},
        {"blank lines only", " \n\n", false, {}},
        {"more than 256", lines257, false, {}},
        {"GIMP palette without colours", "GIMP Palette\nName: x\n", false, {}},
        {"GIMP palette with a value over 255", "GIMP Palette\n300 0 0\n", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<PaletteColours> colours = ParseColourText(c.text);
        EXPECT_EQ(colours.has_value(), c.parsed);
        EXPECT_EQ(triples(colours), c.colours);
    }
    // The initialisers are in blue, green, red order, so 0C, 0B, 0A must be written as #0A0B0C.
    // Three different values in each entry make an exchanged red and blue visible.
    const TPaletteEntry two[] = {{0x0C, 0x0B, 0x0A, 0}, {0xFF, 0x00, 0xE1, 0}};
    EXPECT_EQ(HexColourLines(two), "#0A0B0C\n#E100FF\n");
    EXPECT_EQ(triples(ParseColourText(HexColourLines(two))),
              (std::vector<std::array<int, 3>>{{10, 11, 12}, {0xE1, 0, 0xFF}}));
}

// ---- --palette-out ----

// The palette in effect written in each format, then read back with -p,
// gives the same 256 colours; .pal and .act are exactly the 768 bytes.
TEST(PaletteOut, EachFormatReadsBackAsTheSameColours) {
    const Bytes colours = makePal(kFile);
    const std::pair<const char*, bool> outputs[] = {
        // the file, and whether it is exactly the 768 bytes red, green, blue
        {"out.pal", true},  {"out.act", true},  {"out.gpl", false},
        {"out.png", false}, {"OUT.PNG", false},
    };
    for (const auto& [out, rawBytes] : outputs) {
        SCOPED_TRACE(out);
        TempDir dir;
        dir.write("src.pal", colours);
        // There is no default palette in this folder, so the colours can come from the -p file
        // alone.
        RunResult written = runBpxconv(dir.path(), {"-p", "src.pal", "--palette-out", out});
        EXPECT_EQ(written.status, 0);
        EXPECT_EQ(written.err, "");
        if (rawBytes) {
            EXPECT_EQ(readFile(dir.file(out)), colours);
        }
        // Converting to a raw .pal file brings each format back to bytes that can be compared with
        // the source directly, without parsing it in the test.
        RunResult readBack = runBpxconv(dir.path(), {"-p", out, "--palette-out", "back.pal"});
        EXPECT_EQ(readBack.status, 0) << readBack.err;
        EXPECT_EQ(readFile(dir.file("back.pal")), colours);
    }
}

// Pillow, a reader that is not ours, judges the swatch picture: the colours in
// index order, each index a 16 x 16 square, index 0 at the top left, row by
// row. (Its GIMP palette reader counts header lines as colours, so it cannot
// judge the .gpl file.)
TEST(PaletteOut, PillowReadsTheSwatch) {
    if (!pillowAvailable())
        GTEST_SKIP() << "Pillow is not installed for /usr/bin/python3";
    TempDir dir;
    dir.write("src.pal", makePal(kFile));
    ASSERT_EQ(runBpxconv(dir.path(), {"-p", "src.pal", "--palette-out", "swatch.png"}).status, 0);
    // A failed assert ends Python with a non-zero status, so "ok" is printed when all checks
    // passed. The expected index is row * 16 + column of the square: the pixel at x = 17, y = 33
    // is in row 2, column 1, so it must be 33.
    const std::string script = R"(
import sys
from PIL import Image
expected = list(open(sys.argv[2], 'rb').read())
im = Image.open(sys.argv[1])
im.load()
assert im.format == 'PNG' and im.mode == 'P' and im.size == (256, 256), (im.format, im.mode, im.size)
assert im.getpalette()[:768] == expected, 'swatch palette'
wrong = [(x, y) for y in range(256) for x in range(256)
         if im.getpixel((x, y)) != (y // 16) * 16 + x // 16]
assert not wrong, 'swatch pixels %s' % wrong[:3]
print('ok')
)";
    PythonRun judged = runPython(script, {dir.file("swatch.png"), dir.file("src.pal")});
    EXPECT_EQ(judged.status, 0);
    EXPECT_EQ(judged.output, "ok\n");
}

// Replaces the beginning of `base`; `top` must not be the longer of the two, as the copy does not
// check.
Bytes overlaid(Bytes base, const Bytes& top) {
    std::copy(top.begin(), top.end(), base.begin());
    return base;
}

TEST(PaletteOut, WritesThePaletteInEffect) {
    struct Run {
        const char* name;
        bool withDefault;
        std::vector<std::string> args;
        Bytes expected;
    };
    // Six bytes are two colours, so entries 0 and 1 come from the file and the other 254 from the
    // default palette.
    const Bytes shortFile = makePal(kFile, true, 6);
    // Without a default palette the entries start as black, hence 768 zeros. --bgr applies to
    // reading, while the output is written red first, so the file's red and blue come out
    // exchanged.
    const Run runs[] = {
        {"default palette", true, {"--palette-out", "o.pal"}, makePal(kBase)},
        {"no default palette", false, {"--palette-out", "o.pal"}, Bytes(768, 0)},
        {"short file over the default",
         true,
         {"-p", "s.pal", "--palette-out", "o.pal"},
         overlaid(makePal(kBase), shortFile)},
        {"bgr", true, {"--bgr", "-p", "f.pal", "--palette-out", "o.pal"}, makePal(kFile, false)},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.name);
        TempDir dir;
        if (run.withDefault)
            dir.write("Pal/003W.PAL", makePal(kBase));
        dir.write("f.pal", makePal(kFile));
        dir.write("s.pal", shortFile);
        RunResult result = runBpxconv(dir.path(), run.args);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(readFile(dir.file("o.pal")), run.expected);
    }
}

TEST(PaletteOut, AFailedWriteLeavesTheOlderFileAndNoTemporaryFile) {
    TempDir dir;
    dir.write("o.gpl", bytesOf("old"));
    // With this last argument the write must fail. The older text has to survive, so the new
    // palette may not be written straight over it, and the listing below shows that the partial
    // file is removed. A failed write gives status 1, where a bad palette file gives 2.
    RunResult full = runBpxconv(dir.path(), {"--palette-out", "o.gpl"}, 1000);
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "bpxconv: o.gpl: Stream write error\n");
    EXPECT_EQ(readText(dir.file("o.gpl")), "old");
    EXPECT_EQ(filesIn(dir), std::vector<std::string>{"o.gpl"});

    // The output's folder is not created for the user: the run fails, and the listing must be the
    // same as before.
    RunResult missing = runBpxconv(dir.path(), {"--palette-out", "none/o.pal"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "bpxconv: none/o.pal: Cannot create file none/o.pal\n");
    EXPECT_EQ(filesIn(dir), std::vector<std::string>{"o.gpl"});
}

// --palette-format: the same bytes as WritePaletteFile writes in that
// format, which bpxconv -p reads back (raw-bgr with --bgr) as the colours
// it started from.
TEST(PaletteOut, EachPaletteFormatIsWhatTheWriterWritesAndReadsBack) {
    const Bytes colours = makePal(kFile);
    for (const WrittenFormat& written : kWrittenFormats) {
        for (const char* out : {"out.pal", "out"}) {
            SCOPED_TRACE(std::string(written.name) + " as " + out);
            TempDir dir;
            dir.write("src.pal", colours);
            // The reference is written by calling the library directly, under a .pal name because
            // that takes each of the formats.
            ASSERT_TRUE(
                WritePaletteFile(dir.file("ref.pal"), filePalette(), written.format, false).Ok());

            RunResult run = runBpxconv(dir.path(), {"-p", "src.pal", "--palette-out", out,
                                                    "--palette-format", written.name});

            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.err, "");
            Bytes bytes = readFile(dir.file(out));
            // The GIMP header holds the file's own name, "ref" in one file and "out" in the other,
            // so the two may differ. The 19 characters compared are the header line, its newline
            // and "Name: "; the colours are checked by reading the file back.
            if (written.format == PaletteWriteFormat::Gimp) { // named after its own file
                EXPECT_EQ(readText(dir.file(out)).substr(0, 19), "GIMP Palette\nName: ");
            } else {
                EXPECT_EQ(bytes, readFile(dir.file("ref.pal")));
            }
            std::vector<std::string> back = {"-p", out, "--palette-out", "back.pal"};
            // Without it the blue-first file would be read red first, and back.pal would have red
            // and blue exchanged.
            if (written.blueFirst)
                back.insert(back.begin(), "--bgr");
            RunResult readBack = runBpxconv(dir.path(), back);
            EXPECT_EQ(readBack.status, 0) << readBack.err;
            EXPECT_EQ(readFile(dir.file("back.pal")), colours);
        }
    }
}

TEST(PaletteOut, UsageErrors) {
    struct Usage {
        std::vector<std::string> args;
        std::string message;
    };
    // "o" alone is refused for want of an extension, though with --palette-format it would be
    // accepted. In the last row both options are valid, and it is the input file that must be
    // refused.
    const Usage usages[] = {
        {{"--palette-out", "o.bmp"}, "--palette-out: 'o.bmp' must end in .pal, .gpl, .act or .png"},
        {{"--palette-out", "o"}, "--palette-out: 'o' must end in .pal, .gpl, .act or .png"},
        {{"--palette-out", "o.pal", "a.bpx"},
         "--palette-out converts nothing: no input files with it"},
        {{"--palette-out", "o.pal", "a.png"}, // any input, whatever its kind
         "--palette-out converts nothing: no input files with it"},
        {{"-r", "--palette-out", "o.pal", "."},
         "--palette-out converts nothing: no input files with it"},
        {{"--palette-out", "o.pal", "--palette-format", "bgr"},
         "--palette-format: FORMAT is raw, raw-bgr, jasc, riff, gpl, act or png, not 'bgr'"},
        {{"--palette-format", "jasc"}, "--palette-format goes with --palette-out"},
        {{"--palette-format", "jasc", "-o", "o.pal", "a.bpx"},
         "--palette-format goes with --palette-out"},
        {{"--palette-out", "o.gpl", "--palette-format", "jasc"},
         "--palette-format: 'o.gpl' is read back as its extension says, not as jasc"},
        {{"--palette-out", "o.bmp", "--palette-format", "png"},
         "--palette-format: 'o.bmp' is read back as its extension says, not as png"},
        {{"--palette-out", "o.pal", "--palette-format", "raw", "a.bpx"},
         "--palette-out converts nothing: no input files with it"},
    };
    for (const Usage& usage : usages) {
        TempDir dir;
        dir.write("a.bpx", makePatternBpx(2, 2));
        RunResult run = runBpxconv(dir.path(), usage.args);
        EXPECT_EQ(run.status, 2);
        // Compares the first line alone, so any text after the message does not matter here,
        // unlike in the tests for faulty palette files.
        EXPECT_EQ(firstLine(run.err), "bpxconv: " + usage.message);
        // The listing still holds just the input: neither a palette nor a converted picture may
        // appear when the command line is refused.
        EXPECT_EQ(filesIn(dir), std::vector<std::string>{"a.bpx"});
    }
}

} // namespace palette_formats_test
