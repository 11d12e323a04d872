/*
 * Wraps zlib's CRC-32 in two forms, a raw update that callers can chain and a complete checksum,
 * and exposes zlib's own table.
 */
#include "network/CRC32.h"

#include <zlib.h>

// Bit i moves to bit bits - 1 - i, so value 3 with 4 bits gives 12. The shift requires bits to be
// at most 32.
uint32_t CCRC_32::Reflect(uint32_t value, int bits) {
    uint32_t out = 0;
    for (int i = 0; i < bits; ++i) {
        if (value & 1u) out |= 1u << (bits - 1 - i);
        value >>= 1;
    }
    return out;
}

uint32_t CCRC_32::Calculate(const void* data, std::size_t len, uint32_t crc) {
    // zlib complements the value on the way in and out; undo both.
    return ~static_cast<uint32_t>(
        crc32_z(~crc & 0xFFFFFFFFul, static_cast<const Bytef*>(data), static_cast<z_size_t>(len)));
}

uint32_t CCRC_32::CalcCRC(const void* data, std::size_t len) {
    if (!data || len == 0) return 0;
    return static_cast<uint32_t>(crc32_z(0, static_cast<const Bytef*>(data), static_cast<z_size_t>(len)));
}

const uint32_t* CCRC_32::Table() {
    static_assert(sizeof(z_crc_t) == sizeof(uint32_t), "zlib's CRC table entries are 32-bit");
    return reinterpret_cast<const uint32_t*>(get_crc_table());
}
