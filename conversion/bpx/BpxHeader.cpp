#include "BpxHeader.h"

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
