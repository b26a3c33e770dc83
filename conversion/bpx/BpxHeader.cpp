/*
 * Decodes and encodes the header's two sizes, and accepts a file only when its real size matches
 * them; ReadBpxHeader fetches the bytes and leaves the verdict to CheckBpxHeader.
 */
#include "BpxHeader.h"

#include "LittleEndian.h"
#include "Stream.h"

#include <algorithm>

BpxHeader BpxHeader::FromBytes(const std::uint8_t (&bytes)[Size]) {
    BpxHeader header;
    header.width = ReadU16LE(bytes);
    header.height = ReadU16LE(bytes + 2);
    return header;
}

void BpxHeader::ToBytes(std::uint8_t (&bytes)[Size]) const {
    WriteU16LE(bytes, width);
    WriteU16LE(bytes + 2, height);
}

BpxHeaderCheck CheckBpxHeader(std::span<const std::uint8_t> start, std::uint64_t fileSize) {
    BpxHeaderCheck check;
    if (start.size() < BpxHeader::Size || fileSize < BpxHeader::Size) {
        check.fault = BpxFault::ShorterThanHeader;
        return check;
    }
    std::uint8_t bytes[BpxHeader::Size];
    std::copy_n(start.begin(), BpxHeader::Size, bytes);
    check.header = BpxHeader::FromBytes(bytes);
    // Must match exactly, so trailing bytes are refused too: 3 × 2 pixels need 10 bytes. The
    // header stays filled in on a mismatch.
    if (check.header.FileSize() != fileSize)
        check.fault = BpxFault::SizeDoesNotMatch;
    return check;
}

BpxHeaderCheck ReadBpxHeader(TStream& file) {
    const std::uint64_t fileSize = file.Size();
    std::uint8_t bytes[BpxHeader::Size];
    std::size_t held = 0;
    // A shorter file is not read: held stays 0 and the check reports ShorterThanHeader.
    if (fileSize >= BpxHeader::Size) {
        file.SetPosition(0);
        held = file.Read(bytes, sizeof bytes);
    }
    return CheckBpxHeader(std::span(bytes, held), fileSize);
}
