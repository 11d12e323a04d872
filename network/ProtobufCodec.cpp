#include "network/ProtobufCodec.h"

#include <cstring>
#include <vector>

#include "network/CRC32.h"
#include "network/request.pb.h"

namespace qv {
namespace mobile_proxy {

namespace {

constexpr unsigned kKeyBits = 128;

uint32_t readBe32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

void writeBe32(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

}  // namespace

protobuf_codec::protobuf_codec(protobuf_codec_delegate* delegate) : delegate_(delegate) {
    std::vector<unsigned char> table;
    if (zq::keys::getKey(zq::keys::kFrameKeyTable, table) == zq::keys::kOk && table.size() == sizeof key_)
        std::memcpy(key_, table.data(), sizeof key_);
}

bool protobuf_codec::verifydata(const unsigned char* frame, unsigned len, uint32_t crc) {
    return CCRC_32::CalcCRC(frame, len) == crc;
}

int protobuf_codec::compress(Request& request, CBuffer& buffer, int direction) {
    if (direction == kSending) {
        CBuffer out;
        if (!compresser_.Compress(buffer.GetBuffer(), buffer.GetBufferLen(), out, compressMethod_ | kSending))
            return 0;
        request.set_compress(compressMethod_);
        request.set_compress_origin_len(static_cast<int32_t>(buffer.GetBufferLen()));
        buffer.Copy(out);
        return 1;
    }
    if (!request.has_compress()) return 1;
    int64_t expected = request.has_compress_origin_len() ? request.compress_origin_len() : -1;
    if (request.has_compress_origin_len() && (expected < 0 || expected > kMaxBodyLength)) return 0;
    CBuffer out;
    if (!compresser_.Compress(buffer.GetBuffer(), buffer.GetBufferLen(), out, request.compress() | kReceiving,
                              kMaxBodyLength))
        return 0;
    if (expected >= 0 && out.GetBufferLen() != static_cast<uint64_t>(expected)) return 0;
    buffer.Copy(out);
    return 1;
}

int protobuf_codec::encrypt(Request& request, CBuffer& buffer, int direction) {
    unsigned inLen = buffer.GetBufferLen();
    if (direction == kSending) {
        int flags = encryptMethod_ | kSending;
        unsigned outLen = 0;
        if (!encrypter_.Encrypt(key_, kKeyBits, buffer.GetBuffer(), inLen, nullptr, &outLen, flags)) return 0;
        // The output is cleared first: a body already a multiple of 16 long
        // travels with 16 zero bytes after its cipher text.
        std::string* raw = request.mutable_raw_data();
        raw->assign(outLen, '\0');
        if (!encrypter_.Encrypt(key_, kKeyBits, buffer.GetBuffer(), inLen,
                                reinterpret_cast<unsigned char*>(&(*raw)[0]), &outLen, flags))
            return 0;
        request.set_encrypt(encryptMethod_);
        request.set_encrypt_origin_len(static_cast<int32_t>(inLen));
        return 1;
    }
    if (!request.has_encrypt()) return 1;
    // The cipher text is whole blocks: the plain length plus 1 to 16 bytes
    // of padding (a peer that pads nothing is accepted too).
    int64_t plain = request.has_encrypt_origin_len() ? request.encrypt_origin_len() : 0;
    if (inLen % 16 != 0 || plain < 0 || plain > inLen || inLen - plain > 16) return 0;
    int flags = request.encrypt() | kReceiving;
    unsigned outLen = 0;
    if (!encrypter_.Encrypt(key_, kKeyBits, buffer.GetBuffer(), inLen, nullptr, &outLen, flags)) return 0;
    CBuffer out;
    unsigned char* p = out.Append(outLen);
    if (!p || !encrypter_.Encrypt(key_, kKeyBits, buffer.GetBuffer(), inLen, p, &outLen, flags)) return 0;
    out.Truncate(static_cast<unsigned>(plain));
    buffer.Copy(out);
    return 1;
}

int protobuf_codec::package(Request& request, const char* data, int len) {
    if (!data) return 1;
    if (len < 0) return 0;
    CBuffer body;
    if (len > 0 && body.Write(data, static_cast<unsigned>(len)) != static_cast<unsigned>(len)) return 0;
    if (!compress(request, body, kSending)) return 0;
    return encrypt(request, body, kSending);
}

int protobuf_codec::unpackage(CBuffer** body, Request& request) {
    *body = nullptr;
    if (!request.has_raw_data()) return 1;
    const std::string& raw = request.raw_data();
    if (raw.size() > kMaxFrameLength) return 0;
    auto* buf = new CBuffer();
    bool ok = (raw.empty() || buf->Write(raw.data(), static_cast<unsigned>(raw.size())) == raw.size()) &&
              encrypt(request, *buf, kReceiving) && compress(request, *buf, kReceiving);
    if (!ok) {
        delete buf;
        return 0;
    }
    *body = buf;
    return 1;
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
    unsigned char* p = frame->Append(total);
    if (!p) {
        delete frame;
        return 0;
    }
    writeBe32(p, total);
    env.SerializeWithCachedSizesToArray(p + kHeaderLength);
    writeBe32(p + 4, CCRC_32::CalcCRC(p, total));
    if (delegate_) delegate_->onProtobufEncodeSuccess(frame);
    else delete frame;
    return 1;
}

int protobuf_codec::decode(const char* data, int len) {
    if (len > 0 && recv_.Write(data, static_cast<unsigned>(len)) != static_cast<unsigned>(len)) {
        recv_.ClearBuffer();
        return kProtocolError;
    }
    while (recv_.GetBufferLen() >= 4) {
        unsigned char* p = recv_.GetBuffer();
        uint32_t total = readBe32(p);
        if (total < kHeaderLength || total > kMaxFrameLength) {
            // No way to find the next frame: the stream is unusable.
            recv_.ClearBuffer();
            return kProtocolError;
        }
        if (recv_.GetBufferLen() < total) break;
        uint32_t crc = readBe32(p + 4);
        std::memset(p + 4, 0, 4);
        if (!verifydata(p, total, crc)) {
            recv_.Delete(total);
            continue;
        }
        Request env;
        bool parsed = env.ParsePartialFromArray(p + kHeaderLength, static_cast<int>(total - kHeaderLength));
        // The frame leaves the buffer before delivery, so a delegate may do
        // anything to this codec from inside its handler.
        recv_.Delete(total);
        if (!parsed) continue;
        CBuffer* body = nullptr;
        if (!unpackage(&body, env)) continue;
        if (delegate_) delegate_->onProtobufDecodeSuccess(env.msg_type(), body, env.request(), env.session_id(),
                                                          env.echo_wait());
        else delete body;
    }
    return 0;
}

}  // namespace mobile_proxy
}  // namespace qv
