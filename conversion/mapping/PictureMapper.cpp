/*
 * Turns rows of RGBA pixels into palette indices. Without dither, alpha and palette lookup are
 * settled pixel by pixel in one pass; with dither, alpha is settled for the whole row first, and
 * an ordered or error-diffusing pass then fills in the indices. The diffusing pass carries its
 * error from one call to the next, so its rows depend on their order. The free functions at the
 * end run one mapper down a whole picture and look for a stop request between rows.
 */
#include "PictureMapper.h"

#include "PatternDither.h"

#include <algorithm>

namespace {

// Linear light outside 0 to 1 can arise once error is added to a colour.
float clamped(float value) {
    return std::clamp(value, 0.0f, 1.0f);
}

std::uint32_t rgbOf(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
}

// A percentage as a share, forced into range: 50 gives 0.5, 150 gives 1 and -20 gives 0.
float strengthOf(const ColourMapping& mapping) {
    return float(std::clamp(mapping.ditherStrength, 0, 100)) / 100;
}

} // namespace

PictureMapper::PictureMapper(const TPalette& palette, const ColourMapping& mapping, bool nearest,
                             std::optional<std::uint8_t> transparent, std::uint32_t width)
    : mapping_(mapping), transparent_(transparent), width_(width),
      search_(palette, mapping.distance, mapping.allowed, nearest), colours_(width) {
    // Converted once here, not for each pixel. Without a matte, matte_ is never read, because
    // ColourOf returns before blending.
    if (mapping.matte)
        matte_ = {LinearOf(mapping.matte->red), LinearOf(mapping.matte->green),
                  LinearOf(mapping.matte->blue)};
    // Dithering chooses among entries: only with nearest entries asked for.
    if (!nearest)
        mapping_.dither = DitherKind::None;
    // The ditherer keeps a reference to search_, which belongs to the same mapper and is declared
    // earlier, so it outlives pattern_.
    if (mapping_.dither == DitherKind::Ordered)
        pattern_ = std::make_unique<PatternDither>(search_, strengthOf(mapping));
    if (mapping_.dither == DitherKind::FloydSteinberg) {
        // One spare element at each end lets error spread past the row's edges without a bounds
        // test. With width 4 the pixels use elements 1 to 4, while 0 and 5 collect error that no
        // pixel reads.
        errors_.resize(std::size_t(width) + 2);
        next_.resize(std::size_t(width) + 2);
    }
}

// Defined here because the header only declares PatternDither, and unique_ptr needs the complete
// type to delete it.
PictureMapper::~PictureMapper() = default;

PixelFault PictureMapper::MapRow(const std::uint8_t* rgba, std::uint8_t* indices, std::uint32_t y,
                                 const MissingColour& missing) {
    if (mapping_.dither == DitherKind::None)
        return MapEach(rgba, indices, missing);
    // The row is resolved in full before any mapping, so a fault leaves both `indices` and the
    // error buffers untouched.
    for (std::uint32_t x = 0; x < width_; ++x) {
        PixelFault fault;
        colours_[x] = ColourOf(rgba + std::size_t(x) * 4, x, fault);
        if (fault)
            return fault;
    }
    if (mapping_.dither == DitherKind::Ordered)
        MapOrdered(indices, y);
    else
        MapDiffused(indices, y);
    return {};
}

// The pixel's colour after alpha: Transparent, its own colour, or blended
// over the matte in linear light.
std::uint32_t PictureMapper::ColourOf(const std::uint8_t* p, std::uint32_t x, PixelFault& fault) {
    const std::uint8_t alpha = p[3];
    if (alpha == 255)
        return rgbOf(p);
    // With a threshold of 128, alpha 127 is clear and 128 is not; without a threshold only alpha 0
    // is clear.
    const bool clear = mapping_.alphaThreshold ? alpha < *mapping_.alphaThreshold : alpha == 0;
    if (clear) {
        // Callers must test `fault` before the returned colour: they dereference transparent_ on
        // Transparent, which is valid only when no fault was set.
        if (!transparent_)
            fault = {PixelFault::Kind::TransparentWithoutIndex, x, alpha};
        return Transparent;
    }
    if (!mapping_.alphaThreshold) {
        fault = {PixelFault::Kind::PartlyTransparent, x, alpha};
        return Transparent;
    }
    // With a threshold but no matte, alpha has done its work and the pixel keeps its full colour.
    if (!mapping_.matte)
        return rgbOf(p);
    // Alpha 204 gives 0.8: eight tenths of the pixel's light and two tenths of the matte's.
    const float a = float(alpha) / 255;
    return RgbOf({a * LinearOf(p[0]) + (1 - a) * matte_.red,
                  a * LinearOf(p[1]) + (1 - a) * matte_.green,
                  a * LinearOf(p[2]) + (1 - a) * matte_.blue});
}

// Without dither each pixel on its own, in one pass: the common case, kept
// as quick as a plain lookup.
PixelFault PictureMapper::MapEach(const std::uint8_t* rgba, std::uint8_t* indices,
                                  const MissingColour& missing) {
    for (std::uint32_t x = 0; x < width_; ++x) {
        const std::uint8_t* p = rgba + std::size_t(x) * 4;
        std::uint32_t rgb = rgbOf(p);
        if (p[3] != 255) {
            PixelFault fault;
            rgb = ColourOf(p, x, fault);
            if (fault)
                return fault;
            if (rgb == Transparent) {
                indices[x] = *transparent_;
                continue;
            }
        }
        int index = search_.Find(rgb);
        // A negative index means the colour has no entry. The row goes on regardless, with index 0
        // in its place, so one pass can report each such pixel.
        if (index < 0 && missing)
            missing(rgb, x);
        indices[x] = std::uint8_t(std::max(index, 0));
    }
    return {};
}

void PictureMapper::MapOrdered(std::uint8_t* indices, std::uint32_t y) {
    for (std::uint32_t x = 0; x < width_; ++x) {
        const std::uint32_t rgb = colours_[x];
        if (rgb == Transparent) {
            indices[x] = *transparent_;
            continue;
        }
        // Only colours without an entry of their own reach the pattern table, so exact ones take
        // up no slot there.
        const int exact = search_.Exact(rgb);
        indices[x] = exact >= 0 ? std::uint8_t(exact) : pattern_->At(rgb, x, y);
    }
}

// Floyd and Steinberg's weights, 7 ahead, then 3, 5 and 1 on the row below
// (behind, beneath, ahead), on rows taken alternately left to right and right
// to left. The error is that of linear light, of the colour the error already
// spread into the pixel made; exact colours and transparent pixels neither
// take error nor give any.
void PictureMapper::MapDiffused(std::uint8_t* indices, std::uint32_t y) {
    const float strength = strengthOf(mapping_);
    // After the swap that ended the previous row, next_ still holds the error that row has already
    // used; left in place, it would be counted again.
    std::fill(next_.begin(), next_.end(), LinearRgb{});
    const bool forwards = y % 2 == 0;
    const std::ptrdiff_t step = forwards ? 1 : -1;
    auto spread = [](LinearRgb& into, const LinearRgb& error, float weight) {
        into.red += error.red * weight;
        into.green += error.green * weight;
        into.blue += error.blue * weight;
    };
    for (std::uint32_t k = 0; k < width_; ++k) {
        // `k` counts pixels in the order visited: on an odd row of width 4, the first is x = 3.
        const std::uint32_t x = forwards ? k : width_ - 1 - k;
        const std::uint32_t rgb = colours_[x];
        if (rgb == Transparent) {
            indices[x] = *transparent_;
            continue;
        }
        if (const int exact = search_.Exact(rgb); exact >= 0) {
            indices[x] = std::uint8_t(exact);
            continue;
        }
        const std::size_t at = std::size_t(x) + 1; // the buffers have a pixel each side
        const LinearRgb& in = errors_[at];
        const LinearRgb own = LinearOf(rgb);
        // The error below is measured from the clamped colour, so light beyond the range is
        // dropped instead of piling up: 0.9 with 0.3 added aims at 1, not 1.2.
        const LinearRgb wanted{clamped(own.red + in.red), clamped(own.green + in.green),
                               clamped(own.blue + in.blue)};
        // Rounding to 8 bits affects only which entry is chosen; the error is taken from the
        // unrounded `wanted`.
        const std::uint8_t index = search_.Nearest(RgbOf(wanted));
        indices[x] = index;
        const LinearRgb& got = search_.Linear(index);
        // Wanted 0.6, got 0.4 and strength 0.5 leave 0.1 to spread, of which 7/16, about 0.044,
        // goes to the pixel ahead.
        const LinearRgb error{(wanted.red - got.red) * strength,
                              (wanted.green - got.green) * strength,
                              (wanted.blue - got.blue) * strength};
        // Signs follow `step`, so "ahead" is to the left on odd rows. The four weights add up to
        // 1.
        spread(errors_[std::size_t(std::ptrdiff_t(at) + step)], error, 7.0f / 16);
        spread(next_[std::size_t(std::ptrdiff_t(at) - step)], error, 3.0f / 16);
        spread(next_[at], error, 5.0f / 16);
        spread(next_[std::size_t(std::ptrdiff_t(at) + step)], error, 1.0f / 16);
    }
    // What was spread downwards becomes the incoming error of the next call.
    std::swap(errors_, next_);
}

MappedPicture MapPicture(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height,
                         const TPalette& palette, const ColourMapping& mapping,
                         std::optional<std::uint8_t> transparent, const std::atomic<bool>* stop) {
    // Widened before multiplying, since width times height can exceed 32 bits.
    std::vector<std::uint8_t> indices(std::size_t(width) * height);
    MappedPicture result =
        MapPictureInto(indices.data(), rgba, width, height, palette, mapping, transparent, stop);
    // A cancelled or refused picture gives no indices, not a partly filled buffer.
    if (result.status == MappedPicture::Status::Mapped)
        result.indices = std::move(indices);
    return result;
}

MappedPicture MapPictureInto(std::uint8_t* indices, const std::uint8_t* rgba, std::uint32_t width,
                             std::uint32_t height, const TPalette& palette,
                             const ColourMapping& mapping, std::optional<std::uint8_t> transparent,
                             const std::atomic<bool>* stop, std::atomic<std::uint32_t>* rowsDone) {
    // The status starts as Refused, so the fault path below only adds the pixel and its row.
    MappedPicture result;
    PictureMapper mapper(palette, mapping, true, transparent, width);
    for (std::uint32_t y = 0; y < height; ++y) {
        // Relaxed order is enough, as no other data is read on the strength of this flag.
        if (stop && stop->load(std::memory_order_relaxed)) {
            result.status = MappedPicture::Status::Cancelled;
            return result;
        }
        const std::size_t row = std::size_t(y) * width;
        // A row at fault may be partly written, but it is never counted in `rowsDone`.
        if (PixelFault fault = mapper.MapRow(rgba + row * 4, indices + row, y)) {
            result.fault = fault;
            result.faultRow = y;
            return result;
        }
        // A row is final once mapped: the error spread only goes down.
        if (rowsDone)
            rowsDone->store(y + 1, std::memory_order_release);
    }
    result.status = MappedPicture::Status::Mapped;
    return result;
}
