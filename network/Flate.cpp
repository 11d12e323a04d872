#include "network/Flate.h"

#include <cstring>
#include <zlib.h>

int CFlate::Deflate(CBuffer& out, const unsigned char* in, unsigned len) {
    out.ClearBuffer();
    if (len == 0) return kFlateOk;
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    if (deflateInit(&zs, Z_DEFAULT_COMPRESSION) != Z_OK) return kFlateError;
    unsigned char chunk[kDeflateChunk];
    int status = kFlateOk;
    unsigned offset = 0;
    while (offset < len && status == kFlateOk) {
        unsigned slice = len - offset < kDeflateSlice ? len - offset : kDeflateSlice;
        zs.next_in = const_cast<Bytef*>(in + offset);
        zs.avail_in = slice;
        offset += slice;
        do {
            zs.next_out = chunk;
            zs.avail_out = kDeflateChunk;
            int rc = deflate(&zs, Z_SYNC_FLUSH);
            if (rc != Z_OK && rc != Z_BUF_ERROR) {
                status = kFlateError;
                break;
            }
            unsigned produced = kDeflateChunk - zs.avail_out;
            if (produced && out.Write(chunk, produced) != produced) {
                status = kFlateError;
                break;
            }
        } while (zs.avail_out == 0);
    }
    deflateEnd(&zs);
    if (status != kFlateOk) out.ClearBuffer();
    return status;
}

int CFlate::Deflate(CBuffer& out, const CBuffer& in) {
    return Deflate(out, in.GetBuffer(), in.GetBufferLen());
}

int CFlate::Inflate(CBuffer& out, const unsigned char* in, unsigned len, unsigned maxOut) {
    out.ClearBuffer();
    if (len == 0) return kFlateOk;
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    if (inflateInit(&zs) != Z_OK) return kFlateError;
    unsigned char chunk[kInflateChunk];
    int status = kFlateOk;
    bool ended = false;
    unsigned offset = 0;
    while (offset < len && status == kFlateOk && !ended) {
        unsigned slice = len - offset < kInflateSlice ? len - offset : kInflateSlice;
        zs.next_in = const_cast<Bytef*>(in + offset);
        zs.avail_in = slice;
        offset += slice;
        for (;;) {
            zs.next_out = chunk;
            zs.avail_out = kInflateChunk;
            int rc = inflate(&zs, Z_SYNC_FLUSH);
            unsigned produced = kInflateChunk - zs.avail_out;
            if (produced) {
                if (produced > maxOut - out.GetBufferLen()) {
                    status = kFlateTooLarge;
                    break;
                }
                if (out.Write(chunk, produced) != produced) {
                    status = kFlateError;
                    break;
                }
            }
            if (rc == Z_STREAM_END) {
                ended = true;  // bytes after the end of the stream are ignored
                break;
            }
            if (rc == Z_BUF_ERROR) break;  // this slice is used up
            if (rc != Z_OK) {
                status = kFlateError;
                break;
            }
            if (zs.avail_out != 0) break;
        }
    }
    inflateEnd(&zs);
    if (status != kFlateOk) out.ClearBuffer();
    return status;
}

int CFlate::Inflate(CBuffer& out, const CBuffer& in, unsigned maxOut) {
    return Inflate(out, in.GetBuffer(), in.GetBufferLen(), maxOut);
}

namespace {
int toArray(int status, CBuffer& buf, unsigned char** out, unsigned* outLen) {
    *out = nullptr;
    *outLen = 0;
    if (status != kFlateOk) return 0;
    unsigned n = buf.GetBufferLen();
    if (n) {
        *out = new unsigned char[n];
        std::memcpy(*out, buf.GetBuffer(), n);
        *outLen = n;
    }
    return 1;
}
}  // namespace

int QemCompressZip(const unsigned char* in, unsigned len, unsigned char** out, unsigned* outLen) {
    CBuffer buf;
    return toArray(CFlate::Deflate(buf, in, len), buf, out, outLen);
}

int QemDecompressZip(const unsigned char* in, unsigned len, unsigned char** out, unsigned* outLen,
                     unsigned maxOut) {
    CBuffer buf;
    return toArray(CFlate::Inflate(buf, in, len, maxOut), buf, out, outLen);
}

int CCompresser::Compress(const unsigned char* data, unsigned len, CBuffer& out, int flags,
                          unsigned maxOut) const {
    if (!(flags & kMethodZlib)) return 0;
    if (flags & kForward) return CFlate::Deflate(out, data, len) == kFlateOk ? 1 : 0;
    if (flags & kReverse) return CFlate::Inflate(out, data, len, maxOut) == kFlateOk ? 1 : 0;
    return 0;
}
