/*
 * Deflates and inflates whole buffers through zlib in fixed input slices, gathering the output in
 * a CBuffer. The two body methods do the work on streams that the object keeps: the first call
 * sets a stream up, later calls reset it, and the destructor ends it. The static forms run one
 * body on a temporary object, and the array functions copy such a result into a new[] array.
 * CCompresser picks the direction from flag bits and remembers the status for its caller.
 */
#include "network/Flate.h"

#include <zlib.h>
#include <cstring>

CFlate::~CFlate() {
    if (deflater_) {
        // deflateEnd frees only what zlib allocated behind the stream; the z_stream itself came
        // from new and needs its own delete.
        deflateEnd(deflater_);
        delete deflater_;
    }
    if (inflater_) {
        inflateEnd(inflater_);
        delete inflater_;
    }
}

int CFlate::deflateBody(CBuffer& out, const unsigned char* in, unsigned len) {
    // out is emptied before in is read, so the input must not lie inside out.
    out.Truncate(0);
    if (len == 0) return kFlateOk;
    if (!deflater_) {
        auto* zs = new z_stream;
        // Null allocator fields tell zlib to use its default allocation functions.
        std::memset(zs, 0, sizeof *zs);
        if (deflateInit(zs, Z_DEFAULT_COMPRESSION) != Z_OK) {
            delete zs;
            return kFlateError;
        }
        // Stored only after a successful set-up, so the destructor never ends a stream that was
        // not initialised.
        deflater_ = zs;
    } else if (deflateReset(deflater_) != Z_OK) {
        return kFlateError;
    }
    z_stream& zs = *deflater_;
    unsigned offset = 0;
    while (offset < len) {
        // 70000 bytes go in as slices of 32768, 32768 and 4464.
        unsigned slice = len - offset < kDeflateSlice ? len - offset : kDeflateSlice;
        zs.next_in = const_cast<Bytef*>(in + offset);
        zs.avail_in = slice;
        offset += slice;
        // Room for the whole flushed slice at once: a flush that runs out of
        // room exactly at its end would, when called again, write a second,
        // empty flush marker.
        unsigned room = static_cast<unsigned>(deflateBound(&zs, slice)) + 16;
        for (;;) {
            const unsigned before = out.GetBufferLen();
            unsigned char* tail = out.Extend(room);
            if (!tail) return out.Truncate(0), kFlateError;
            zs.next_out = tail;
            zs.avail_out = room;
            int rc = deflate(&zs, Z_SYNC_FLUSH);
            // Extend added the full room to the length; this gives back the unused part. With
            // before 100, room 50 and 20 bytes left over, the length becomes 130.
            out.Truncate(before + room - zs.avail_out);
            if (rc != Z_OK && rc != Z_BUF_ERROR) return out.Truncate(0), kFlateError;
            // Space left over means the flush is complete; a full buffer may hide pending output,
            // so the loop goes round again.
            if (zs.avail_out != 0) break;
            room = kDeflateChunk;
        }
    }
    return kFlateOk;
}

int CFlate::inflateBody(CBuffer& out, const unsigned char* in, unsigned len, unsigned maxOut) {
    out.Truncate(0);
    if (len == 0) return kFlateOk;
    if (!inflater_) {
        auto* zs = new z_stream;
        std::memset(zs, 0, sizeof *zs);
        if (inflateInit(zs) != Z_OK) {
            delete zs;
            return kFlateError;
        }
        inflater_ = zs;
    } else if (inflateReset(inflater_) != Z_OK) {
        return kFlateError;
    }
    z_stream& zs = *inflater_;
    unsigned offset = 0;
    while (offset < len) {
        unsigned slice = len - offset < kInflateSlice ? len - offset : kInflateSlice;
        zs.next_in = const_cast<Bytef*>(in + offset);
        zs.avail_in = slice;
        offset += slice;
        for (;;) {
            const unsigned before = out.GetBufferLen();
            // The room the buffer already has (a caller that knows the size
            // reserves it), else a chunk; one byte past the limit shows an
            // oversized stream.
            unsigned room = out.GetMemSize() > before ? out.GetMemSize() - before : kInflateChunk;
            // Since before never exceeds maxOut here, the subtraction cannot wrap. With maxOut 100
            // and an empty buffer the room is 101, and filling it proves the limit was passed.
            if (maxOut - before < room) room = maxOut - before + 1;
            unsigned char* tail = out.Extend(room);
            if (!tail) return out.Truncate(0), kFlateError;
            zs.next_out = tail;
            zs.avail_out = room;
            int rc = inflate(&zs, Z_SYNC_FLUSH);
            out.Truncate(before + room - zs.avail_out);
            // Tested ahead of the end of the stream, so a stream that finishes one byte past the
            // limit is still refused.
            if (out.GetBufferLen() > maxOut) return out.Truncate(0), kFlateTooLarge;
            if (rc == Z_STREAM_END) return kFlateOk;  // bytes after the end of the stream are ignored
            if (rc == Z_BUF_ERROR) break;             // this slice is used up
            // Z_NEED_DICT also ends here, as no preset dictionary is supplied.
            if (rc != Z_OK) return out.Truncate(0), kFlateError;
            if (zs.avail_out != 0) break;
        }
    }
    // Input that runs out without an end mark counts as success, because deflateBody never writes
    // one; unpackage compares the result with the announced length when there is one.
    return kFlateOk;
}

int CFlate::Deflate(CBuffer& out, const unsigned char* in, unsigned len) {
    CFlate f;
    return f.deflateBody(out, in, len);
}

int CFlate::Deflate(CBuffer& out, const CBuffer& in) { return Deflate(out, in.GetBuffer(), in.GetBufferLen()); }

int CFlate::Inflate(CBuffer& out, const unsigned char* in, unsigned len, unsigned maxOut) {
    CFlate f;
    return f.inflateBody(out, in, len, maxOut);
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
    // buf is passed by reference, so it already holds the output when toArray's body runs.
    return toArray(CFlate::Deflate(buf, in, len), buf, out, outLen);
}

int QemDecompressZip(const unsigned char* in, unsigned len, unsigned char** out, unsigned* outLen, unsigned maxOut) {
    CBuffer buf;
    return toArray(CFlate::Inflate(buf, in, len, maxOut), buf, out, outLen);
}

int CCompresser::Compress(const unsigned char* data, unsigned len, CBuffer& out, int flags, unsigned maxOut) {
    // The early returns leave status_ at the value of the previous run, so lastStatus() describes
    // this call only if a direction was run.
    if (!(flags & kMethodZlib)) return 0;
    // Compression wins when both direction bits are set. Flags 0x401 deflate and 0x402 inflate.
    if (flags & kForward) status_ = flate_.deflateBody(out, data, len);
    else if (flags & kReverse) status_ = flate_.inflateBody(out, data, len, maxOut);
    else return 0;
    return status_ == kFlateOk ? 1 : 0;
}
