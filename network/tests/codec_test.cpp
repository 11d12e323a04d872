// The frame codec against the test peer's own implementation of the wire.
#include <gtest/gtest.h>

#include <zlib.h>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "network/DeploymentKeys.h"
#include "network/ProtobufCodec.h"
#include "network/request.pb.h"
#include "tests/support/FrameWire.h"

namespace {

using qv::mobile_proxy::FrameDrop;
using qv::mobile_proxy::protobuf_codec;
using testsupport::WireFaults;
using testsupport::WireMessage;

// Holds one delivered message by value, so a test can examine it after the CBuffer is gone.
// hasBody keeps apart a null body and an empty one, which both leave the string empty.
struct Decoded {
    int msgType;
    int request;
    int sessionId;
    bool echoWait;
    bool hasBody;
    std::string body;
};

// Serves as the delegate for both directions: encoded frames pile up in frames, decoded messages
// in messages. Tests take a frame from the first list and feed it to a codec, whose result lands
// in the second.
class Recorder : public qv::mobile_proxy::protobuf_codec_delegate {
public:
    std::vector<std::string> frames;
    std::vector<Decoded> messages;
    std::function<void()> onMessage;

    int onProtobufDecodeSuccess(int msgType, CBuffer* body, int request, int sessionId, bool echoWait) override {
        Decoded d{msgType, request, sessionId, echoWait, body != nullptr, {}};
        // The bytes are copied out before the delete below, since the delegate owns the buffer it
        // is handed. A null body skips the copy, and deleting null does nothing.
        if (body && body->GetBufferLen())
            d.body.assign(reinterpret_cast<char*>(body->GetBuffer()), body->GetBufferLen());
        delete body;
        messages.push_back(d);
        // The hook runs after the message is stored, so it sees the message counted and may act on
        // the codec that is still inside decode.
        if (onMessage) onMessage();
        return 1;
    }
    int onProtobufEncodeSuccess(CBuffer* frame) override {
        frames.emplace_back(reinterpret_cast<char*>(frame->GetBuffer()), frame->GetBufferLen());
        delete frame;
        return 1;
    }
};

// The output sequence of mt19937 is fixed by the C++ standard, so the same length and seed give
// the same bytes again. Tests rely on this when they rebuild an expected body instead of keeping
// it.
std::string randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng());
    return s;
}

// Builds a peer reply with the body marked present. The arguments are ordered differently from
// makeReply, which takes the session first.
WireMessage answer(int code, const std::string& body, int session = 5) {
    WireMessage m = testsupport::makeReply(session, code, body);
    m.hasBody = true;  // an empty body too
    return m;
}

int feed(protobuf_codec& codec, const std::string& bytes) {
    return codec.decode(bytes.data(), static_cast<int>(bytes.size()));
}

// Parses what follows the 8 header bytes: 4 of length, then 4 of CRC. The frame must be at least
// that long, because the unsigned subtraction would wrap otherwise. A parse failure is reported
// but does not end the calling test.
qv::Request envelopeOf(const std::string& frame) {
    qv::Request env;
    EXPECT_TRUE(env.ParseFromArray(frame.data() + 8, static_cast<int>(frame.size() - 8)));
    return env;
}

TEST(Codec, RequestWithoutDataIsByteExact) {
    Recorder r;
    protobuf_codec codec(&r);
    ASSERT_EQ(codec.encode(1, 30001, nullptr, 0, 1, 7, false), 1);
    ASSERT_EQ(r.frames.size(), 1u);
    const std::string& f = r.frames[0];
    // Fields 1 to 5 only: sys type 1, session 7, echo false, type 1, request 30001.
    const std::string envelope("\x08\x01\x10\x07\x18\x00\x20\x01\x28\xb1\xea\x01", 12);
    // The expected envelope is built with an explicit length because it holds a zero byte, which
    // would end a plain C string. Its last three bytes are 30001 as a varint: low seven bits 0x31
    // with the continuation bit give b1, then ea, then 01.
    ASSERT_EQ(f.size(), 8 + envelope.size());
    // The big-endian length counts the header as well: 8 + 12 = 20 = 0x14.
    EXPECT_EQ(f.substr(0, 4), std::string("\x00\x00\x00\x14", 4));
    EXPECT_EQ(f.substr(8), envelope);
    std::string zeroed = f;
    // The CRC covers the whole frame with its own four bytes taken as zero, so they must be
    // cleared before the sum is recomputed.
    std::memset(&zeroed[4], 0, 4);
    uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(zeroed.data()), 20));
    const unsigned char* p = reinterpret_cast<const unsigned char*>(f.data());
    // The first byte is widened before the shift, since a value of 0x80 or more shifted by 24
    // would not fit a signed int.
    EXPECT_EQ(static_cast<uint32_t>(p[4]) << 24 | p[5] << 16 | p[6] << 8 | p[7], crc);
}

TEST(Codec, EncodedBodyIsReadByThePeer) {
    Recorder r;
    protobuf_codec codec(&r);
    // Nothing, a single byte, a long run that packs well and random data that does not, so both
    // short and long compressed forms pass through the padding.
    const std::string bodies[] = {"", "x", std::string(288, 'a'), randomBytes(5000, 1)};
    int session = 0;
    for (const std::string& body : bodies) {
        ASSERT_EQ(codec.encode(1, 30100, body.data(), static_cast<int>(body.size()), 1, ++session, true), 1);
        // decodeFrame consumes the frame from the string it is given, which the empty() check
        // confirms, so it works on a copy and the recorded frame stays whole for envelopeOf.
        std::string stream = r.frames.back();
        WireMessage m;
        ASSERT_EQ(testsupport::decodeFrame(stream, m), testsupport::WireResult::kOk);
        EXPECT_TRUE(stream.empty());
        EXPECT_EQ(m.sysType, 1);
        EXPECT_EQ(m.sessionId, session);
        EXPECT_TRUE(m.echoWait);
        EXPECT_EQ(m.msgType, 1);
        EXPECT_EQ(m.request, 30100);
        EXPECT_TRUE(m.hasBody);
        EXPECT_EQ(m.body, body);
        qv::Request env = envelopeOf(r.frames.back());
        EXPECT_EQ(env.compress(), 1024);
        // Field 9 carries the length before compression, here the plain body size, and not the
        // size of raw_data.
        EXPECT_EQ(env.compress_origin_len(), static_cast<int>(body.size()));
        EXPECT_EQ(env.encrypt(), 256);
    }
    // An empty body with a pointer travels as one block of zeros.
    qv::Request empty = envelopeOf(r.frames[0]);
    // Deflating nothing yields no bytes, so field 7 is 0, yet the padding rule still adds a whole
    // block. The cipher has nothing to write into it, and the block stays zero.
    EXPECT_EQ(empty.raw_data(), std::string(16, '\0'));
    EXPECT_EQ(empty.encrypt_origin_len(), 0);
}

TEST(Codec, CompressedLengthOfWholeBlocksGetsSixteenZeroBytes) {
    Recorder r;
    protobuf_codec codec(&r);
    // Find a body whose compressed form is a multiple of 16 long.
    std::string body;
    // The seed sets both the content and the size, 20 to 69 bytes, so the search runs the same way
    // each time. If no candidate fits, body stays empty and the assertion after the loop stops the
    // test.
    for (unsigned seed = 0; seed < 2000; ++seed) {
        std::string candidate = randomBytes(20 + seed % 50, seed);
        if (testsupport::deflateSync(candidate).size() % 16 == 0) {
            body = candidate;
            break;
        }
    }
    ASSERT_FALSE(body.empty());
    codec.encode(1, 1, body.data(), static_cast<int>(body.size()), 1, 1, false);
    qv::Request env = envelopeOf(r.frames[0]);
    const std::size_t packed = testsupport::deflateSync(body).size();
    EXPECT_EQ(env.encrypt_origin_len(), static_cast<int>(packed));
    // A packed length of 48, for example, gives 64 bytes of raw_data. Field 7 still says 48, which
    // is how the receiver knows where the deflated stream ends.
    ASSERT_EQ(env.raw_data().size(), packed + 16);
    // The extra block is plain zeros, not encrypted zeros: the cipher counts it in its reported
    // length but writes only the blocks that hold input.
    EXPECT_EQ(env.raw_data().substr(packed), std::string(16, '\0'));
    // And the receiving side strips them through field 7.
    protobuf_codec receiver(&r);
    feed(receiver, r.frames[0]);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].body, body);
}

// The three modes cover one call per frame, a frame spread over many calls, and two frames in one
// call. Each must give the same two messages in the same order and leave nothing buffered.
TEST(Codec, DecodesPeerFramesWhetherWholeBytewiseOrTwoInOneChunk) {
    const std::string first = testsupport::encodeFrame(answer(60090, randomBytes(104, 2), 3));
    const std::string second = testsupport::encodeFrame(answer(10, "ok", 4));
    for (int mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE(mode);
        Recorder r;
        protobuf_codec codec(&r);
        if (mode == 0) {
            feed(codec, first);
            feed(codec, second);
        } else if (mode == 1) {
            const std::string both = first + second;
            for (std::size_t i = 0; i < both.size(); ++i) {
                // decode returns 0 for a byte that completes a frame as well as for one that does
                // not, so the result tells of stream errors and not of messages delivered.
                ASSERT_EQ(codec.decode(&both[i], 1), 0);
                // The first frame arrives with its last byte, not before.
                EXPECT_EQ(r.messages.size(), i + 1 < first.size() ? 0u : (i + 1 < both.size() ? 1u : 2u));
            }
        } else {
            feed(codec, first + second);
        }
        ASSERT_EQ(r.messages.size(), 2u);
        EXPECT_EQ(r.messages[0].msgType, 2);
        EXPECT_EQ(r.messages[0].request, 60090);
        EXPECT_EQ(r.messages[0].sessionId, 3);
        EXPECT_EQ(r.messages[0].body, randomBytes(104, 2));
        EXPECT_EQ(r.messages[1].body, "ok");
        EXPECT_EQ(codec.bufferedLength(), 0u);
    }
}

TEST(Codec, MessageWithoutBodyIsDeliveredWithNullBody) {
    Recorder r;
    protobuf_codec codec(&r);
    WireMessage m;
    m.request = 30001;
    feed(codec, testsupport::encodeFrame(m));
    ASSERT_EQ(r.messages.size(), 1u);
    // A message without data must reach the delegate as a null pointer, not as an empty CBuffer,
    // so that it can be told from a reply whose body is present but empty.
    EXPECT_FALSE(r.messages[0].hasBody);
    EXPECT_EQ(r.messages[0].msgType, 1);
}

// Pairs one kind of damage with the single drop reason it must be counted under. The body belongs
// to the case because the size limit is tested by its length.
struct DropCase {
    const char* name;
    WireFaults faults;
    std::string body;
    FrameDrop reason;
};

// Each damaged frame keeps a correct length field, so the decoder can step over it to the good
// frame behind it. That is why decode returns 0 here, whereas a bad length ends the stream with an
// error.
TEST(Codec, DamagedFramesAreDroppedCountedAndTheNextFrameStillArrives) {
    const std::string body = randomBytes(300, 9);
    // Turns a setter into a finished WireFaults value, so that a table row can state its damage in
    // one expression. Fields the setter leaves alone keep their defaults.
    auto faults = [](auto set) {
        WireFaults f;
        set(f);
        return f;
    };
    // The body is 300 bytes, so 301 and 299 in field 9 are each off by one and show that the
    // inflated size must match exactly. In the last row field 9 claims 10, yet the reason is still
    // kSizeCap: the limit is enforced on the inflated data, not on the claim.
    const DropCase cases[] = {
        {"bad crc", faults([](WireFaults& f) { f.corruptCrc = true; }), body, FrameDrop::kBadCrc},
        {"field 7 beyond the data", faults([](WireFaults& f) { f.encryptOriginLen = 100000; }), body,
         FrameDrop::kFieldMismatch},
        {"field 7 negative", faults([](WireFaults& f) { f.encryptOriginLen = -1; }), body, FrameDrop::kFieldMismatch},
        {"field 7 far below the data", faults([](WireFaults& f) { f.encryptOriginLen = 3; }), body,
         FrameDrop::kFieldMismatch},
        {"field 9 too large", faults([](WireFaults& f) { f.compressOriginLen = 301; }), body,
         FrameDrop::kFieldMismatch},
        {"field 9 too small", faults([](WireFaults& f) { f.compressOriginLen = 299; }), body,
         FrameDrop::kFieldMismatch},
        {"field 9 negative", faults([](WireFaults& f) { f.compressOriginLen = -300; }), body,
         FrameDrop::kFieldMismatch},
        {"unknown encryption", faults([](WireFaults& f) { f.encryptMethod = 5; }), body, FrameDrop::kFieldMismatch},
        {"compressed data, encrypted length of none", faults([](WireFaults& f) {
             // The data goes out unencrypted while the envelope still names method 256. This has
             // to be caught as a field mismatch, before the inflater is blamed.
             f.skipEncryption = true;
             f.encryptMethod = 256;
         }),
         body, FrameDrop::kFieldMismatch},
        {"not deflated", faults([](WireFaults& f) {
             // Here the encryption and its length agree, so the damage only shows when the
             // decrypted bytes turn out not to be a zlib stream.
             f.skipCompression = true;
             f.compressMethod = 1024;
         }),
         body, FrameDrop::kInflate},
        // Deflated to a few kilobytes, inflated beyond the body limit.
        {"inflates beyond the limit", WireFaults{}, std::string(protobuf_codec::kMaxBodyLength + 1, '\0'),
         FrameDrop::kSizeCap},
        {"inflates beyond the limit, field 9 lying", faults([](WireFaults& f) { f.compressOriginLen = 10; }),
         std::string(protobuf_codec::kMaxBodyLength + 1, '\0'), FrameDrop::kSizeCap},
    };
    const std::string good = testsupport::encodeFrame(answer(10, "next"));
    std::vector<std::string> logged;
    // The sink refers to the local vector, so the old sink has to be put back before the vector
    // goes out of scope.
    eng::LogSink old = eng::setLogSink([&](const std::string& line) { logged.push_back(line); });
    eng::setDebugLogging(true);
    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder r;
        protobuf_codec codec(&r);
        logged.clear();
        ASSERT_EQ(feed(codec, testsupport::encodeFrame(answer(60090, c.body), c.faults) + good), 0);
        ASSERT_EQ(r.messages.size(), 1u);
        EXPECT_EQ(r.messages[0].request, 10);
        EXPECT_EQ(r.messages[0].body, "next");
        // Checks all the counters, not just the expected one, so a frame counted under two reasons
        // fails too.
        for (int k = 0; k < qv::mobile_proxy::kFrameDropKinds; ++k)
            EXPECT_EQ(codec.dropCount(static_cast<FrameDrop>(k)), k == static_cast<int>(c.reason) ? 1u : 0u) << k;
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_NE(logged[0].find(qv::mobile_proxy::frameDropName(c.reason)), std::string::npos) << logged[0];
    }
    eng::setDebugLogging(false);
    eng::setLogSink(old);
}

TEST(Codec, EnvelopeWithoutItsRequiredFieldsIsDropped) {
    // Wraps arbitrary payload bytes in a valid header, so that the envelope is the only thing
    // wrong. The total is stored in the last length byte alone, which limits header plus payload
    // to 255 bytes.
    auto frameOf = [](const std::string& payload) {
        std::string frame(8, '\0');
        frame += payload;
        frame[3] = static_cast<char>(frame.size());
        uint32_t crc = static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(frame.data()), static_cast<uInt>(frame.size())));
        // The CRC was taken while bytes 4 to 7 were still zero, and is now stored there highest
        // byte first, with shifts of 24, 16, 8 and 0.
        for (int i = 0; i < 4; ++i) frame[4 + i] = static_cast<char>(crc >> (24 - 8 * i));
        return frame;
    };
    qv::Request partial;
    // With required fields unset, protobuf's ordinary serialization would object, hence the
    // partial variant in the list below.
    partial.set_request(30001);  // fields 1 to 4 missing
    const std::string payloads[] = {
        "",                      // a bare header: no envelope at all
        "\xff\xff\xff\xff\xff",  // a truncated varint key
        partial.SerializePartialAsString(),
    };
    for (const std::string& payload : payloads) {
        Recorder r;
        protobuf_codec codec(&r);
        feed(codec, frameOf(payload) + testsupport::encodeFrame(answer(10, "next")));
        ASSERT_EQ(r.messages.size(), 1u);
        EXPECT_EQ(r.messages[0].body, "next");
        EXPECT_EQ(codec.dropCount(FrameDrop::kBadEnvelope), 1u);
    }
}

// Bodies around the sizes where a sync flush ends exactly at the end of a
// 4 KiB output chunk, records that compress well, random ones that do not,
// and the largest single input slice.
std::vector<std::string> manyBodies() {
    std::vector<std::string> bodies;
    // Seeding with the size gives the same 13 bodies as the chunk boundary test of CFlate, so
    // those sizes pass through the codec as well.
    for (std::size_t n = 4080; n <= 4092; ++n) bodies.push_back(randomBytes(n, static_cast<unsigned>(n)));
    std::mt19937 rng(11);
    for (int i = 0; i < 150; ++i) {
        std::size_t n = rng() % 20000;
        std::string b = randomBytes(n, static_cast<unsigned>(i));
        // Every second body is made compressible: each seventh byte stays random and the others
        // repeat k / 64, so byte 130 becomes 2, as do most of its neighbours.
        if (i % 2)
            for (std::size_t k = 0; k < n; ++k) b[k] = static_cast<char>(k % 7 == 0 ? b[k] : k / 64);
        bodies.push_back(b);
    }
    bodies.push_back(std::string(32768, 'q'));
    bodies.push_back(randomBytes(32768, 5));
    return bodies;
}

// The same two codecs handle all the bodies in turn. Any compression state left from one body,
// such as its history window, would change the packed bytes of the next and fail the comparison
// with a fresh stream.
TEST(Codec, OneCodecSendsAndReadsManyBodiesExactlyAsFreshStreamsWould) {
    Recorder r;
    protobuf_codec sender(&r);
    protobuf_codec receiver(&r);
    const std::vector<std::string> bodies = manyBodies();
    int session = 0;
    for (const std::string& body : bodies) {
        SCOPED_TRACE(body.size());
        ASSERT_EQ(sender.encode(1, 30100, body.data(), static_cast<int>(body.size()), 1, ++session, false), 1);
        qv::Request env = envelopeOf(r.frames.back());
        // The deflated bytes are those of a fresh stream flushed once.
        const std::string packed = testsupport::deflateSync(body);
        ASSERT_EQ(env.encrypt_origin_len(), static_cast<int>(packed.size()));
        // The decrypted data is longer than the stream by its padding, so only the first
        // packed.size() bytes are compared.
        EXPECT_EQ(testsupport::aesEcb(env.raw_data(), testsupport::frameKey(), false).substr(0, packed.size()), packed);
        feed(receiver, r.frames.back());
        // session grows by one per body, so it also serves as the number of messages expected so
        // far.
        ASSERT_EQ(r.messages.size(), static_cast<std::size_t>(session));
        EXPECT_EQ(r.messages.back().body, body);
    }
}

TEST(Flate, SyncFlushEndingAtAChunkBoundaryWritesOneMarker) {
    const std::string marker("\x00\x00\xff\xff", 4);
    bool boundaryMet = false;
    for (std::size_t n = 4080; n <= 4092; ++n) {
        SCOPED_TRACE(n);
        const std::string body = randomBytes(n, static_cast<unsigned>(n));
        CBuffer out;
        ASSERT_EQ(CFlate::Deflate(out, reinterpret_cast<const unsigned char*>(body.data()), static_cast<unsigned>(n)),
                  kFlateOk);
        const std::string packed(reinterpret_cast<const char*>(out.GetBuffer()), out.GetBufferLen());
        // Without this flag the test could pass with no size that fills a chunk exactly. If
        // kDeflateChunk changes, the range of n has to move with it.
        boundaryMet |= packed.size() == CFlate::kDeflateChunk;
        // When a flush fills the output exactly, zlib cannot show that it is done, and asking it
        // to flush once more would append a second empty block. Equality with the peer's stream
        // rules that out.
        EXPECT_EQ(packed, testsupport::deflateSync(body));
        ASSERT_GE(packed.size(), 8u);
        EXPECT_EQ(packed.substr(packed.size() - 4), marker);
        EXPECT_NE(packed.substr(packed.size() - 8, 4), marker);
    }
    EXPECT_TRUE(boundaryMet);  // the sizes really reach the chunk's end
}

TEST(Codec, LengthFieldOutOfBoundsIsAProtocolError) {
    // The first three are shorter than the 8 byte header, the fourth is one past the limit, and
    // the last would be -1 if read as a signed number.
    const uint32_t lengths[] = {0, 3, 7, protobuf_codec::kMaxFrameLength + 1, 0xFFFFFFFFu};
    for (uint32_t len : lengths) {
        SCOPED_TRACE(len);
        Recorder r;
        protobuf_codec codec(&r);
        WireFaults f;
        f.lengthField = len;
        EXPECT_EQ(feed(codec, testsupport::encodeFrame(answer(10, "x"), f)), protobuf_codec::kProtocolError);
        // After a bad length there is no way to tell where the next frame starts, so everything
        // buffered is thrown away. That also lets the same codec start on a new stream below.
        EXPECT_EQ(codec.bufferedLength(), 0u);
        EXPECT_EQ(codec.dropCount(FrameDrop::kBadLength), 1u);
        EXPECT_TRUE(r.messages.empty());
        // The codec is usable again for a new stream.
        EXPECT_EQ(feed(codec, testsupport::encodeFrame(answer(10, "again"))), 0);
        ASSERT_EQ(r.messages.size(), 1u);
    }
}

TEST(Codec, IncompleteFrameWaitsAndResetDiscardsIt) {
    Recorder r;
    protobuf_codec codec(&r);
    const std::string frame = testsupport::encodeFrame(answer(10, "abc"));
    feed(codec, frame.substr(0, frame.size() - 1));
    EXPECT_TRUE(r.messages.empty());
    EXPECT_EQ(codec.bufferedLength(), frame.size() - 1);
    // Without the reset, the first byte of the next feed would be taken as the missing last byte
    // of the old frame.
    codec.reset();
    feed(codec, frame);
    EXPECT_EQ(r.messages.size(), 1u);
}

TEST(Codec, DelegateMayResetTheCodecWhileFramesAreBeingDelivered) {
    Recorder r;
    protobuf_codec codec(&r);
    r.onMessage = [&] { codec.reset(); };
    const std::string one = testsupport::encodeFrame(answer(10, "a"));
    // One chunk holds two whole frames and a 5 byte tail. The reset during the first delivery must
    // discard the second frame and the tail too, and decode must not go on with data it held
    // before the callback.
    feed(codec, one + one + one.substr(0, 5));
    EXPECT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(codec.bufferedLength(), 0u);
}

TEST(Codec, UsesTheConfiguredKeyTable) {
    std::vector<unsigned char> other(128);
    // The factor 7 is odd, so the 128 bytes are all different modulo 256, and a key drawn from the
    // wrong place in the table would not match by accident.
    for (int i = 0; i < 128; ++i) other[i] = static_cast<unsigned char>(i * 7 + 1);
    ASSERT_EQ(zq::keys::setKey(zq::keys::kFrameKeyTable, other.data(), other.size()), zq::keys::kOk);
    Recorder r;
    protobuf_codec codec(&r);
    const std::string body = "secret body of a request";
    codec.encode(1, 2, body.data(), static_cast<int>(body.size()), 1, 1, false);
    // The peer reads it with the same key ...
    std::string stream = r.frames[0];
    WireMessage m;
    ASSERT_EQ(testsupport::decodeFrame(stream, m), testsupport::WireResult::kOk);
    EXPECT_EQ(m.body, body);
    // Codec and peer take the table from the same process-wide store. Resetting it makes the peer
    // fail on the frame below and also restores the defaults for later tests.
    zq::keys::resetKeys();
    // ... and not with the default one.
    stream = r.frames[0];
    EXPECT_NE(testsupport::decodeFrame(stream, m), testsupport::WireResult::kOk);
}

}  // namespace
