// Byte buffer, CRC-32, zlib, AES, MD5, hex and request helpers, deployment keys.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "network/Buffer.h"
#include "network/CRC32.h"
#include "network/DeploymentKeys.h"
#include "network/Flate.h"
#include "network/Qem.h"
#include "network/Rijndael.h"
#include "tests/support/FrameWire.h"

namespace {

// Takes two digits at a time, so "0a10" gives 10 and 16. A lone digit at the end is ignored, and
// stoi throws on a pair that does not start with a hex digit.
std::vector<unsigned char> fromHex(const std::string& hex) {
    std::vector<unsigned char> out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

std::string randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng());
    return s;
}

// ---- CBuffer ----

TEST(Buffer, GrowsInWholeKilobytesAndNeverShrinks) {
    CBuffer b;
    EXPECT_EQ(b.GetMemSize(), 0u);
    EXPECT_EQ(b.GetBufferLen(), 0u);
    b.WriteInt8(1);
    EXPECT_EQ(b.GetMemSize(), 1024u);
    std::string more(1024, 'x');
    // One byte is already held, so 1 + 1024 = 1025 bytes no longer fit the first kilobyte and the
    // capacity goes to 2048.
    b.Write(more.data(), 1024);
    EXPECT_EQ(b.GetBufferLen(), 1025u);
    EXPECT_EQ(b.GetMemSize(), 2048u);
    b.Delete(1025);
    EXPECT_EQ(b.GetBufferLen(), 0u);
    EXPECT_EQ(b.GetMemSize(), 2048u);
    EXPECT_EQ(b.ReAllocateBuffer(100), 0u);  // already large enough
    // The result is the new capacity, rounded up to whole kilobytes: 3000 becomes 3 * 1024 = 3072.
    // A result of 0 means that nothing had to grow.
    EXPECT_EQ(b.ReAllocateBuffer(3000), 3072u);
}

TEST(Buffer, ClearOnNewBufferAllocatesOneKilobyte) {
    CBuffer b;
    b.ClearBuffer();
    EXPECT_EQ(b.GetMemSize(), 1024u);
    EXPECT_EQ(b.GetBufferLen(), 0u);
}

TEST(Buffer, BigEndianWritersAndOverwrites) {
    CBuffer b;
    b.WriteBeInt32(0x01020304u);
    b.WriteBeInt16(0x0506);
    b.WriteInt8(0x07);
    ASSERT_EQ(b.GetBufferLen(), 7u);
    EXPECT_EQ(std::memcmp(b.GetBuffer(), "\x01\x02\x03\x04\x05\x06\x07", 7), 0);
    // The second argument is an offset into existing data, and the result is the number of bytes
    // written. Offset 3 plus 4 bytes ends exactly at the length of 7, so it is the last position
    // that fits.
    EXPECT_EQ(b.WriteBeInt32(0xA0B0C0D0u, 3), 4u);
    EXPECT_EQ(std::memcmp(b.GetBuffer(), "\x01\x02\x03\xA0\xB0\xC0\xD0", 7), 0);
    EXPECT_EQ(b.WriteBeInt32(1, 4), 0u);  // would pass the end of the data
    // An overwrite never extends the data: offset 7 equals the length and is refused, although the
    // allocated kilobyte has room. Offset 6 is the last byte.
    EXPECT_EQ(b.WriteInt8(9, 7), 0u);
    EXPECT_EQ(b.WriteInt8(9, 6), 1u);
}

TEST(Buffer, ReadDeleteAndInsertWorkFromTheFront) {
    CBuffer b;
    b.Write("world", 5);
    b.Insert("hello ", 6);
    ASSERT_EQ(b.GetBufferLen(), 11u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b.GetBuffer()), 11), "hello world");
    // The array starts zeroed and is longer than the text, so the string comparison below finds a
    // terminator after the bytes that were read.
    char out[16] = {};
    EXPECT_EQ(b.Read(out, 6), 6u);
    EXPECT_STREQ(out, "hello ");
    // Asking for more than the length copies only what there is.
    std::memset(out, 0, sizeof out);
    // Read also removes what it returns. The 6 bytes taken before are gone, which leaves 5 for
    // this call and none after it.
    EXPECT_EQ(b.Read(out, 100), 5u);
    EXPECT_STREQ(out, "world");
    EXPECT_EQ(b.GetBufferLen(), 0u);
    b.Write("abc", 3);
    // The capacity is 1024 here. A count above it is rejected as a whole, while a count between
    // length and capacity, like the 10 below, is cut down to the length.
    EXPECT_EQ(b.Delete(5000), 0u);  // beyond the capacity: nothing
    EXPECT_EQ(b.GetBufferLen(), 3u);
    EXPECT_EQ(b.Delete(10), 3u);  // beyond the length: everything
    EXPECT_EQ(b.GetBufferLen(), 0u);
}

TEST(Buffer, CopyAndScan) {
    CBuffer a;
    a.Write("key=value;", 10);
    CBuffer b;
    b.Write("old", 3);
    b.Copy(a);
    // Copy replaces the old content; appending would have given 13 bytes.
    ASSERT_EQ(b.GetBufferLen(), 10u);
    // Scan returns the position just after the match. "=" sits at index 3, which gives 4, and
    // "value" covers 4 to 8, which gives 9. A hit can therefore not be 0, and 0 is free to mean
    // not found.
    EXPECT_EQ(b.Scan("=", 0), 4);
    EXPECT_EQ(b.Scan("value", 2), 9);
    EXPECT_EQ(b.Scan("zzz", 0), 0);
    // A start beyond the 10 bytes of data is an error of its own, told apart from a failed search.
    EXPECT_EQ(b.Scan("k", 11), -1);
}

// ---- CRC-32 ----

TEST(Crc32, CheckValueAndEmptyInput) {
    EXPECT_EQ(CCRC_32::CalcCRC("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(CCRC_32::CalcCRC("", 0), 0u);
    // A null pointer gives 0 whatever length is claimed, the same value as for empty input.
    EXPECT_EQ(CCRC_32::CalcCRC(nullptr, 5), 0u);
    // The raw update is the table recurrence without the complements.
    EXPECT_EQ(CCRC_32::Calculate("123456789", 9, 0xFFFFFFFFu) ^ 0xFFFFFFFFu, 0xCBF43926u);
    EXPECT_EQ(CCRC_32::Table()[1], 0x77073096u);
    // Reflect mirrors the lowest bits of the given width: in 8 bits, bit 0 moves to bit 7. The
    // next line turns the usual CRC-32 polynomial into the reversed form that the table is built
    // on.
    EXPECT_EQ(CCRC_32::Reflect(0x1u, 8), 0x80u);
    EXPECT_EQ(CCRC_32::Reflect(0x04C11DB7u, 32), 0xEDB88320u);
}

// ---- zlib ----

TEST(Flate, DeflateThenInflateOf70000Bytes) {
    std::string plain;
    // A 15 character phrase repeats, shifted by 0, 1 or 2 every 997 bytes. At i = 1000 the index
    // is 10 and the shift 1, so 'g' becomes 'h'. The text packs well, yet is longer than the 32
    // KiB window of deflate.
    for (int i = 0; i < 70000; ++i) plain.push_back(static_cast<char>("huzi card game "[i % 15] + (i / 997) % 3));
    CBuffer packed;
    ASSERT_EQ(CFlate::Deflate(packed, reinterpret_cast<const unsigned char*>(plain.data()), 70000), kFlateOk);
    // Guards the pointer arithmetic below, which reads the first byte and the last four.
    ASSERT_GT(packed.GetBufferLen(), 6u);
    const unsigned char* p = packed.GetBuffer();
    unsigned n = packed.GetBufferLen();
    EXPECT_EQ(p[0], 0x78);  // zlib header
    // Sync-flushed, never finished: ends with the empty stored block.
    EXPECT_EQ(std::memcmp(p + n - 4, "\x00\x00\xff\xff", 4), 0);
    CBuffer unpacked;
    ASSERT_EQ(CFlate::Inflate(unpacked, packed, 1u << 20), kFlateOk);
    ASSERT_EQ(unpacked.GetBufferLen(), 70000u);
    EXPECT_EQ(std::memcmp(unpacked.GetBuffer(), plain.data(), 70000), 0);
    // An independent inflater reads the same stream.
    std::string other;
    // If Deflate and Inflate shared the same mistake they would still agree with each other, so
    // the stream is also read by the peer's inflater.
    ASSERT_TRUE(testsupport::inflateStream(std::string(reinterpret_cast<const char*>(p), n), other));
    EXPECT_EQ(other, plain);
}

TEST(Flate, EmptyInputGivesEmptyOutput) {
    CBuffer out;
    // No input gives no output at all, not even a zlib header, and a null pointer is accepted when
    // the length is 0. Inflate mirrors this, so an empty body survives both directions.
    EXPECT_EQ(CFlate::Deflate(out, nullptr, 0), kFlateOk);
    EXPECT_EQ(out.GetBufferLen(), 0u);
    EXPECT_EQ(CFlate::Inflate(out, nullptr, 0, 100), kFlateOk);
    EXPECT_EQ(out.GetBufferLen(), 0u);
}

TEST(Flate, DamagedOrOversizedStreamsFail) {
    std::string zeros(100000, '\0');
    std::string packed = testsupport::deflateSync(zeros);
    CBuffer out;
    const auto* p = reinterpret_cast<const unsigned char*>(packed.data());
    // The limit is inclusive: 100000 zeros fail with 99999 and pass with 100000. On failure the
    // output is left empty, so a caller cannot take a cut-off result for a whole one.
    EXPECT_EQ(CFlate::Inflate(out, p, static_cast<unsigned>(packed.size()), 99999), kFlateTooLarge);
    EXPECT_EQ(out.GetBufferLen(), 0u);
    EXPECT_EQ(CFlate::Inflate(out, p, static_cast<unsigned>(packed.size()), 100000), kFlateOk);
    EXPECT_EQ(out.GetBufferLen(), 100000u);
    // The first two bytes form a valid zlib header, so the error has to come from the data behind
    // it. The low three bits of 0xff mark a final block of type 3, which deflate reserves.
    std::string junk = "\x78\x9c" + randomBytes(64, 3);
    junk[2] = '\xff';  // an invalid block type
    EXPECT_EQ(CFlate::Inflate(out, reinterpret_cast<const unsigned char*>(junk.data()),
                              static_cast<unsigned>(junk.size()), 1000),
              kFlateError);
    // Both outputs start with values that a failing call must overwrite. The bogus pointer is
    // never followed; it only shows that null was really stored.
    unsigned char* arr = reinterpret_cast<unsigned char*>(1);
    unsigned arrLen = 7;
    EXPECT_EQ(QemDecompressZip(reinterpret_cast<const unsigned char*>(junk.data()), static_cast<unsigned>(junk.size()),
                               &arr, &arrLen, 1000),
              0);
    EXPECT_EQ(arr, nullptr);
    EXPECT_EQ(arrLen, 0u);
}

TEST(Flate, CompresserNeedsTheMethodAndADirection) {
    CCompresser c;
    CBuffer out;
    const unsigned char data[] = "abcabcabc";
    // Compression takes the method bit 0x400 together with a direction, 0x001 to pack and 0x002 to
    // unpack. Either part alone is refused with 0. The length of 9 leaves out the terminator of
    // the literal.
    EXPECT_EQ(c.Compress(data, 9, out, 0x001), 0);
    EXPECT_EQ(c.Compress(data, 9, out, 0x400), 0);
    ASSERT_EQ(c.Compress(data, 9, out, 0x401), 1);
    CBuffer back;
    ASSERT_EQ(c.Compress(out.GetBuffer(), out.GetBufferLen(), back, 0x402), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back.GetBuffer()), back.GetBufferLen()), "abcabcabc");
}

// ---- AES ----

TEST(Aes, Fips197Vector) {
    auto key = fromHex("000102030405060708090a0b0c0d0e0f");
    auto plain = fromHex("00112233445566778899aabbccddeeff");
    CRijndael aes;
    ASSERT_TRUE(aes.set_key(key.data(), 128));
    // The 128 passed to set_key counts bits, hence the 16 byte key. The same object then serves
    // both directions, so one key setup has to prepare encryption and decryption.
    unsigned char out[16], back[16];
    aes.encrypt(plain.data(), out);
    EXPECT_EQ(to_hex(out, 16), "69c4e0d86a7b0430d8cdb78070b4c55a");
    aes.decrypt(out, back);
    EXPECT_EQ(std::memcmp(back, plain.data(), 16), 0);
    EXPECT_FALSE(aes.set_key(key.data(), 64));  // 2 key words: not AES
    EXPECT_STREQ(CRijndael::name(), "rijndael");
}

// Keeps two lengths apart that differ for whole blocks: the size the cipher reports and the bytes
// it really puts into the output.
struct PaddingCase {
    bool encrypt;
    unsigned inLen;
    unsigned reported;
    unsigned written;
};

TEST(Aes, ReportedAndWrittenLengthsOfZeroPadding) {
    // The reported length is inLen / 16 + 1 blocks, while the written length is inLen rounded up
    // to a block. For 17 bytes both are 32, but for 16 they are 32 and 16, so a multiple of 16 is
    // reported one block longer than it is written.
    const PaddingCase cases[] = {
        {true, 16, 32, 16}, {true, 17, 32, 32}, {true, 0, 16, 0}, {false, 32, 48, 32}, {true, 5, 16, 16},
    };
    auto key = fromHex("2b7e151628aed2a6abf7158809cf4f3c");
    for (const PaddingCase& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.encrypt ? "encrypt " : "decrypt ") << c.inLen);
        std::vector<unsigned char> in(c.inLen, 0x5A);
        // The filler makes each byte the cipher touches visible, and 64 bytes hold even the
        // largest reported length, 48.
        std::vector<unsigned char> out(64, 0xEE);
        CEncrypter e;
        unsigned reported = 0;
        int flags = 0x100 | (c.encrypt ? 1 : 2);
        // With a null output the call only reports the length. A caller can size its buffer this
        // way and then repeat the call with the same flags.
        ASSERT_EQ(e.Encrypt(key.data(), 128, in.data(), c.inLen, nullptr, &reported, flags), 1);
        EXPECT_EQ(reported, c.reported);
        ASSERT_EQ(e.Encrypt(key.data(), 128, in.data(), c.inLen, out.data(), &reported, flags), 1);
        std::vector<unsigned char> k(key.begin(), key.end());
        std::string expected = testsupport::aesEcb(std::string(in.begin(), in.end()), k, c.encrypt);
        ASSERT_EQ(expected.size(), c.written);
        EXPECT_EQ(std::string(out.begin(), out.begin() + c.written), expected);
        // The extra reported block must stay as the caller left it. A caller that sends the full
        // reported length has to clear the buffer first if it wants zeros there.
        for (unsigned i = c.written; i < out.size(); ++i) ASSERT_EQ(out[i], 0xEE) << i;
    }
}

TEST(Aes, PartialLastBlockIsZeroPaddedAndDecryptsBack) {
    auto key = fromHex("000102030405060708090a0b0c0d0e0f");
    std::string plain = "seventeen bytes!!";
    CEncrypter e;
    // By the rule above, decrypting 32 bytes reports 48 in n but writes only 32, so back is large
    // enough.
    unsigned char cipher[32], back[32];
    unsigned n = 0;
    ASSERT_EQ(e.Encrypt(key.data(), 128, reinterpret_cast<const unsigned char*>(plain.data()), 17, cipher, &n, 0x101),
              1);
    ASSERT_EQ(e.Encrypt(key.data(), 128, cipher, 32, back, &n, 0x102), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back), 17), plain);
    // 17 bytes fill one block and one byte of the next. The 15 bytes added come back as zeros and
    // are not removed, so the caller has to know the true length.
    for (int i = 17; i < 32; ++i) EXPECT_EQ(back[i], 0) << i;
    // The same as the independent cipher of the test peer.
    std::vector<unsigned char> k(key.begin(), key.end());
    EXPECT_EQ(testsupport::aesEcb(plain, k, true), std::string(reinterpret_cast<char*>(cipher), 32));
    // The flags follow the pattern of the compressor, with 0x100 as the method bit and 1 or 2 as
    // the direction. The call fails with 0 when either is missing.
    EXPECT_EQ(e.Encrypt(key.data(), 128, cipher, 32, back, &n, 0x002), 0);  // no method bit
    EXPECT_EQ(e.Encrypt(key.data(), 128, cipher, 32, back, &n, 0x100), 0);  // no direction
}

// ---- MD5, hex, request helpers ----

TEST(Md5, Rfc1321Vectors) {
    // The lengths matter as well as the text: 62 bytes leave no room for the padding byte and the
    // 8 byte bit count in the first 64 byte block, and 80 bytes fill more than one block.
    const std::pair<std::string, std::string> vectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& v : vectors) {
        QemMD5Context ctx;
        // A null state selects the standard starting values. The context has to be initialised
        // again before it can take another message, as is done for the bytewise pass.
        QemMD5Init(&ctx, nullptr);
        QemMD5Update(&ctx, reinterpret_cast<const unsigned char*>(v.first.data()), v.first.size());
        QemMD5Final(&ctx);
        EXPECT_EQ(to_hex(ctx.digest, 16), v.second) << '"' << v.first << '"';
        // Fed one byte at a time, across block boundaries.
        QemMD5Init(&ctx, nullptr);
        // Each call adds a single byte, so the context must collect partial blocks and run the
        // transform exactly when 64 bytes are there.
        for (char c : v.first) QemMD5Update(&ctx, reinterpret_cast<const unsigned char*>(&c), 1);
        QemMD5Final(&ctx);
        EXPECT_EQ(to_hex(ctx.digest, 16), v.second) << "bytewise \"" << v.first << '"';
    }
}

TEST(Md5, CustomInitialStateIsUsed) {
    const uint32_t standard[4] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u};
    const uint32_t custom[4] = {1, 2, 3, 4};
    auto digest = [](const uint32_t* state) {
        QemMD5Context ctx;
        QemMD5Init(&ctx, state);
        QemMD5Update(&ctx, reinterpret_cast<const unsigned char*>("abc"), 3);
        QemMD5Final(&ctx);
        return to_hex(ctx.digest, 16);
    };
    // Passing the standard words explicitly gives the known digest of "abc", which shows that the
    // supplied state is used in the expected word order.
    EXPECT_EQ(digest(standard), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_NE(digest(custom), digest(nullptr));
    char out[40] = {};
    unsigned n = 40;
    // n goes in as the room in out, and the result is the number of hex digits stored, 32 for a
    // whole digest. The array is zeroed first, so the text is terminated.
    EXPECT_EQ(CEncrypter::EncodePassword(custom, reinterpret_cast<const unsigned char*>("abc"), 3, out, &n), 32);
    EXPECT_EQ(std::string(out), digest(custom));
    n = 8;
    std::memset(out, 0, sizeof out);
    // With room for only 8, the digest is cut to its first 8 digits rather than refused.
    EXPECT_EQ(CEncrypter::EncodePassword(nullptr, reinterpret_cast<const unsigned char*>("abc"), 3, out, &n), 8);
    EXPECT_EQ(std::string(out), "90015098");
}

TEST(Hex, LowerCaseHighNibbleFirst) {
    const unsigned char bytes[] = {0x00, 0xFF, 0x10};
    EXPECT_EQ(to_hex(bytes, 3), "00ff10");
    std::string s = "x";
    // The conversion appends to the string and does not replace it, so the "x" stays in front.
    QemConvertHexToStr(bytes, 3, s);
    EXPECT_EQ(s, "x00ff10");
    EXPECT_EQ(to_hex(bytes, 0), "");
}

TEST(RequestHelpers, ClearAndCopy) {
    // Clearing accepts a null request, and below it a request whose body is null.
    QemClearRequest(nullptr);
    REQUEST empty{};
    QemClearRequest(&empty);
    EXPECT_EQ(empty.body, nullptr);

    REQUEST src{};
    src.kind = 2;
    src.id = 60090;
    src.bodyLength = 3;
    src.body = new char[3]{'a', 'b', 'c'};
    REQUEST dst{};
    QemCopyRequest(&dst, &src);
    EXPECT_EQ(dst.id, 60090);
    // The copy must have a body of its own, because each request is cleared separately afterwards.
    // The body has no terminator, so it is compared by its length of 3.
    ASSERT_NE(dst.body, src.body);
    EXPECT_EQ(std::string(dst.body, 3), "abc");
    QemClearRequest(&src);
    QemClearRequest(&dst);
    EXPECT_EQ(src.body, nullptr);
    EXPECT_EQ(dst.body, nullptr);
}

TEST(RequestHelpers, UniqueIdAlternatesThreeWithADigit) {
    char a[32] = {}, b[32] = {};
    ASSERT_EQ(QemCreateUniqueID(a), 1);
    ASSERT_EQ(QemCreateUniqueID(b), 1);
    ASSERT_EQ(std::strlen(a), 31u);
    // The id is 31 characters plus a terminator, which fills the array of 32. Even positions hold
    // '3' and odd ones a digit, so 16 characters are fixed and 15 vary.
    for (int i = 0; i < 31; ++i) {
        if (i % 2 == 0) EXPECT_EQ(a[i], '3') << i;
        else EXPECT_TRUE(a[i] >= '0' && a[i] <= '9') << i;
    }
    // Reseeded from the time in seconds: two ids of the same second agree.
    if (std::string(a) != std::string(b)) {
        // The two ids can differ if the clock moved to the next second between the calls. A new
        // pair taken right afterwards falls within one second, so the comparison below holds.
        ASSERT_EQ(QemCreateUniqueID(a), 1);
        ASSERT_EQ(QemCreateUniqueID(b), 1);
    }
    EXPECT_STREQ(a, b);
    int number = -1;
    EXPECT_EQ(QemCreateRandomNumbers(&number, 9), 0);
    EXPECT_EQ(QemCreateRandomNumbers(&number, 4), 1);
    // Four digits mean a value from 0 to 9999. The variable started at -1, so a call that reported
    // success without storing anything would fail here.
    EXPECT_TRUE(number >= 0 && number <= 9999);
}

// ---- Deployment keys ----

class KeysTest : public ::testing::Test {
protected:
    // The key store is shared by the whole process, and this runs even when an ASSERT leaves a
    // test early, so replaced keys do not reach the tests that follow.
    void TearDown() override { zq::keys::resetKeys(); }
};

TEST_F(KeysTest, FrameKeyTableHasItsLengthAndCanBeReplaced) {
    std::vector<unsigned char> table;
    ASSERT_EQ(zq::keys::getKey(zq::keys::kFrameKeyTable, table), zq::keys::kOk);
    EXPECT_EQ(table.size(), zq::keys::kFrameKeyTableSize);
    EXPECT_EQ(zq::keys::keyLength(zq::keys::kFrameKeyTable), 128u);
    std::vector<unsigned char> mine(128, 0x42);
    // The length must be exactly the 128 bytes of the table. A shorter key is refused, not padded,
    // and an unknown name is reported with a different code.
    EXPECT_EQ(zq::keys::setKey(zq::keys::kFrameKeyTable, mine.data(), 16), zq::keys::kBadLength);
    EXPECT_EQ(zq::keys::setKey("no_such_key", mine.data(), 128), zq::keys::kUnknownKey);
    ASSERT_EQ(zq::keys::setKey(zq::keys::kFrameKeyTable, mine.data(), 128), zq::keys::kOk);
    std::vector<unsigned char> now;
    zq::keys::getKey(zq::keys::kFrameKeyTable, now);
    EXPECT_EQ(now, mine);
    zq::keys::resetKeys();
    zq::keys::getKey(zq::keys::kFrameKeyTable, now);
    // A reset has to bring back the very table read at the start, not just one of the right
    // length.
    EXPECT_EQ(now, table);
}

TEST_F(KeysTest, KeyFileIsAppliedOnlyWhenEveryLineIsValid) {
    // mkstemp writes the chosen name over the X characters, so the path has to be a writable array
    // and not a pointer to a literal.
    char path[] = "/tmp/keysXXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    std::vector<unsigned char> before;
    zq::keys::getKey(zq::keys::kFrameKeyTable, before);
    // Opening with "w" truncates the file, so each call replaces the whole content and no line of
    // the previous case remains.
    auto write = [&](const std::string& text) {
        FILE* f = std::fopen(path, "w");
        std::fputs(text.c_str(), f);
        std::fclose(f);
    };
    const std::string hex128 = std::string(256, 'a');
    // A value that is valid hex but has the wrong size gives kBadLength: "abcd" is 2 bytes. An odd
    // digit count of 255, a non-hex pair in a value of the right size, or no value at all makes
    // the line unreadable and gives kBadFile.
    const std::pair<std::string, int> bad[] = {
        {"frame_key_table abcd\n", zq::keys::kBadLength},
        {"frame_key_table " + std::string(255, 'a') + "\n", zq::keys::kBadFile},
        {"frame_key_table " + std::string(254, 'a') + "zz\n", zq::keys::kBadFile},
        {"other_key " + hex128 + "\n", zq::keys::kUnknownKey},
        {"frame_key_table\n", zq::keys::kBadFile},
    };
    for (const auto& b : bad) {
        write(b.first);
        EXPECT_EQ(zq::keys::loadKeyFile(path), b.second) << b.first.substr(0, 30);
        std::vector<unsigned char> now;
        zq::keys::getKey(zq::keys::kFrameKeyTable, now);
        // Checked after each failure, so a table that was partly written before the error was
        // noticed would show up.
        EXPECT_EQ(now, before);
    }
    // Also covers what the parser must skip: a comment line, an empty line, and a comment after a
    // value. The 256 digits 'a' become 128 bytes of 0xaa.
    write("# deployment keys\n\nframe_key_table " + hex128 + "  # comment\n");
    EXPECT_EQ(zq::keys::loadKeyFile(path), zq::keys::kOk);
    std::vector<unsigned char> now;
    zq::keys::getKey(zq::keys::kFrameKeyTable, now);
    EXPECT_EQ(now, std::vector<unsigned char>(128, 0xaa));
    EXPECT_EQ(zq::keys::loadKeyFile("/nonexistent/keys"), zq::keys::kBadFile);

    // Settings take their value as text, and apply only with the rest of the file.
    const std::string proxy = zq::keys::getSetting(zq::keys::kPayProxyServer);
    // The first line is valid and the second is not. The setting must keep its old value, so lines
    // cannot be applied as they are read; the whole file has to be checked first.
    write("pay_proxy_server http://pay.example/\nother_key " + hex128 + "\n");
    EXPECT_EQ(zq::keys::loadKeyFile(path), zq::keys::kUnknownKey);
    EXPECT_EQ(zq::keys::getSetting(zq::keys::kPayProxyServer), proxy);
    write("pay_proxy_server http://pay.example/\n");
    EXPECT_EQ(zq::keys::loadKeyFile(path), zq::keys::kOk);
    EXPECT_EQ(zq::keys::getSetting(zq::keys::kPayProxyServer), "http://pay.example/");
    std::remove(path);
}

TEST_F(KeysTest, SigningTextsAndBaseAddressesHaveDefaults) {
    // Pairs each signing text with the length its default must have, so a truncated or extended
    // default is noticed without spelling out its value here.
    const std::pair<const char*, std::size_t> texts[] = {{zq::keys::kPayRequestKey, 64},
                                                         {zq::keys::kActivityKey, 16},
                                                         {zq::keys::kPhoneBindingPrefix, 13},
                                                         {zq::keys::kFeedbackKey, 12}};
    for (const auto& t : texts) {
        const std::string value = zq::keys::getKeyText(t.first);
        EXPECT_EQ(value.size(), t.second) << t.first;
        EXPECT_EQ(value.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789"), std::string::npos) << t.first;
    }
    EXPECT_EQ(zq::keys::keyLength(zq::keys::kPayConfigKeyTable), 128u);
    for (const char* name : {zq::keys::kVersionServer, zq::keys::kActivityServer, zq::keys::kPayProxyServer,
                             zq::keys::kStaticServer, zq::keys::kFeedbackServer}) {
        const std::string base = zq::keys::getSetting(name);
        // rfind with position 0 can match only at the start, which makes it a prefix test.
        EXPECT_EQ(base.rfind("http://", 0), 0u) << name;
        EXPECT_EQ(base.back(), '/') << name;
    }
    // Reading an unknown setting gives an empty string and no error code, while writing one is
    // refused. A misspelled name therefore shows up only on the write.
    EXPECT_EQ(zq::keys::getSetting("no_such_setting"), "");
    EXPECT_EQ(zq::keys::setSetting("no_such_setting", "x"), zq::keys::kUnknownKey);
    ASSERT_EQ(zq::keys::setSetting(zq::keys::kStaticServer, "http://127.0.0.1:9/"), zq::keys::kOk);
    EXPECT_EQ(zq::keys::getSetting(zq::keys::kStaticServer), "http://127.0.0.1:9/");
}

TEST_F(KeysTest, KeyFileNamedByTheEnvironmentMustBeUsable) {
    char path[] = "/tmp/keysXXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const std::string good = "frame_key_table " + std::string(256, 'b') + "\n";
    // This is the POSIX write on the descriptor from mkstemp. Its signed count is compared with
    // the full size, so a short write stops the test here instead of looking like a bad key file
    // later.
    ASSERT_EQ(write(fd, good.data(), good.size()), static_cast<ssize_t>(good.size()));
    close(fd);
    std::vector<unsigned char> table;
    std::string message;
    // Unset: the defaults, no error.
    unsetenv(zq::keys::kKeysFileVariable);
    EXPECT_EQ(zq::keys::loadEnvironmentKeyFile(&message), zq::keys::kOk);
    // A usable file is applied.
    setenv(zq::keys::kKeysFileVariable, path, 1);
    EXPECT_EQ(zq::keys::loadEnvironmentKeyFile(&message), zq::keys::kOk);
    ASSERT_EQ(zq::keys::getKey(zq::keys::kFrameKeyTable, table), zq::keys::kOk);
    EXPECT_EQ(table, std::vector<unsigned char>(128, 0xbb));
    // An unreadable or unparsable one is an error that names it, and no key
    // falls back to its default.
    const std::string unparsable = std::string(path) + ".bad";
    FILE* f = std::fopen(unparsable.c_str(), "w");
    std::fputs("frame_key_table zz\n", f);
    std::fclose(f);
    for (const std::string& bad : {std::string("/nonexistent/keys"), unparsable}) {
        SCOPED_TRACE(bad);
        // Drops the table that the usable file had installed, so the kBadFile from getKey below
        // comes from this failed load alone.
        zq::keys::resetKeys();
        setenv(zq::keys::kKeysFileVariable, bad.c_str(), 1);
        message.clear();
        EXPECT_EQ(zq::keys::loadEnvironmentKeyFile(&message), zq::keys::kBadFile);
        EXPECT_NE(message.find(bad), std::string::npos) << message;
        EXPECT_NE(message.find(zq::keys::kKeysFileVariable), std::string::npos) << message;
        // After a failed load even getKey refuses, instead of handing out the default table. A
        // wrong path in the environment thus stops the program from running on keys nobody chose.
        EXPECT_EQ(zq::keys::getKey(zq::keys::kFrameKeyTable, table), zq::keys::kBadFile);
    }
    // TearDown resets the keys but not the environment, so the variable has to be removed here or
    // later tests in this process would still see it.
    unsetenv(zq::keys::kKeysFileVariable);
    std::remove(path);
    std::remove(unparsable.c_str());
}

}  // namespace
