#include "BpxHeader.h"

#include "Stream.h"

#include <algorithm>

BpxHeader BpxHeader::FromBytes(const std::uint8_t (&bytes)[Size]) {
    BpxHeader header;
    header.width = static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
    header.height = static_cast<std::uint16_t>(bytes[2] | (bytes[3] << 8));
    return header;
}

void BpxHeader::ToBytes(std::uint8_t (&bytes)[Size]) const {
    bytes[0] = static_cast<std::uint8_t>(width);
    bytes[1] = static_cast<std::uint8_t>(width >> 8);
    bytes[2] = static_cast<std::uint8_t>(height);
    bytes[3] = static_cast<std::uint8_t>(height >> 8);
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
    if (check.header.FileSize() != fileSize)
        check.fault = BpxFault::SizeDoesNotMatch;
    return check;
}

BpxHeaderCheck ReadBpxHeader(TStream& file) {
    const std::uint64_t fileSize = file.Size();
    std::uint8_t bytes[BpxHeader::Size];
    std::size_t held = 0;
    if (fileSize >= BpxHeader::Size) {
        file.SetPosition(0);
        held = file.Read(bytes, sizeof bytes);
    }
    return CheckBpxHeader(std::span(bytes, held), fileSize);
}
