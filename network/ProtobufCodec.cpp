#include "network/ProtobufCodec.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/Log.h"
#include "network/CRC32.h"
#include "network/request.pb.h"

namespace qv {
namespace mobile_proxy {

namespace {

constexpr unsigned kKeyBits = 128;
constexpr unsigned kBlock = 16;

}  // namespace

const char* frameDropName(FrameDrop reason) {
    switch (reason) {
    case FrameDrop::kBadLength: return "bad length";
    case FrameDrop::kBadCrc: return "bad CRC";
    case FrameDrop::kBadEnvelope: return "unparsable envelope";
    case FrameDrop::kInflate: return "inflate";
    case FrameDrop::kSizeCap: return "size cap";
    case FrameDrop::kFieldMismatch: return "field mismatch";
    }
    return "?";
}

protobuf_codec::protobuf_codec(protobuf_codec_delegate* delegate) : delegate_(delegate) {
    std::vector<unsigned char> table;
    if (zq::keys::getKey(zq::keys::kFrameKeyTable, table) == zq::keys::kOk && table.size() == sizeof key_)
        std::memcpy(key_, table.data(), sizeof key_);
}

bool protobuf_codec::verifydata(const unsigned char* frame, unsigned len, uint32_t crc) {
    return CCRC_32::CalcCRC(frame, len) == crc;
}

void protobuf_codec::dropped(FrameDrop reason) {
    ++drops_[static_cast<int>(reason)];
    eng::logDebug("network: frame dropped (%s)", frameDropName(reason));
}

int protobuf_codec::package(Request& request, const char* data, int len) {
    if (!data) return 1;
    if (len < 0) return 0;
    const auto n = static_cast<unsigned>(len);
    // Deflated straight from the caller's bytes, then encrypted straight into
    // the envelope.
    if (!compresser_.Compress(reinterpret_cast<const unsigned char*>(data), n, packed_, compressMethod_ | kSending))
        return 0;
    request.set_compress(compressMethod_);
    request.set_compress_origin_len(len);
    const unsigned packedLen = packed_.GetBufferLen();
    const int flags = encryptMethod_ | kSending;
    unsigned outLen = 0;
    if (!encrypter_.Encrypt(key_, kKeyBits, packed_.GetBuffer(), packedLen, nullptr, &outLen, flags)) return 0;
    std::string* raw = request.mutable_raw_data();
    raw->resize(outLen);
    auto* out = reinterpret_cast<unsigned char*>(&(*raw)[0]);
    // The cipher text covers the length rounded up to whole blocks; what the
    // reported size adds beyond it (a whole block when the compressed body
    // is already a multiple of 16) travels as zeros.
    const unsigned written = (packedLen + kBlock - 1) / kBlock * kBlock;
    std::memset(out + written, 0, outLen - written);
    if (!encrypter_.Encrypt(key_, kKeyBits, packed_.GetBuffer(), packedLen, out, &outLen, flags)) return 0;
    request.set_encrypt(encryptMethod_);
    request.set_encrypt_origin_len(static_cast<int32_t>(packedLen));
    return 1;
}

bool protobuf_codec::unpackage(CBuffer** body, const Request& request, FrameDrop* reason) {
    *body = nullptr;
    if (!request.has_raw_data()) return true;
    const std::string& raw = request.raw_data();
    auto fail = [&](FrameDrop r) {
        *reason = r;
        return false;
    };
    if (raw.size() > kMaxFrameLength) return fail(FrameDrop::kSizeCap);
    const auto* in = reinterpret_cast<const unsigned char*>(raw.data());
    auto inLen = static_cast<unsigned>(raw.size());

    if (request.has_encrypt()) {
        // The cipher text is whole blocks: the plain length plus 1 to 16
        // bytes of padding (a peer that pads nothing is accepted too).
        int64_t plain = request.has_encrypt_origin_len() ? request.encrypt_origin_len() : 0;
        if (inLen % kBlock != 0 || plain < 0 || plain > inLen || inLen - plain > kBlock)
            return fail(FrameDrop::kFieldMismatch);
        const int flags = request.encrypt() | kReceiving;
        unsigned outLen = 0;
        if (!encrypter_.Encrypt(key_, kKeyBits, in, inLen, nullptr, &outLen, flags))
            return fail(FrameDrop::kFieldMismatch);
        plain_.Truncate(0);
        unsigned char* p = plain_.Extend(outLen);
        if (!p) return fail(FrameDrop::kSizeCap);
        if (!encrypter_.Encrypt(key_, kKeyBits, in, inLen, p, &outLen, flags)) return fail(FrameDrop::kInflate);
        in = p;
        inLen = static_cast<unsigned>(plain);
    }

    auto* out = new CBuffer();
    if (request.has_compress()) {
        int64_t expected = request.has_compress_origin_len() ? request.compress_origin_len() : -1;
        if (request.has_compress_origin_len() && (expected < 0 || expected > kMaxBodyLength)) {
            delete out;
            return fail(expected < 0 ? FrameDrop::kFieldMismatch : FrameDrop::kSizeCap);
        }
        // Room for the announced length (and the byte that would show it
        // too short), within one inflate chunk; larger bodies grow as needed.
        if (expected >= 0)
            out->Reserve(static_cast<unsigned>(std::min<int64_t>(expected + 1, CFlate::kInflateChunk + 1)));
        if (!(request.compress() & CCompresser::kMethodZlib)) {
            delete out;
            return fail(FrameDrop::kFieldMismatch);
        }
        int rc = compresser_.Compress(in, inLen, *out, request.compress() | kReceiving, kMaxBodyLength);
        if (!rc) {
            // Tell a body past the limit from a damaged one.
            const bool tooLarge = compresser_.lastStatus() == kFlateTooLarge;
            delete out;
            return fail(tooLarge ? FrameDrop::kSizeCap : FrameDrop::kInflate);
        }
        if (expected >= 0 && out->GetBufferLen() != static_cast<uint64_t>(expected)) {
            delete out;
            return fail(FrameDrop::kFieldMismatch);
        }
    } else if (inLen > 0) {
        if (!out->Reserve(inLen) || out->Write(in, inLen) != inLen) {
            delete out;
            return fail(FrameDrop::kSizeCap);
        }
    }
    *body = out;
    return true;
}

int protobuf_codec::encode(int sysType, int request, const char* data, int len, int msgType, int sessionId,
                           bool echoWait) {
    Request env;
    if (!package(env, data, len)) return 0;
    env.set_sys_type(sysType);
    env.set_request(request);
    env.set_msg_type(msgType);
    env.set_session_id(sessionId);
    env.set_echo_wait(echoWait);
    std::size_t size = env.ByteSizeLong();
    if (size > 0xFFFFFFFFu - kHeaderLength) return 0;
    auto* frame = new CBuffer();
    unsigned total = static_cast<unsigned>(size) + kHeaderLength;
    // The frame's size is known: it gets exactly that much memory.
    unsigned char* p = frame->Reserve(total) ? frame->Extend(total) : nullptr;
    if (!p) {
        delete frame;
        return 0;
    }
    writeBe32(p, total);
    writeBe32(p + 4, 0);
    env.SerializeWithCachedSizesToArray(p + kHeaderLength);
    writeBe32(p + 4, CCRC_32::CalcCRC(p, total));
    if (delegate_) delegate_->onProtobufEncodeSuccess(frame);
    else delete frame;
    return 1;
}

int protobuf_codec::decode(const char* data, int len) {
    if (len > 0 && recv_.Write(data, static_cast<unsigned>(len)) != static_cast<unsigned>(len)) {
        recv_.Truncate(0);
        return kProtocolError;
    }
    while (recv_.GetBufferLen() >= 4) {
        unsigned char* p = recv_.GetBuffer();
        uint32_t total = readBe32(p);
        if (total < kHeaderLength || total > kMaxFrameLength) {
            // No way to find the next frame: the stream is unusable.
            recv_.Truncate(0);
            dropped(FrameDrop::kBadLength);
            return kProtocolError;
        }
        if (recv_.GetBufferLen() < total) break;
        uint32_t crc = readBe32(p + 4);
        std::memset(p + 4, 0, 4);
        if (!verifydata(p, total, crc)) {
            recv_.Delete(total);
            dropped(FrameDrop::kBadCrc);
            continue;
        }
        Request env;
        // Every required field must be there: a frame without them is no message.
        bool parsed = env.ParsePartialFromArray(p + kHeaderLength, static_cast<int>(total - kHeaderLength)) &&
                      env.IsInitialized();
        // The frame leaves the buffer before delivery, so a delegate may do
        // anything to this codec from inside its handler.
        recv_.Delete(total);
        if (!parsed) {
            dropped(FrameDrop::kBadEnvelope);
            continue;
        }
        CBuffer* body = nullptr;
        FrameDrop reason = FrameDrop::kInflate;
        if (!unpackage(&body, env, &reason)) {
            dropped(reason);
            continue;
        }
        if (delegate_)
            delegate_->onProtobufDecodeSuccess(env.msg_type(), body, env.request(), env.session_id(), env.echo_wait());
        else delete body;
    }
    return 0;
}

}  // namespace mobile_proxy
}  // namespace qv
