// zlib compression of whole buffers, as carried in message bodies: a zlib
// header followed by sync-flushed deflate blocks, the stream never finished.
#pragma once

#include "network/Buffer.h"

// Status codes of the compression helpers.
enum FlateStatus {
    kFlateOk = 0,
    kFlateError = 1,     // zlib could not set up or the data is not a valid stream
    kFlateTooLarge = 2,  // the inflated data would exceed the caller's limit
};

class CFlate {
public:
    // Input slice and output chunk sizes of the two directions.
    static constexpr unsigned kDeflateSlice = 32768;
    static constexpr unsigned kDeflateChunk = 4096;
    static constexpr unsigned kInflateSlice = 4096;
    static constexpr unsigned kInflateChunk = 32768;

    // out := the deflated bytes (default level, each slice sync-flushed, no
    // final block). Empty input gives empty output.
    static int Deflate(CBuffer& out, const unsigned char* in, unsigned len);
    static int Deflate(CBuffer& out, const CBuffer& in);
    // out := the inflated bytes. Fails on damaged data, and with
    // kFlateTooLarge as soon as the output would pass maxOut bytes.
    static int Inflate(CBuffer& out, const unsigned char* in, unsigned len, unsigned maxOut);
    static int Inflate(CBuffer& out, const CBuffer& in, unsigned maxOut);
};

// Array forms: *out becomes a new[] array of exactly *outLen bytes (null when
// the output is empty); the caller frees it with delete[]. Return 1 on
// success, 0 on failure (with *out null and *outLen 0).
int QemCompressZip(const unsigned char* in, unsigned len, unsigned char** out, unsigned* outLen);
int QemDecompressZip(const unsigned char* in, unsigned len, unsigned char** out, unsigned* outLen,
                     unsigned maxOut);

// Method-flag front end: flags must hold kMethodZlib; bit kForward
// compresses, bit kReverse decompresses.
class CCompresser {
public:
    static constexpr int kMethodZlib = 0x400;
    static constexpr int kForward = 1;
    static constexpr int kReverse = 2;

    virtual ~CCompresser() = default;
    // Returns 1 on success, 0 without the method bit, without a direction
    // or when zlib fails. maxOut limits decompression.
    int Compress(const unsigned char* data, unsigned len, CBuffer& out, int flags,
                 unsigned maxOut = 0xFFFFFFFFu) const;
};
