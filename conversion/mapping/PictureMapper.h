#pragma once
// True-colour rows into palette indices, by the settings of a ColourMapping:
// alpha first (transparent, opaque, or blended over the matte), then each
// colour to the palette by the distance and the dither asked for. Exact
// colours stay: a pixel whose colour is an allowed entry gets that entry, and
// no error spreads into it. The result depends on the pixels alone, never on
// timing or threads.

#include "ColourMapping.h"
#include "Format_BPX.h"
#include "PaletteSearch.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// A pixel that can have no index.
struct PixelFault {
    enum class Kind {
        None,
        PartlyTransparent,      // partial alpha, and no alpha threshold
        TransparentWithoutIndex // transparent, and no index for transparent pixels
    };
    Kind kind = Kind::None;
    std::uint32_t x = 0;
    std::uint8_t alpha = 0;
    explicit operator bool() const { return kind != Kind::None; }
};

class PatternDither;

class PictureMapper {
public:
    // `palette` must outlive the mapper. `nearest`: colours that are not
    // among the allowed entries get their nearest, else they are missing.
    // `transparent`: the index of transparent pixels (none: they are faults).
    PictureMapper(const TPalette& palette, const ColourMapping& mapping, bool nearest,
                  std::optional<std::uint8_t> transparent, std::uint32_t width);
    ~PictureMapper();
    PictureMapper(const PictureMapper&) = delete;
    PictureMapper& operator=(const PictureMapper&) = delete;

    // Called for each pixel whose colour is missing (only without `nearest`),
    // with 0xRRGGBB and x; the pixel gets index 0.
    using MissingColour = std::function<void(std::uint32_t rgb, std::uint32_t x)>;

    // Maps row `y` of `width` pixels (red, green, blue, alpha each) into
    // `indices`. Rows come in order, top first, each once (the error spread
    // goes on from row to row). The first pixel that can have no index stops
    // the row, and comes back.
    PixelFault MapRow(const std::uint8_t* rgba, std::uint8_t* indices, std::uint32_t y,
                      const MissingColour& missing = {});

private:
    static constexpr std::uint32_t Transparent = 0x1000000; // beyond every colour
    std::uint32_t ColourOf(const std::uint8_t* pixel, std::uint32_t x, PixelFault& fault);
    PixelFault MapEach(const std::uint8_t* rgba, std::uint8_t* indices,
                       const MissingColour& missing);
    void MapOrdered(std::uint8_t* indices, std::uint32_t y);
    void MapDiffused(std::uint8_t* indices, std::uint32_t y);

    ColourMapping mapping_;
    std::optional<std::uint8_t> transparent_;
    std::uint32_t width_;
    PaletteSearch search_;
    LinearRgb matte_;
    std::unique_ptr<PatternDither> pattern_;
    std::vector<std::uint32_t> colours_;   // dithered: the row's colours, or Transparent
    std::vector<LinearRgb> errors_, next_; // error spread into this row and the next
};

// A whole picture mapped, for a program that shows the result as it is
// worked out: the pixels (width × height × 4 bytes, rows top first) mapped
// to the nearest entries (as bpxconv does with --nearest and the same
// mapping and transparent index), or why not.
struct MappedPicture {
    enum class Status { Mapped, Cancelled, Refused };
    Status status = Status::Refused;
    std::vector<std::uint8_t> indices; // when mapped: width × height, rows top first
    PixelFault fault;                  // when refused: the first pixel at fault ...
    std::uint32_t faultRow = 0;        // ... and its row
};

// Safe to run on any thread; each call has its own state. `stop` is looked
// at before each row: once true, the call ends soon with Cancelled.
MappedPicture MapPicture(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height,
                         const TPalette& palette, const ColourMapping& mapping,
                         std::optional<std::uint8_t> transparent,
                         const std::atomic<bool>* stop = nullptr);

// The same, into the caller's `indices` (width × height, rows top first),
// for a program that shows the rows as they come: after each row is final,
// the number of rows final so far is stored into `rowsDone` (when given) with
// release order, so that another thread that loads it with acquire order may
// read that many rows while the work goes on. The result's own indices stay
// empty; when it is not Mapped, the rows from `rowsDone` on are to be
// ignored.
MappedPicture MapPictureInto(std::uint8_t* indices, const std::uint8_t* rgba, std::uint32_t width,
                             std::uint32_t height, const TPalette& palette,
                             const ColourMapping& mapping, std::optional<std::uint8_t> transparent,
                             const std::atomic<bool>* stop = nullptr,
                             std::atomic<std::uint32_t>* rowsDone = nullptr);
