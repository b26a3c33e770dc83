// PNG pictures row by row through libpng: palette pictures as one index a
// pixel (with each index's alpha from tRNS), every other kind as red, green,
// blue, alpha of 8 bits. 16-bit samples are rounded to the nearest 8-bit
// value (png_set_scale_16), which gives back exactly the 8-bit colour a
// 16-bit picture was widened from. Interlaced pictures cannot be handed out
// row by row: they are decoded whole.

#include "FileStream.h"
#include "PictureReader.h"
#include "PngCall.h"

#include <vector>

namespace {

// The largest ratio of picture bytes to deflate bytes: a file needs at least
// this share of its picture's size to hold it.
constexpr std::uint64_t DeflateMaxRatio = 1032;

// Chunks we do not use may not make libpng hold much.
constexpr png_alloc_size_t ChunkMemoryLimit = 1 << 20;

struct Source {
    TFileStream& file;
    PngErrorState error;
};

void readData(png_structp png, png_bytep data, std::size_t length) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    std::size_t held = 0;
    try {
        held = source->file.Read(data, length);
    } catch (...) {
        source->error.streamError = std::current_exception();
    }
    if (source->error.streamError)
        PngFail(png, "cannot read the file");
    if (held != length)
        PngFail(png, "the file is truncated");
}

// One pass of libpng over the file.
struct Decoder {
    explicit Decoder(TFileStream& file) : source{file, {}} {
        png =
            png_create_read_struct(PNG_LIBPNG_VER_STRING, &source.error, PngOnError, PngOnWarning);
        if (png)
            info = png_create_info_struct(png);
        if (!png || !info) {
            png_destroy_read_struct(&png, &info, nullptr);
            throw EOutOfMemory("No memory for reading a PNG picture");
        }
    }
    ~Decoder() { png_destroy_read_struct(&png, &info, nullptr); }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    [[noreturn]] void Fail() {
        throw EPictureFault("not a readable PNG picture: " + PngRethrow(source.error));
    }

    Source source;
    png_structp png = nullptr;
    png_infop info = nullptr;
};

class PngPictureReader : public PictureReader {
public:
    explicit PngPictureReader(std::unique_ptr<TFileStream> file) : file_(std::move(file)) {
        Start();
    }

    void ReadRow(std::uint8_t* row) override {
        std::uint32_t y = next_++;
        if (!whole_.empty()) {
            const std::uint8_t* from = whole_.data() + std::size_t(y) * rowBytes_;
            std::copy(from, from + rowBytes_, row);
            return;
        }
        png_structp png = decoder_->png;
        if (!PngGuarded(png, [&] { png_read_row(png, row, nullptr); }))
            decoder_->Fail();
    }

    void Finish() override {
        png_structp png = decoder_->png;
        if (!PngGuarded(png, [&] { png_read_end(png, nullptr); }))
            decoder_->Fail();
    }

    void Rewind() override {
        if (whole_.empty())
            Start();
        next_ = 0;
    }

private:
    void Start() {
        decoder_.reset();
        file_->SetPosition(0);
        decoder_ = std::make_unique<Decoder>(*file_);
        png_structp png = decoder_->png;
        png_infop info = decoder_->info;
        png_uint_32 width = 0, height = 0;
        int depth = 0, type = 0, interlace = 0, passes = 1;
        bool read = PngGuarded(png, [&] {
            png_set_read_fn(png, &decoder_->source, readData);
            // Our own check names the size; libpng's limit would not.
            png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
            png_set_chunk_malloc_max(png, ChunkMemoryLimit);
            png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
            png_read_info(png, info);
            png_get_IHDR(png, info, &width, &height, &depth, &type, &interlace, nullptr, nullptr);
        });
        if (!read)
            decoder_->Fail();
        CheckBpxSize(width, height);
        layout_.width = width;
        layout_.height = height;
        layout_.indexed = type == PNG_COLOR_TYPE_PALETTE;
        if (!PngGuarded(png, [&] {
                SetTransforms(png, info, depth, type);
                passes = png_set_interlace_handling(png);
                png_read_update_info(png, info);
            }))
            decoder_->Fail();
        rowBytes_ = std::size_t(width) * (layout_.indexed ? 1 : 4);
        if (png_get_rowbytes(png, info) != rowBytes_)
            throw EPictureFault("an unexpected PNG pixel layout");
        if (passes > 1 && whole_.empty())
            ReadWhole(depth, type);
    }

    void SetTransforms(png_structp png, png_infop info, int depth, int type) {
        if (type == PNG_COLOR_TYPE_PALETTE) {
            ReadColourTable(png, info);
            if (depth < 8)
                png_set_packing(png);
            return;
        }
        png_set_scale_16(png);
        if (type == PNG_COLOR_TYPE_GRAY && depth < 8)
            png_set_expand_gray_1_2_4_to_8(png);
        bool alpha = type & PNG_COLOR_MASK_ALPHA;
        if (png_get_valid(png, info, PNG_INFO_tRNS)) {
            png_set_tRNS_to_alpha(png);
            alpha = true;
        }
        if (!(type & PNG_COLOR_MASK_COLOR))
            png_set_gray_to_rgb(png);
        if (!alpha)
            png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }

    void ReadColourTable(png_structp png, png_infop info) {
        png_colorp colours = nullptr;
        int count = 0;
        png_get_PLTE(png, info, &colours, &count);
        layout_.colourTable.clear();
        for (int i = 0; i < count; ++i)
            layout_.colourTable.push_back({colours[i].blue, colours[i].green, colours[i].red, 0});
        layout_.alpha.fill(255);
        png_bytep alpha = nullptr;
        int alphaCount = 0;
        if (png_get_tRNS(png, info, &alpha, &alphaCount, nullptr) & PNG_INFO_tRNS)
            for (int i = 0; i < alphaCount && i < 256; ++i)
                layout_.alpha[i] = alpha[i];
    }

    // An interlaced picture, all at once: only after checking that the file
    // is large enough to hold that many pixels.
    void ReadWhole(int depth, int type) {
        std::uint64_t channels = type == PNG_COLOR_TYPE_PALETTE ? 1
                                 : type == PNG_COLOR_TYPE_GRAY  ? 1
                                 : type == PNG_COLOR_TYPE_GA    ? 2
                                 : type == PNG_COLOR_TYPE_RGB   ? 3
                                                                : 4;
        std::uint64_t packed =
            (std::uint64_t(layout_.width) * channels * depth + 7) / 8 * layout_.height;
        if (packed > file_->Size() * DeflateMaxRatio)
            throw EPictureFault("the file is truncated: it is too short for its " +
                                std::to_string(layout_.width) + " x " +
                                std::to_string(layout_.height) + " pixels");
        whole_.resize(rowBytes_ * layout_.height);
        std::vector<png_bytep> rows(layout_.height);
        for (std::uint32_t y = 0; y < layout_.height; ++y)
            rows[y] = whole_.data() + std::size_t(y) * rowBytes_;
        png_structp png = decoder_->png;
        png_bytepp pointers = rows.data();
        if (!PngGuarded(png, [&] { png_read_image(png, pointers); }))
            decoder_->Fail();
    }

    std::unique_ptr<TFileStream> file_;
    std::unique_ptr<Decoder> decoder_;
    std::size_t rowBytes_ = 0;
    std::vector<std::uint8_t> whole_; // an interlaced picture's rows
    std::uint32_t next_ = 0;
};

} // namespace

std::unique_ptr<PictureReader> OpenPngPicture(std::unique_ptr<TFileStream> file) {
    return std::make_unique<PngPictureReader>(std::move(file));
}
