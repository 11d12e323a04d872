/*
 * Turns a WireMessage into the bytes of one frame and back again. encodeFrame deflates the body,
 * encrypts it, wraps it in the envelope and puts length and checksum in front; decodeFrame undoes
 * these steps in reverse on the front of a growing receive buffer. Both directions share aesEcb,
 * frameKey and the big-endian helpers, so a change to one of these moves both sides together.
 * Nothing is kept between calls: the caller owns the stream buffer and calls decodeFrame again
 * while it yields frames.
 */
#include "tests/support/FrameWire.h"

#include <openssl/evp.h>
#include <zlib.h>
#include <cstring>

#include "network/Buffer.h"
#include "network/DeploymentKeys.h"
#include "network/request.pb.h"

namespace testsupport {

namespace {

// Overwrites four bytes in place, so s must already hold at least pos + 4 bytes.
void putBe32(std::string& s, std::size_t pos, uint32_t v) { writeBe32(reinterpret_cast<unsigned char*>(&s[pos]), v); }

uint32_t getBe32(const std::string& s, std::size_t pos) {
    return readBe32(reinterpret_cast<const unsigned char*>(s.data() + pos));
}

uint32_t crcOf(const std::string& s) {
    return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}

}  // namespace

// Starts from a push, so the body rule is the same for both, then replaces the type and the
// session number.
WireMessage makeReply(int sessionId, int code, const std::string& body) {
    WireMessage m = makePush(code, body);
    m.msgType = 2;
    m.sessionId = sessionId;
    return m;
}

WireMessage makePush(int code, const std::string& body) {
    WireMessage m;
    m.msgType = 1;
    m.request = code;
    m.hasBody = !body.empty();
    m.body = body;
    return m;
}

std::vector<unsigned char> frameKey() {
    std::vector<unsigned char> table;
    zq::keys::getKey(zq::keys::kFrameKeyTable, table);
    table.resize(16);
    return table;
}

// The flush ends the output on a byte boundary without a final block, so a reader of it never sees
// Z_STREAM_END. Empty input gives empty output, not a bare zlib header.
std::string deflateSync(const std::string& plain) {
    if (plain.empty()) return {};
    z_stream zs{};
    deflateInit(&zs, Z_DEFAULT_COMPRESSION);
    // deflateBound only promises enough room for a Z_FINISH call; the 64 extra bytes are for the
    // marker that a sync flush adds.
    std::string out(deflateBound(&zs, plain.size()) + 64, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    zs.avail_in = static_cast<uInt>(plain.size());
    zs.next_out = reinterpret_cast<Bytef*>(&out[0]);
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_SYNC_FLUSH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

bool inflateStream(const std::string& packed, std::string& out) {
    out.clear();
    if (packed.empty()) return true;
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return false;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    zs.avail_in = static_cast<uInt>(packed.size());
    char chunk[16384];
    int rc = Z_OK;
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef*>(chunk);
        zs.avail_out = sizeof chunk;
        rc = inflate(&zs, Z_SYNC_FLUSH);
        out.append(chunk, sizeof chunk - zs.avail_out);
        // With no end marker to wait for, the stream is done when the input is used up and the
        // chunk has room left. A chunk filled to the brim may still have output pending, so it
        // takes another round.
        if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) break;
    }
    inflateEnd(&zs);
    // Z_BUF_ERROR only says that the extra round found nothing more to do. A stream cut short also
    // passes here with what it yielded; decodeFrame notices by comparing lengths.
    return rc == Z_OK || rc == Z_STREAM_END || rc == Z_BUF_ERROR;
}

std::string aesEcb(const std::string& data, const std::vector<unsigned char>& key, bool encrypt) {
    std::string in = data;
    // Rounds up to whole blocks: 20 bytes become (20 + 15) / 16 * 16 = 32, while 32 stay 32.
    in.resize((in.size() + 15) / 16 * 16, '\0');
    std::string out(in.size(), '\0');
    if (in.empty()) return out;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(ctx, EVP_aes_128_ecb(), nullptr, key.data(), nullptr, encrypt ? 1 : 0);
    // Without this, OpenSSL would hold back the last block when decrypting and wait for a final
    // call that is not made here.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    int n = 0;
    EVP_CipherUpdate(ctx, reinterpret_cast<unsigned char*>(&out[0]), &n,
                     reinterpret_cast<const unsigned char*>(in.data()), static_cast<int>(in.size()));
    EVP_CIPHER_CTX_free(ctx);
    return out;
}

std::string encodeFrame(const WireMessage& msg, const WireFaults& faults) {
    qv::Request env;
    env.set_sys_type(msg.sysType);
    env.set_session_id(msg.sessionId);
    env.set_echo_wait(msg.echoWait);
    env.set_msg_type(msg.msgType);
    env.set_request(msg.request);
    if (msg.hasBody) {
        std::string body = msg.body;
        // The faults that skip a step leave its two envelope fields unset, which decodeFrame reads
        // as "this layer is absent".
        if (!faults.skipCompression) {
            env.set_compress(1024);
            env.set_compress_origin_len(static_cast<int32_t>(body.size()));
            body = deflateSync(body);
        }
        if (!faults.skipEncryption) {
            env.set_encrypt(256);
            env.set_encrypt_origin_len(static_cast<int32_t>(body.size()));
            // Zero padding of 1 to 16 bytes, as the client's codec sends it.
            std::size_t plainLen = body.size();
            std::string cipher = aesEcb(body, frameKey(), true);
            // A 20-byte body gives 32 cipher bytes and 20 + 16 - 4 = 32, so nothing changes. A
            // 32-byte body also gives 32, but 32 + 16 - 0 = 48 appends a block of plain zeros
            // after the cipher. The receiver cuts at encrypt_origin_len and so drops what that
            // block decrypts to.
            cipher.resize(plainLen + 16 - plainLen % 16, '\0');
            body = cipher;
        }
        // Overrides come last, so they replace the true values in the envelope while the body
        // bytes stay as they were built.
        if (faults.compressOriginLen) env.set_compress_origin_len(*faults.compressOriginLen);
        if (faults.encryptOriginLen) env.set_encrypt_origin_len(*faults.encryptOriginLen);
        if (faults.encryptMethod) env.set_encrypt(*faults.encryptMethod);
        if (faults.compressMethod) env.set_compress(*faults.compressMethod);
        env.set_raw_data(body);
    }
    std::string payload = env.SerializeAsString();
    std::string frame(8, '\0');
    frame += payload;
    // The length goes in first because the checksum covers it, while bytes 4 to 7 are still zero.
    putBe32(frame, 0, static_cast<uint32_t>(frame.size()));
    putBe32(frame, 4, crcOf(frame));
    if (faults.corruptCrc) frame[4] = static_cast<char>(frame[4] ^ 0x01);
    // Written after the checksum, which therefore still belongs to the true length.
    if (faults.lengthField) putBe32(frame, 0, *faults.lengthField);
    return frame;
}

WireResult decodeFrame(std::string& stream, WireMessage& out) {
    if (stream.size() < 4) return WireResult::kNeedMore;
    uint32_t total = getBe32(stream, 0);
    // The length counts the 8 header bytes too. It is checked before waiting for the rest, or a
    // wild value would answer kNeedMore for ever.
    if (total < 8 || total > (64u << 20)) return WireResult::kBadLength;
    if (stream.size() < total) return WireResult::kNeedMore;
    std::string frame = stream.substr(0, total);
    stream.erase(0, total);
    uint32_t crc = getBe32(frame, 4);
    putBe32(frame, 4, 0);
    if (crcOf(frame) != crc) return WireResult::kBadCrc;
    qv::Request env;
    if (!env.ParseFromArray(frame.data() + 8, static_cast<int>(total - 8))) return WireResult::kBadEnvelope;
    // Up to here a failure leaves out untouched; a kBadBody below leaves the envelope's fields
    // filled in and the body empty.
    out = WireMessage{};
    out.sysType = env.sys_type();
    out.sessionId = env.session_id();
    out.echoWait = env.echo_wait();
    out.msgType = env.msg_type();
    out.request = env.request();
    out.hasBody = env.has_raw_data();
    if (!out.hasBody) return WireResult::kOk;
    std::string body = env.raw_data();
    if (env.has_encrypt()) {
        // A partial block must be refused here, since aesEcb would quietly fill it up with zeros.
        if (env.encrypt() != 256 || body.size() % 16 != 0 || env.encrypt_origin_len() < 0 ||
            static_cast<std::size_t>(env.encrypt_origin_len()) > body.size())
            return WireResult::kBadBody;
        body = aesEcb(body, frameKey(), false).substr(0, static_cast<std::size_t>(env.encrypt_origin_len()));
    }
    if (env.has_compress()) {
        std::string plain;
        if (env.compress() != 1024 || !inflateStream(body, plain)) return WireResult::kBadBody;
        // Compared as 64-bit signed values, so a negative announced length never matches.
        if (static_cast<int64_t>(plain.size()) != env.compress_origin_len()) return WireResult::kBadBody;
        body = plain;
    }
    out.body = body;
    return WireResult::kOk;
}

}  // namespace testsupport
