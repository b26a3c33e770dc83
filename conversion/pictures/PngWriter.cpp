#include "PictureCodecs.h"

#include "Exceptions.h"
#include "PngCall.h"
#include "Stream.h"

#include <array>

// Measured on 8192 x 8192 art of tiles and gradients (the figures in the
// benchmark's notes): repeated rows and tiles make the "up" filter pay, and
// libpng's choice per row between it and no filter keeps rows without
// vertical structure as they are. Level 3 takes about 60 % of level 6's
// time for files about a third larger, still smaller than a general
// encoder's at its defaults (level 6, no filter for palette pictures).
namespace {
constexpr int ZlibLevel = 3;
constexpr int RowFilters = PNG_FILTER_NONE | PNG_FILTER_UP;
} // namespace

namespace {

// Where libpng's output goes, and how its errors come back.
struct Sink {
    TStream& out;
    PngErrorState error;
};

void writeData(png_structp png, png_bytep data, std::size_t length) {
    auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
    try {
        sink->out.WriteBuffer(data, length);
        return;
    } catch (...) {
        sink->error.streamError = std::current_exception();
    }
    PngFail(png, "the output stream failed");
}

void flushData(png_structp) {}

[[noreturn]] void fail(const PngErrorState& error) {
    throw EPictureWriteError("Cannot write the PNG picture: " + PngRethrow(error));
}

} // namespace

struct PngIndexedWriter::State {
    explicit State(TStream& stream) : sink{stream, {}} {}
    ~State() { png_destroy_write_struct(&png, &info); }

    Sink sink;
    png_structp png = nullptr;
    png_infop info = nullptr;
};

PngIndexedWriter::PngIndexedWriter(TStream& out, std::uint32_t width, std::uint32_t height,
                                   const TPalette& palette, std::optional<std::uint8_t> transparent)
    : state_(std::make_unique<State>(out)) {
    if (width == 0 || height == 0)
        throw EPictureWriteError("A PNG picture cannot be 0 pixels wide or high");
    State& s = *state_;
    s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &s.sink.error, PngOnError, PngOnWarning);
    if (s.png)
        s.info = png_create_info_struct(s.png);
    if (!s.png || !s.info)
        throw EOutOfMemory("No memory for writing a PNG picture");

    std::array<png_color, 256> colours;
    for (std::size_t i = 0; i < colours.size(); ++i)
        colours[i] = {palette[i].Red, palette[i].Green, palette[i].Blue};
    std::array<png_byte, 256> alpha;
    alpha.fill(255);
    int alphaCount = 0;
    if (transparent) {
        alpha[*transparent] = 0;
        alphaCount = *transparent + 1; // entries past the last one are opaque
    }
    png_structp png = s.png;
    png_infop info = s.info;
    bool written = PngGuarded(png, [&] {
        png_set_write_fn(png, &s.sink, writeData, flushData);
        png_set_compression_level(png, ZlibLevel);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, RowFilters);
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
        png_set_PLTE(png, info, colours.data(), int(colours.size()));
        if (alphaCount)
            png_set_tRNS(png, info, alpha.data(), alphaCount, nullptr);
        png_write_info(png, info);
    });
    if (!written)
        fail(s.sink.error);
}

PngIndexedWriter::~PngIndexedWriter() = default;

void PngIndexedWriter::WriteRow(const std::uint8_t* indices) {
    png_structp png = state_->png;
    if (!PngGuarded(png, [&] { png_write_row(png, indices); }))
        fail(state_->sink.error);
}

void PngIndexedWriter::Finish() {
    png_structp png = state_->png;
    if (!PngGuarded(png, [&] { png_write_end(png, nullptr); }))
        fail(state_->sink.error);
}
