#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Charset.h"
#include "core/WeCsc.h"
#include "engine/Director.h"
#include "engine/Objects.h"

namespace {

std::string toUtf8(const std::string& gbk) { return Charset::convertToString(Charset::kGbkToUtf8, gbk); }
std::string toGbk(const std::string& utf8) { return Charset::convertToString(Charset::kUtf8ToGbk, utf8); }

TEST(CharsetTest, GbkAndUtf8RoundTrip) {
    struct Case {
        std::string gbk;
        std::string utf8;
    } cases[] = {
        {"\xD6\xD0", "\xE4\xB8\xAD"},                            // 中: 2 GBK bytes, 3 UTF-8 bytes
        {"abc", "abc"},                                          // ASCII passes through
        {"\xBA\xFA\xD7\xD3 42", "\xE8\x83\xA1\xE5\xAD\x90 42"},  // 胡子 42
        {"\xA1\xA1", "\xE3\x80\x80"},                            // ideographic space
        {"\x80", "\xE2\x82\xAC"},                                // the one single byte above ASCII
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toUtf8(c.gbk), c.utf8) << c.utf8;
        EXPECT_EQ(toGbk(c.utf8), c.gbk) << c.utf8;
    }
}

TEST(CharsetTest, GbkDecodingEdgeCases) {
    // A lone lead byte at the end: everything before it is converted.
    EXPECT_EQ(toUtf8("ab\xD6"), "ab");
    EXPECT_EQ(toUtf8("\xD6"), "");
    // An unmapped pair becomes U+FFFD (0xFF is no lead byte of any mapping).
    EXPECT_EQ(toUtf8("\xFF\xA1x"), "\xEF\xBF\xBDx");
    // A lead byte followed by a byte that cannot trail: one U+FFFD, and the
    // following ASCII byte is kept.
    EXPECT_EQ(toUtf8(std::string("\xD6\x0Ax", 3)), "\xEF\xBF\xBD\nx");
    // Embedded NULs are characters like any other.
    EXPECT_EQ(toUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
}

TEST(CharsetTest, Utf8EncodingEdgeCases) {
    // A character outside GBK (an emoji, 4 UTF-8 bytes) is one "?" and what
    // follows is intact.
    EXPECT_EQ(toGbk("\xF0\x9F\x98\x80\xE4\xB8\xAD!"), "?\xD6\xD0!");
    // A basic-plane character without a GBK form.
    EXPECT_EQ(toGbk("\xE0\xB8\x81"
                    "a"),
              "?a");  // Thai KO KAI
    // Malformed sequences: stray continuation byte, bad lead, interrupted
    // sequence; each is one "?" and the next character survives.
    EXPECT_EQ(toGbk("\x80"
                    "a"),
              "?a");
    EXPECT_EQ(toGbk("\xFF"
                    "a"),
              "?a");
    EXPECT_EQ(toGbk("\xE4\xB8"
                    "a"),
              "?a");
    // Overlong and surrogate forms are rejected.
    EXPECT_EQ(toGbk("\xC0\xAF"), "??");
    EXPECT_EQ(toGbk("\xED\xA0\x80"), "???");
    // A sequence cut off by the end of the input ends the conversion.
    EXPECT_EQ(toGbk("a\xE4\xB8"), "a");
    EXPECT_EQ(toGbk("a\xF0\x9F\x98"), "a");
}

TEST(CharsetTest, TruncatedInputNeverReadsPastItsEnd) {
    // Each prefix sits in its own exact-size heap block, so reading one byte
    // too far is caught by the address sanitizer.
    const std::string samples[] = {"\xD6\xD0\xBA\xFA", "\xE4\xB8\xAD\xF0\x9F\x98\x80"};
    for (int mode : {Charset::kGbkToUtf8, Charset::kUtf8ToGbk}) {
        for (const std::string& s : samples) {
            for (size_t n = 0; n <= s.size(); ++n) {
                std::vector<char> block(s.begin(), s.begin() + static_cast<long>(n));
                Charset::convertToString(mode, block.data(), static_cast<long>(block.size()));
            }
        }
    }
    EXPECT_EQ(Charset::convertToString(Charset::kGbkToUtf8, nullptr, 5), "");
    EXPECT_EQ(Charset::convertToString(Charset::kGbkToUtf8, "abc", -1), "");
}

TEST(CharsetTest, EngineStringForm) {
    eng::String* s = Charset::convert(Charset::kGbkToUtf8, "\xD6\xD0", 2);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getString(), "\xE4\xB8\xAD");
    EXPECT_EQ(Charset::convert(Charset::kUtf8ToGbk, "\xE4\xB8\xAD", 3)->getString(), "\xD6\xD0");
    eng::Director::getInstance()->mainLoop();  // the strings are autoreleased
}

TEST(CharsetTest, PurgeMakesTheConvertersAgain) {
    EXPECT_EQ(toUtf8("\xD6\xD0"), "\xE4\xB8\xAD");
    Charset::purgeCharset();
    EXPECT_EQ(toUtf8("\xD6\xD0"), "\xE4\xB8\xAD");
    Charset::purgeCharset();
    Charset::purgeCharset();
    EXPECT_EQ(toGbk("\xE4\xB8\xAD"), "\xD6\xD0");
}

class WeCscTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(WE_CSC_Create(&h_), WE_CSC_CREATE_OK); }
    void TearDown() override { WE_CSC_Delete(&h_); }

    std::string run(int from, int to, const std::string& in) {
        WE_CSC_CONVERT_FUNC fn = WE_CSC_FindFunctionByVal(h_, from, to);
        if (!fn) return "<none>";
        long inLen = static_cast<long>(in.size());
        long need = 0;
        EXPECT_EQ(fn(h_, in.data(), &inLen, nullptr, &need), WE_CSC_OK);
        std::string out(static_cast<size_t>(need) + 1, '\0');
        inLen = static_cast<long>(in.size());
        long cap = need;
        EXPECT_EQ(fn(h_, in.data(), &inLen, &out[0], &cap), WE_CSC_OK);
        EXPECT_EQ(cap, need);
        out.resize(static_cast<size_t>(cap));
        return out;
    }

    WE_HANDLE h_ = nullptr;
};

TEST_F(WeCscTest, CreateAndDelete) {
    EXPECT_EQ(WE_CSC_Create(nullptr), WE_CSC_CREATE_NULL_OUT);
    WE_HANDLE h = nullptr;
    ASSERT_EQ(WE_CSC_Create(&h), WE_CSC_CREATE_OK);
    EXPECT_NE(h, nullptr);
    WE_CSC_Delete(&h);
    EXPECT_EQ(h, nullptr);
    WE_CSC_Delete(&h);  // deleting again is harmless
    EXPECT_EQ(WE_CSC_FindFunctionByVal(nullptr, WE_CSC_GBK, WE_CSC_UTF_8), nullptr);
}

TEST_F(WeCscTest, TableConversions) {
    struct Case {
        int from, to;
        std::string in, out;
    } cases[] = {
        {WE_CSC_US_ASCII, WE_CSC_UTF_8, "Hi", "Hi"},
        {WE_CSC_ISO_8859_1, WE_CSC_UTF_8, "\xE9", "\xC3\xA9"},
        {WE_CSC_UTF_8, WE_CSC_ISO_8859_1, "\xC3\xA9\xE4\xB8\xAD", "\xE9?"},
        {WE_CSC_UTF_8, WE_CSC_US_ASCII, "a\xC3\xA9", "a?"},
        {WE_CSC_UTF_16BE, WE_CSC_UTF_8, std::string("\x4E\x2D\x00\x41", 4),
         "\xE4\xB8\xAD"
         "A"},
        {WE_CSC_UTF_16LE, WE_CSC_UTF_8, std::string("\x2D\x4E", 2), "\xE4\xB8\xAD"},
        {WE_CSC_UTF_16LE, WE_CSC_UTF_8, std::string("\x3D\xD8\x00\xDE", 4), "\xF0\x9F\x98\x80"},  // surrogate pair
        {WE_CSC_UTF_16LE, WE_CSC_UTF_8, std::string("\x00\xDE\x41\x00", 4),
         "\xEF\xBF\xBD"
         "A"},
        {WE_CSC_UTF_16, WE_CSC_UTF_8, std::string("\xFF\xFE\x41\x00", 4), "A"},
        {WE_CSC_UTF_16, WE_CSC_UTF_8, std::string("\xFE\xFF\x00\x41", 4), "A"},
        {WE_CSC_UTF_16, WE_CSC_UTF_8, std::string("\x00\x41", 2), "A"},  // no mark: big-endian
        {WE_CSC_UTF_8, WE_CSC_UTF_16, "A", std::string("\xFE\xFF\x00\x41", 4)},
        {WE_CSC_UTF_8, WE_CSC_UCS_2LE, "\xF0\x9F\x98\x80", "\xFD\xFF"},  // no surrogates in UCS-2
        {WE_CSC_UTF_8, WE_CSC_UTF_16BE, "\xF0\x9F\x98\x80", std::string("\xD8\x3D\xDE\x00", 4)},
        {WE_CSC_US_ASCII, WE_CSC_UTF_16LE, "A", std::string("A\0", 2)},
        {WE_CSC_UTF_16BE, WE_CSC_UTF_16LE, std::string("\x4E\x2D", 2), std::string("\x2D\x4E", 2)},
        {WE_CSC_ISO_8859_2, WE_CSC_UTF_8, "\xA1", "\xC4\x84"},  // A with ogonek
        {WE_CSC_UTF_8, WE_CSC_ISO_8859_2, "\xC4\x84", "\xA1"},
        {WE_CSC_ISO_8859_8, WE_CSC_UTF_8, "\xE0\xA1", "\xD7\x90\xEF\xBF\xBD"},  // alef, undefined byte
        {WE_CSC_UTF_8, WE_CSC_UTF_8,
         "a\xFF"
         "b\xE4\xB8\xAD",
         "ab\xE4\xB8\xAD"},  // only valid sequences
        {WE_CSC_UNICODE, WE_CSC_UTF_8, std::string("\x2D\x4E", 2), "\xE4\xB8\xAD"},
        {WE_CSC_UTF_8, WE_CSC_UNICODE, "\xE4\xB8\xAD", std::string("\x2D\x4E", 2)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.from, c.to, c.in), c.out) << c.from << " -> " << c.to;
    }
    EXPECT_EQ(WE_CSC_FindFunctionByVal(h_, WE_CSC_GBK, WE_CSC_UTF_16LE), nullptr);
}

TEST_F(WeCscTest, OutputFullStopsBeforeACharacter) {
    WE_CSC_CONVERT_FUNC fn = WE_CSC_FindFunctionByVal(h_, WE_CSC_GBK, WE_CSC_UTF_8);
    ASSERT_NE(fn, nullptr);
    const std::string in =
        "a\xD6\xD0"
        "b";
    long inLen = static_cast<long>(in.size());
    char out[3];
    long cap = 3;  // room for "a" and two of the three bytes of 中
    EXPECT_EQ(fn(h_, in.data(), &inLen, out, &cap), WE_CSC_OUTPUT_FULL);
    EXPECT_EQ(inLen, 1);
    EXPECT_EQ(cap, 1);
    long bad = -1;
    long cap2 = 0;
    EXPECT_EQ(fn(h_, in.data(), &bad, nullptr, &cap2), WE_CSC_BAD_ARGUMENT);
}

TEST_F(WeCscTest, FindByByteOrder) {
    struct Case {
        int source;
        std::string text;
        int expectBe;  // 1 big-endian, 0 little-endian
        long mark;
    } cases[] = {
        {WE_CSC_UTF_16, "\xFE\xFF", 1, 2},
        {WE_CSC_UTF_16, "\xFF\xFE", 0, 2},
        {WE_CSC_UTF_16, std::string("A\0", 2), 0, 0},
        {WE_CSC_UTF_16, std::string("\0A", 2), 1, 0},
        {WE_CSC_ISO_10646_UCS_2, "\xFF\xFE", 0, 2},
        {WE_CSC_UTF_16, "A", 1, 0},  // too short to tell: big-endian
    };
    for (const Case& c : cases) {
        long len = static_cast<long>(c.text.size());
        WE_CSC_CONVERT_FUNC fn = WE_CSC_FindFunctionByROM(h_, c.source, WE_CSC_UTF_8, c.text.data(), &len);
        int be = c.source == WE_CSC_UTF_16 ? WE_CSC_UTF_16BE : WE_CSC_UCS_2BE;
        int le = c.source == WE_CSC_UTF_16 ? WE_CSC_UTF_16LE : WE_CSC_UCS_2LE;
        EXPECT_EQ(fn, WE_CSC_FindFunctionByVal(h_, c.expectBe ? be : le, WE_CSC_UTF_8));
        EXPECT_EQ(len, c.mark);
    }
    long len = 2;
    EXPECT_EQ(WE_CSC_FindFunctionByROM(h_, WE_CSC_UTF_8, WE_CSC_UTF_16, "ab", &len),
              WE_CSC_FindFunctionByVal(h_, WE_CSC_UTF_8, WE_CSC_UTF_16BE));
}

TEST_F(WeCscTest, SingleCharacterHelpers) {
    uint32_t cp = 0;
    EXPECT_EQ(WE_CSC_Char_Utf8ToUnicode(h_, "\xE4\xB8\xAD", 3, &cp), 3);
    EXPECT_EQ(cp, 0x4E2Du);
    EXPECT_EQ(WE_CSC_Char_Utf8ToUnicode(h_, "\xE4\xB8", 2, &cp), 0);  // shorter than announced
    EXPECT_EQ(WE_CSC_Char_Utf8ToUnicode(h_, "\xFF", 1, &cp), -1);
    EXPECT_EQ(WE_CSC_Char_Utf8ToUnicode(h_, nullptr, 1, &cp), 0);
    char out[4];
    EXPECT_EQ(WE_CSC_Char_UnicodeToUtf8(h_, 0x41, out), 1);
    EXPECT_EQ(WE_CSC_Char_UnicodeToUtf8(h_, 0x4E2D, out), 3);
    EXPECT_EQ(WE_CSC_Char_UnicodeToUtf8(h_, 0x1F600, out), 4);
    EXPECT_EQ(WE_CSC_Char_UnicodeToUtf8(h_, 0x200000, out), 0);
}

TEST(MyCharsetTest, Lengths) {
    const char* text =
        "\xE4\xB8\xAD\xE6\x96\x87"
        "a";  // 中文a
    EXPECT_EQ(MyCharset::getUtf8StrLen(text), 3);
    EXPECT_EQ(MyCharset::getANSIPartLenFromUtf8Str(text), 1);
    EXPECT_EQ(MyCharset::getGBKStrlen(text), 7);
    EXPECT_EQ(MyCharset::getUtf8StrLen(nullptr), 0);
}

TEST(Base64Test, Rfc4648Vectors) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"", ""},
                 {"f", "Zg=="},
                 {"fo", "Zm8="},
                 {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="},
                 {"fooba", "Zm9vYmE="},
                 {"foobar", "Zm9vYmFy"}};
    for (const Case& c : cases) {
        EXPECT_EQ(base64Encode(reinterpret_cast<const unsigned char*>(c.in), static_cast<long>(strlen(c.in))), c.out);
    }
    // Longer than one internal block: the blocks join without padding inside.
    std::string big(3 * 256 * 1024 + 2, 'x');
    std::string enc = base64Encode(reinterpret_cast<const unsigned char*>(big.data()), static_cast<long>(big.size()));
    EXPECT_EQ(enc.size(), 4 * ((big.size() + 2) / 3));
    EXPECT_EQ(enc.find('='), enc.size() - 1);
}

}  // namespace
