/*
 * Turns the palette and the picture's rows into the arrays libpng takes, opens the file and passes
 * them to writePng. That function answers only true or false; WriteIndexedPng then closes the
 * file, deletes a failed one and throws. The row vector and the file handle live in the caller,
 * out of reach of libpng's longjmp.
 */
#include "IndexedPng.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <png.h>
#include <vector>

namespace {

using FileHandle = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// libpng reports its errors by longjmp: this function keeps nothing with a
// destructor in scope after setjmp, so the jump skips no clean-up. False on
// any error of libpng or of the file.
bool writePng(std::FILE* out, const SampledPicture& picture, const png_color* colours,
              png_bytep* rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // setjmp returns 0 when first called; an error in any later png_ call lands here again with a
    // nonzero value and takes the clean-up branch.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, picture.width, picture.height, 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, colours, 256);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

void WriteIndexedPng(const std::string& fileName, const SampledPicture& picture,
                     const TPalette& palette) {
    png_color colours[256];
    for (std::size_t i = 0; i < palette.size(); ++i)
        colours[i] = {palette[i].Red, palette[i].Green, palette[i].Blue};
    std::vector<png_bytep> rows(picture.height);
    // The rows point into picture.indices without a copy. The cast only satisfies libpng's type:
    // writing an image does not change its rows.
    for (std::uint32_t y = 0; y < picture.height; ++y)
        rows[y] = const_cast<png_bytep>(picture.indices.data() + std::size_t(y) * picture.width);

    FileHandle out(std::fopen(fileName.c_str(), "wb"), std::fclose);
    if (!out)
        throw PngWriteError(fileName + ": cannot be created (" + std::strerror(errno) + ")");
    bool written = writePng(out.get(), picture, colours, rows.data());
    // fclose flushes the last buffered bytes, so its result counts too. It stands first to run
    // even after a failed write, and release() prevents a second close.
    written = std::fclose(out.release()) == 0 && written;
    if (!written) {
        std::remove(fileName.c_str());
        throw PngWriteError(fileName + ": cannot be written");
    }
}
