/*
 * Recognises a picture by its first bytes, not by its file name, and hands the open file on to the
 * PNG or BMP reader. Any other content ends in an EPictureFault that says why. CheckBpxSize
 * refuses sizes beyond what a BPX image can hold.
 */
#include "PictureReader.h"

#include "BpxHeader.h"
#include "FileStream.h"
#include "PngSignature.h"

void CheckBpxSize(std::uint64_t width, std::uint64_t height) {
    constexpr std::uint32_t most = BpxHeader::MaxSide;
    if (width > most || height > most)
        throw EPictureFault(std::to_string(width) + " x " + std::to_string(height) +
                            " is larger than a BPX image can be (" + std::to_string(most) + " x " +
                            std::to_string(most) + ")");
}

std::unique_ptr<PictureReader> OpenPicture(const std::string& fileName) {
    auto file = std::make_unique<TFileStream>(fileName, TFileStream::Mode::OpenRead);
    std::uint8_t start[8] = {};
    std::size_t held = file->Read(start, sizeof start);
    // The chosen reader gets the file at its very start, signature included.
    file->SetPosition(0);
    if (StartsWithPngSignature(start, held))
        return OpenPngPicture(std::move(file));
    // A short file leaves the rest of start zero; held limits the test to bytes really read.
    if (held >= 2 && start[0] == 'B' && start[1] == 'M')
        return OpenBmpPicture(std::move(file));
    if (held >= 3 && start[0] == 0xFF && start[1] == 0xD8 && start[2] == 0xFF)
        throw EPictureFault("a JPEG picture, not a BMP or PNG picture");
    throw EPictureFault(held == 0 ? "the file is empty" : "not a BMP or PNG picture");
}
