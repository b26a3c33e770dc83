#include "BpxHeader.h"

#include "LittleEndian.h"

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
