// The standard reflected CRC-32 (polynomial 0x04C11DB7, as in zlib and
// IEEE 802.3), computed with zlib.
#pragma once

#include <cstddef>
#include <cstdint>

class CCRC_32 {
public:
    CCRC_32() = default;

    // The low `bits` bits of value in reverse order.
    static uint32_t Reflect(uint32_t value, int bits);
    // Raw table update without the initial and final complement:
    // for each byte, crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8).
    static uint32_t Calculate(const void* data, std::size_t len, uint32_t crc);
    // The CRC-32 of the bytes; 0 for no data.
    static uint32_t CalcCRC(const void* data, std::size_t len);
    // The 256-entry table of the algorithm.
    static const uint32_t* Table();
};
