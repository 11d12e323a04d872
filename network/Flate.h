// zlib compression of whole buffers, as carried in message bodies: a zlib
// header followed by sync-flushed deflate blocks, the stream never finished.
#pragma once

#include "network/Buffer.h"

struct z_stream_s;

// Status codes of the compression helpers.
enum FlateStatus {
    kFlateOk = 0,
    kFlateError = 1,     // zlib could not set up or the data is not a valid stream
    kFlateTooLarge = 2,  // the inflated data would exceed the caller's limit
};

// One deflate and one inflate stream, made on first use and reset for every
// body, so a codec does not set up and tear down zlib per message. A reset
// stream writes the same bytes as a fresh one.
class CFlate {
public:
    // Input slice sizes of the two directions and their output granules.
    static constexpr unsigned kDeflateSlice = 32768;
    static constexpr unsigned kDeflateChunk = 4096;
    static constexpr unsigned kInflateSlice = 4096;
    static constexpr unsigned kInflateChunk = 32768;

    CFlate() = default;
    ~CFlate();
    CFlate(const CFlate&) = delete;
    CFlate& operator=(const CFlate&) = delete;

    // out := the deflated bytes (default level, each slice sync-flushed, no
    // final block). Empty input gives empty output.
    int deflateBody(CBuffer& out, const unsigned char* in, unsigned len);
    // out := the inflated bytes. Fails on damaged data, and with
    // kFlateTooLarge as soon as the output would pass maxOut bytes.
    int inflateBody(CBuffer& out, const unsigned char* in, unsigned len, unsigned maxOut);

    // The same with streams of their own.
    static int Deflate(CBuffer& out, const unsigned char* in, unsigned len);
    static int Deflate(CBuffer& out, const CBuffer& in);
    static int Inflate(CBuffer& out, const unsigned char* in, unsigned len, unsigned maxOut);
    static int Inflate(CBuffer& out, const CBuffer& in, unsigned maxOut);

private:
    z_stream_s* deflater_ = nullptr;
    z_stream_s* inflater_ = nullptr;
};

// Array forms: *out becomes a new[] array of exactly *outLen bytes (null when
// the output is empty); the caller frees it with delete[]. Return 1 on
// success, 0 on failure (with *out null and *outLen 0).
int QemCompressZip(const unsigned char* in, unsigned len, unsigned char** out, unsigned* outLen);
int QemDecompressZip(const unsigned char* in, unsigned len, unsigned char** out, unsigned* outLen, unsigned maxOut);

// Method-flag front end over one pair of streams: flags must hold
// kMethodZlib; bit kForward compresses, bit kReverse decompresses.
class CCompresser {
public:
    static constexpr int kMethodZlib = 0x400;
    static constexpr int kForward = 1;
    static constexpr int kReverse = 2;

    virtual ~CCompresser() = default;
    // Returns 1 on success, 0 without the method bit, without a direction
    // or when zlib fails. maxOut limits decompression.
    int Compress(const unsigned char* data, unsigned len, CBuffer& out, int flags, unsigned maxOut = 0xFFFFFFFFu);
    // The FlateStatus of the last zlib run.
    int lastStatus() const { return status_; }

private:
    CFlate flate_;
    int status_ = kFlateOk;
};
