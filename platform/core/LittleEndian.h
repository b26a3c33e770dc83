#pragma once
// Little-endian integers in byte arrays, the order of every field in the BMP,
// BPX and RIFF files we read and write. Byte by byte, so neither the
// machine's byte order nor the bytes' alignment matters; compilers turn each
// into a single load or store.

#include <cstdint>

constexpr std::uint16_t ReadU16LE(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

constexpr std::uint32_t ReadU32LE(const std::uint8_t* bytes) {
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
           std::uint32_t(bytes[3]) << 24;
}

// Two's complement, as BMP stores its signed sizes.
constexpr std::int32_t ReadI32LE(const std::uint8_t* bytes) {
    return static_cast<std::int32_t>(ReadU32LE(bytes));
}

constexpr void WriteU16LE(std::uint8_t* bytes, std::uint16_t value) {
    bytes[0] = static_cast<std::uint8_t>(value);
    bytes[1] = static_cast<std::uint8_t>(value >> 8);
}

constexpr void WriteU32LE(std::uint8_t* bytes, std::uint32_t value) {
    WriteU16LE(bytes, static_cast<std::uint16_t>(value));
    WriteU16LE(bytes + 2, static_cast<std::uint16_t>(value >> 16));
}

constexpr void WriteI32LE(std::uint8_t* bytes, std::int32_t value) {
    WriteU32LE(bytes, static_cast<std::uint32_t>(value));
}
