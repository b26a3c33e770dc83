// A BMP or PNG picture into a BPX image. Indexed pictures keep their indices
// when the colours they use sit at the same indices of the palette, so that a
// picture made from a BPX image comes back byte for byte; otherwise every
// colour goes to the palette index of exactly that colour.
//
// Alpha means two things. In a true-colour picture it belongs to each pixel,
// and a pixel a palette index cannot show is refused. In a colour table it
// belongs to the table (a sprite's see-through entry, a PNG we wrote with a
// transparent index): the pixels are still indices of colours and are
// converted as if the table had no alpha, but for the one thing asked for
// with a transparent index: entries of alpha 0 become that index.

#include "BpxHeader.h"
#include "MissingColours.h"
#include "PaletteSearch.h"
#include "PictureCodecs.h"
#include "PictureMapper.h"
#include "PictureReader.h"
#include "Stream.h"

#include <algorithm>
#include <numeric>

namespace {

using IndexMap = std::array<std::uint8_t, 256>;

// Colours the palette lacks: what a user may choose to map to the nearest.
class EMissingColours : public EPictureFault {
public:
    explicit EMissingColours(const MissingColours& missing)
        : EPictureFault(missing.Reason()), count(missing.Count()),
          examples(missing.ExampleTexts()) {}
    std::uint64_t count;
    std::vector<std::string> examples;
};

// A transparent true-colour pixel and no index for it: a user may give one.
class ETransparentWithoutIndex : public EPictureFault {
public:
    using EPictureFault::EPictureFault;
};

// A true-colour pixel of partial alpha: a user may give an alpha threshold.
class EPartlyTransparent : public EPictureFault {
public:
    using EPictureFault::EPictureFault;
};

// The picture's size fits (the readers check it against BpxHeader::MaxSide).
void writeHeader(TStream& out, const PictureLayout& layout) {
    std::uint8_t bytes[BpxHeader::Size];
    BpxHeader{std::uint16_t(layout.width), std::uint16_t(layout.height)}.ToBytes(bytes);
    out.WriteBuffer(bytes, sizeof bytes);
}

std::string at(std::uint32_t x, std::uint32_t y) {
    return "at x " + std::to_string(x) + ", y " + std::to_string(y);
}

// Why the pixel at (x, y) has no index.
[[noreturn]] void refusePixel(const PixelFault& fault, std::uint32_t y) {
    if (fault.kind == PixelFault::Kind::PartlyTransparent)
        throw EPartlyTransparent("the pixel " + at(fault.x, y) + " is partly transparent (alpha " +
                                 std::to_string(fault.alpha) +
                                 "), which a palette picture cannot be");
    throw ETransparentWithoutIndex("the pixel " + at(fault.x, y) +
                                   " is transparent, and no index is given for transparent pixels");
}

std::uint32_t rgbOf(const TPaletteEntry& e) {
    return std::uint32_t(e.Red) << 16 | std::uint32_t(e.Green) << 8 | e.Blue;
}

// Writes every row through `map` (or as it is when null).
void copyRows(PictureReader& reader, TStream& out, const IndexMap* map) {
    const PictureLayout& layout = reader.Layout();
    std::vector<std::uint8_t> row(layout.width);
    writeHeader(out, layout);
    for (std::uint32_t y = 0; y < layout.height; ++y) {
        reader.ReadRow(row.data());
        if (map)
            for (std::uint8_t& index : row)
                index = (*map)[index];
        out.WriteBuffer(row.data(), row.size());
    }
    reader.Finish();
}

struct Position {
    std::uint32_t x = 0, y = 0;
};

// A pass over the rows: which indices occur, and where first.
std::array<std::optional<Position>, 256> usedIndices(PictureReader& reader) {
    const PictureLayout& layout = reader.Layout();
    std::array<std::optional<Position>, 256> used;
    std::vector<std::uint8_t> row(layout.width);
    for (std::uint32_t y = 0; y < layout.height; ++y) {
        reader.ReadRow(row.data());
        for (std::uint32_t x = 0; x < layout.width; ++x)
            if (!used[row[x]])
                used[row[x]] = Position{x, y};
    }
    reader.Finish();
    reader.Rewind();
    return used;
}

// The colour table as 256 colours: indices past its end are opaque black.
TPalette fullTable(const PictureLayout& layout) {
    TPalette table{};
    std::copy_n(layout.colourTable.begin(), std::min<std::size_t>(layout.colourTable.size(), 256),
                table.begin());
    return table;
}

bool tableIsPalette(const PictureLayout& layout, const TPalette& palette) {
    return fullTable(layout) == palette;
}

// Whether the index may be written as it is.
bool allowed(int i, const ToBpxOptions& options) {
    return options.mapping.allowed[std::size_t(i)] || options.mapping.allowed.none();
}

// Whether the pixels of table entry `i` become the transparent index.
bool becomesTransparent(const PictureLayout& layout, int i, const ToBpxOptions& options) {
    return options.transparent && layout.alpha[i] == 0;
}

IndexMap identityMap() {
    IndexMap map;
    std::iota(map.begin(), map.end(), 0);
    return map;
}

// Indices mapped through their colours to the palette's; entries that become
// the transparent index are left to markTransparent.
IndexMap mapIndices(PictureReader& reader, const ToBpxOptions& options) {
    const PictureLayout& layout = reader.Layout();
    const TPalette& palette = *options.palette;
    TPalette table = fullTable(layout);
    auto used = usedIndices(reader);
    // Used indices in the order their first pixels are read.
    std::vector<int> order;
    for (int i = 0; i < 256; ++i)
        if (used[i] && !becomesTransparent(layout, i, options))
            order.push_back(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return std::pair(used[a]->y, used[a]->x) < std::pair(used[b]->y, used[b]->x);
    });

    IndexMap map = identityMap();
    if (std::all_of(order.begin(), order.end(),
                    [&](int i) { return table[i] == palette[i] && allowed(i, options); }))
        return map;
    PaletteSearch search(palette, options.mapping.distance, options.mapping.allowed,
                         options.nearest);
    MissingColours missing;
    for (int i : order) {
        int index = search.Find(rgbOf(table[i]));
        if (index < 0)
            missing.Add(rgbOf(table[i]), used[i]->x, used[i]->y);
        else
            map[i] = std::uint8_t(index);
    }
    if (missing.Count())
        throw EMissingColours(missing);
    return map;
}

void markTransparent(IndexMap& map, const PictureLayout& layout, const ToBpxOptions& options) {
    for (int i = 0; i < 256; ++i)
        if (becomesTransparent(layout, i, options))
            map[i] = *options.transparent;
}

void convertIndexed(PictureReader& reader, TStream& out, const ToBpxOptions& options) {
    const PictureLayout& layout = reader.Layout();
    const bool asTheyAre = options.keepIndices || !options.palette ||
                           (tableIsPalette(layout, *options.palette) &&
                            (options.mapping.allowed.all() || options.mapping.allowed.none()));
    IndexMap map = asTheyAre ? identityMap() : mapIndices(reader, options);
    markTransparent(map, layout, options);
    copyRows(reader, out, map == identityMap() ? nullptr : &map);
}

void convertTrueColour(PictureReader& reader, TStream& out, const ToBpxOptions& options) {
    const PictureLayout& layout = reader.Layout();
    PictureMapper mapper(*options.palette, options.mapping, options.nearest, options.transparent,
                         layout.width);
    MissingColours missing;
    std::vector<std::uint8_t> rgba(std::size_t(layout.width) * 4), row(layout.width);
    writeHeader(out, layout);
    for (std::uint32_t y = 0; y < layout.height; ++y) {
        reader.ReadRow(rgba.data());
        if (PixelFault fault =
                mapper.MapRow(rgba.data(), row.data(), y,
                              [&](std::uint32_t rgb, std::uint32_t x) { missing.Add(rgb, x, y); }))
            refusePixel(fault, y);
        out.WriteBuffer(row.data(), row.size());
    }
    reader.Finish();
    if (missing.Count())
        throw EMissingColours(missing);
}

} // namespace

ToBpxResult PictureToBPX(const std::string& fileName, TStream& out, const ToBpxOptions& options) {
    ToBpxResult result;
    try {
        auto reader = OpenPicture(fileName);
        if (reader->Layout().indexed) {
            convertIndexed(*reader, out, options);
            result.indicesCopiedWithoutPalette = !options.palette;
        } else if (!options.palette) {
            throw EPictureFault("a true-colour picture, and there is no palette to match its "
                                "colours against");
        } else {
            convertTrueColour(*reader, out, options);
        }
        result.converted = true;
    } catch (const EMissingColours& fault) {
        result.reason = fault.Message();
        result.missingColours = fault.count;
        result.missingExamples = fault.examples;
    } catch (const ETransparentWithoutIndex& fault) {
        result.reason = fault.Message();
        result.transparentNeedsIndex = true;
    } catch (const EPartlyTransparent& fault) {
        result.reason = fault.Message();
        result.partlyTransparent = true;
    } catch (const EPictureFault& fault) {
        result.reason = fault.Message();
    }
    return result;
}

std::optional<std::vector<TPaletteEntry>> ReadPictureColourTable(const std::string& fileName,
                                                                 std::string& reason) {
    try {
        auto reader = OpenPicture(fileName);
        if (reader->Layout().indexed)
            return reader->Layout().colourTable;
        reason = "a true-colour picture, which has no colour table";
    } catch (const EPictureFault& fault) {
        reason = fault.Message();
    }
    return std::nullopt;
}
