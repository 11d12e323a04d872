// The frame codec of every server connection. A frame is a 4-byte
// big-endian total length (header included), a 4-byte big-endian CRC-32 of
// the whole frame computed with that field zeroed, then one serialised
// qv::Request envelope whose body is compressed with zlib, then encrypted
// with AES-128.
#pragma once

#include "network/Buffer.h"
#include "network/DeploymentKeys.h"
#include "network/Flate.h"
#include "network/Rijndael.h"

namespace qv {
class Request;

namespace mobile_proxy {

class protobuf_codec_delegate {
public:
    virtual ~protobuf_codec_delegate() = default;
    // One decoded message; body is null when the envelope had none. The
    // delegate takes the body.
    virtual int onProtobufDecodeSuccess(int msgType, CBuffer* body, int request, int sessionId, bool echoWait) = 0;
    // One complete frame to send; the delegate takes it.
    virtual int onProtobufEncodeSuccess(CBuffer* frame) = 0;
};

// Why the decoder dropped a frame (or, for kBadLength, the whole stream).
enum class FrameDrop {
    kBadLength,      // a length field below the header or above the frame limit
    kBadCrc,         // the frame's CRC-32 does not match
    kBadEnvelope,    // the envelope does not parse with all its required fields
    kInflate,        // the body does not decrypt or inflate
    kSizeCap,        // the inflated body would pass the body limit
    kFieldMismatch,  // a method or length field disagrees with the body
};
constexpr int kFrameDropKinds = 6;
const char* frameDropName(FrameDrop reason);

class protobuf_codec {
public:
    static constexpr int kCompressZlib = CCompresser::kMethodZlib;  // 1024
    static constexpr int kEncryptAes = CEncrypter::kMethodAes;      // 256
    static constexpr int kSending = 1;
    static constexpr int kReceiving = 2;
    static constexpr unsigned kHeaderLength = 8;
    // Bounds on what a peer may make the decoder hold.
    static constexpr unsigned kMaxFrameLength = 4u << 20;  // a frame, header included
    static constexpr unsigned kMaxBodyLength = 8u << 20;   // an inflated body
    // decode() result when the stream cannot be framed any more.
    static constexpr int kProtocolError = -1;

    explicit protobuf_codec(protobuf_codec_delegate* delegate);
    protobuf_codec(const protobuf_codec&) = delete;
    protobuf_codec& operator=(const protobuf_codec&) = delete;

    // Builds the frame of one message and hands it to the delegate. A null
    // data pointer sends no body. Returns 1, or 0 when it cannot be built.
    int encode(int sysType, int request, const char* data, int len, int msgType, int sessionId, bool echoWait);
    // Appends the bytes and delivers every complete frame. Frames with a bad
    // CRC, an envelope that does not parse or a body that does not decode are
    // dropped, counted and logged at debug level. A length field below 8 or
    // above kMaxFrameLength returns kProtocolError and empties the receive
    // buffer; otherwise 0.
    int decode(const char* data, int len);
    // Discards buffered bytes of an unfinished frame.
    void reset() { recv_.Truncate(0); }
    unsigned bufferedLength() const { return recv_.GetBufferLen(); }
    // Frames dropped for the reason since the codec was made.
    unsigned dropCount(FrameDrop reason) const { return drops_[static_cast<int>(reason)]; }

    // Fills the body fields of an envelope (compressed, then encrypted).
    int package(Request& request, const char* data, int len);
    // The body of a received envelope: *body null when it has none. Returns
    // true, or false with the reason when the body cannot be decoded or its
    // lengths disagree with it.
    bool unpackage(CBuffer** body, const Request& request, FrameDrop* reason);
    static bool verifydata(const unsigned char* frame, unsigned len, uint32_t crc);

private:
    void dropped(FrameDrop reason);

    CBuffer recv_;
    // Reused between messages: the deflated body being sent and the
    // decrypted body being received.
    CBuffer packed_;
    CBuffer plain_;
    protobuf_codec_delegate* delegate_;
    int compressMethod_ = kCompressZlib;
    int encryptMethod_ = kEncryptAes;
    CCompresser compresser_;
    CEncrypter encrypter_;
    unsigned char key_[zq::keys::kFrameKeyTableSize] = {};
    unsigned drops_[kFrameDropKinds] = {};
};

}  // namespace mobile_proxy
}  // namespace qv
