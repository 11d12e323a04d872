// Growable byte buffer read from the front, with big-endian writers.
// Growing rounds the capacity up to a multiple of 1024 (Reserve sets an
// exact one for a buffer whose final size is known); the capacity never
// shrinks, and the data always starts at the start of the allocation.
#pragma once

#include <cstddef>
#include <cstdint>

// Big-endian 32-bit values in a byte array.
inline uint32_t readBe32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           p[3];
}
inline void writeBe32(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

class CBuffer {
public:
    CBuffer() = default;
    CBuffer(const CBuffer&) = delete;
    CBuffer& operator=(const CBuffer&) = delete;
    virtual ~CBuffer();

    // Pointer to the data at pos (the start when pos is 0); null when empty.
    unsigned char* GetBuffer(unsigned pos = 0) const;
    unsigned GetBufferLen() const;
    unsigned GetMemSize() const { return capacity_; }

    // Grows the capacity to hold n bytes (rounded up to 1024); returns the
    // new capacity, or 0 when nothing changed.
    unsigned ReAllocateBuffer(unsigned n);
    // Grows like ReAllocateBuffer when n exceeds both the length and the
    // capacity; never shrinks. Returns the new capacity or 0.
    unsigned DeAllocateBuffer(unsigned n);

    // Appends len bytes; returns len (0 when the allocation fails).
    unsigned Write(const void* src, unsigned len);
    unsigned WriteInt8(unsigned char ch);
    unsigned WriteBeInt16(uint16_t v);
    unsigned WriteBeInt32(uint32_t v);
    // Overwrite bytes already inside the data; return the count written
    // (1 or 4), 0 when the bytes lie outside the data.
    unsigned WriteInt8(unsigned char ch, unsigned pos);
    unsigned WriteBeInt32(uint32_t v, unsigned pos);

    // Makes room for exactly n bytes in all when the capacity is smaller;
    // false when the allocation fails.
    bool Reserve(unsigned n);
    // Appends n bytes for the caller to fill (they are not cleared) and
    // returns a pointer to them; null (and nothing appended) when the
    // allocation fails.
    unsigned char* Extend(unsigned n);
    // Keeps only the first n bytes.
    void Truncate(unsigned n);
    // Exchanges the contents (and capacities) of two buffers.
    void Swap(CBuffer& other);

    // Puts len bytes in front of the data.
    unsigned Insert(const void* src, unsigned len);
    // Removes n bytes from the front (everything when n exceeds the length;
    // nothing when n exceeds the capacity). Returns the count removed.
    unsigned Delete(unsigned n);
    // Copies up to n bytes to dst and removes them, with the limits of
    // Delete. Returns the count copied.
    unsigned Read(void* dst, unsigned n);

    // Empties the buffer; the capacity stays and is at least 1024.
    void ClearBuffer();
    // Replaces the content with a copy of other's data.
    void Copy(const CBuffer& other);
    // Position just after the first match of the NUL-terminated pattern at
    // or after start; 0 when absent, -1 when start lies beyond the data.
    int Scan(const char* pattern, unsigned start) const;

private:
    static unsigned roundUp(unsigned n);
    bool grow(unsigned needed);
    bool resize(unsigned cap);

    unsigned char* data_ = nullptr;
    unsigned char* end_ = nullptr;
    unsigned capacity_ = 0;
};
