/*
 * Keeps bytes in one realloc'd block described by its start, the end of the data and the capacity.
 * Appending and inserting go through grow, which may move the block, so pointers from GetBuffer or
 * Extend hold only until the next growth. Reading copies from the front and then shifts the rest
 * down, so its cost rises with what remains.
 */
#include "network/Buffer.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace {
constexpr unsigned kGranule = 1024;
}

CBuffer::~CBuffer() { std::free(data_); }

// For example, 1 gives 1024, 1024 stays 1024, and 1025 gives 2048.
unsigned CBuffer::roundUp(unsigned n) {
    // Saturates instead of wrapping for sizes near the 32-bit limit.
    if (n > 0xFFFFFFFFu - (kGranule - 1)) return 0xFFFFFFFFu / kGranule * kGranule;
    return (n + kGranule - 1) / kGranule * kGranule;
}

unsigned char* CBuffer::GetBuffer(unsigned pos) const {
    if (!data_) return nullptr;
    return data_ + pos;
}

unsigned CBuffer::GetBufferLen() const { return data_ ? static_cast<unsigned>(end_ - data_) : 0; }

bool CBuffer::grow(unsigned needed) {
    if (needed <= capacity_) return true;
    unsigned cap = roundUp(needed);
    // True only when roundUp saturated at 0xFFFFFC00, which is less than the size asked for.
    if (cap < needed) return false;
    return resize(cap);
}

bool CBuffer::Reserve(unsigned n) { return n <= capacity_ || resize(n); }

bool CBuffer::resize(unsigned cap) {
    // The length must be taken before realloc, since end_ points into the old block. If realloc
    // fails, that block and all three fields stay as they were.
    unsigned len = GetBufferLen();
    auto* p = static_cast<unsigned char*>(std::realloc(data_, cap));
    if (!p) return false;
    data_ = p;
    end_ = p + len;
    capacity_ = cap;
    return true;
}

unsigned CBuffer::ReAllocateBuffer(unsigned n) {
    if (capacity_ >= n) return 0;
    return grow(n) ? capacity_ : 0;
}

unsigned CBuffer::DeAllocateBuffer(unsigned n) {
    if (n <= GetBufferLen() || roundUp(n) <= capacity_) return 0;
    return grow(n) ? capacity_ : 0;
}

unsigned CBuffer::Write(const void* src, unsigned len) {
    if (len == 0) return 0;
    unsigned cur = GetBufferLen();
    // Compares by subtraction because cur + len could wrap to a small number and pass grow.
    if (len > 0xFFFFFFFFu - cur || !grow(cur + len)) return 0;
    std::memcpy(end_, src, len);
    end_ += len;
    return len;
}

unsigned char* CBuffer::Extend(unsigned n) {
    unsigned cur = GetBufferLen();
    if (n > 0xFFFFFFFFu - cur || !grow(cur + n)) return nullptr;
    // Reached when n is 0 and nothing has been allocated yet.
    if (!data_) return nullptr;
    unsigned char* p = end_;
    end_ += n;
    return p;
}

void CBuffer::Truncate(unsigned n) {
    if (n < GetBufferLen()) end_ = data_ + n;
}

void CBuffer::Swap(CBuffer& other) {
    std::swap(data_, other.data_);
    std::swap(end_, other.end_);
    std::swap(capacity_, other.capacity_);
}

unsigned CBuffer::WriteInt8(unsigned char ch) { return Write(&ch, 1); }

unsigned CBuffer::WriteBeInt16(uint16_t v) {
    unsigned char b[2] = {static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
    return Write(b, 2);
}

unsigned CBuffer::WriteBeInt32(uint32_t v) {
    unsigned char b[4];
    writeBe32(b, v);
    return Write(b, 4);
}

unsigned CBuffer::WriteInt8(unsigned char ch, unsigned pos) {
    if (pos >= GetBufferLen()) return 0;
    data_[pos] = ch;
    return 1;
}

unsigned CBuffer::WriteBeInt32(uint32_t v, unsigned pos) {
    unsigned len = GetBufferLen();
    // The length test comes first, as len - 4 would wrap for shorter data.
    if (len < 4 || pos > len - 4) return 0;
    writeBe32(data_ + pos, v);
    return 4;
}

unsigned CBuffer::Insert(const void* src, unsigned len) {
    if (len == 0) return 0;
    unsigned cur = GetBufferLen();
    if (len > 0xFFFFFFFFu - cur || !grow(cur + len)) return 0;
    // The ranges overlap when len is less than cur, so this needs memmove.
    std::memmove(data_ + len, data_, cur);
    std::memcpy(data_, src, len);
    end_ += len;
    return len;
}

unsigned CBuffer::Delete(unsigned n) {
    // With 10 bytes in a capacity of 1024, asking for 500 removes 10, while asking for 2000
    // removes none.
    if (n > capacity_) return 0;
    unsigned len = GetBufferLen();
    if (n > len) n = len;
    if (n == 0) return 0;
    std::memmove(data_, data_ + n, len - n);
    end_ -= n;
    return n;
}

unsigned CBuffer::Read(void* dst, unsigned n) {
    if (n > capacity_) return 0;
    unsigned len = GetBufferLen();
    if (n > len) n = len;
    if (n == 0) return 0;
    std::memcpy(dst, data_, n);
    return Delete(n);
}

void CBuffer::ClearBuffer() {
    if (capacity_ < kGranule) grow(kGranule);
    end_ = data_;
}

void CBuffer::Copy(const CBuffer& other) {
    // Copying onto itself would otherwise lose the data, because the next line empties this
    // buffer.
    if (&other == this) return;
    end_ = data_;
    unsigned len = other.GetBufferLen();
    if (len) Write(other.data_, len);
}

int CBuffer::Scan(const char* pattern, unsigned start) const {
    unsigned len = GetBufferLen();
    if (start > len) return -1;
    std::size_t plen = pattern ? std::strlen(pattern) : 0;
    if (plen == 0 || plen > len - start) return 0;
    for (unsigned i = start; i + plen <= len; ++i)
        if (std::memcmp(data_ + i, pattern, plen) == 0) return static_cast<int>(i + plen);
    return 0;
}
