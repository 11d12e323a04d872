/*
 * Checks the picture codecs and the font rasteriser through their public results. Pictures are
 * encoded, decoded again and compared pixel by pixel, both in memory and through files in a
 * temporary folder. Damaged input is decoded into a picture that already has content, which must
 * be unchanged after the refusal. The font part covers conversion between UTF-8 and code points,
 * then measuring, wrapping and drawing with whichever file the name Arial resolves to, so it
 * checks relations between sizes instead of exact widths.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/gl/FontRaster.h"
#include "engine/gl/Image.h"
#include "tests/support/ImageBytes.h"

namespace {

using eng::FontRaster;
using eng::Image;
using eng::Pixel;

std::string makeTempDir() {
    // mkdtemp() writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/huzi_image_XXXXXX";
    const char* d = mkdtemp(tmpl);
    return d ? std::string(d) + "/" : std::string("/tmp/");
}

TEST(Image, PngRoundTripKeepsEveryPixel) {
    // Unequal sides make a mix-up of rows and columns visible, and the two marked pixels sit in
    // opposite corners.
    Image img(5, 3, Pixel{10, 20, 30, 255});
    img.set(0, 0, Pixel{255, 0, 0, 255});
    img.set(4, 2, Pixel{0, 0, 255, 128});
    img.set(9, 9, Pixel{1, 1, 1, 1});  // outside: ignored
    const std::string png = img.encodePNG();
    ASSERT_FALSE(png.empty());
    Image back;
    ASSERT_TRUE(back.decodePNG(png));
    EXPECT_EQ(back.width(), 5);
    EXPECT_EQ(back.height(), 3);
    EXPECT_EQ(back.pixels(), img.pixels());
    // Reading outside the picture gives a default pixel, just as writing outside has no effect.
    EXPECT_EQ(back.at(-1, 0), Pixel());

    const std::string dir = makeTempDir();
    ASSERT_TRUE(img.savePNG(dir + "shot.png"));
    Image loaded;
    ASSERT_TRUE(loaded.loadPNG(dir + "shot.png"));
    EXPECT_EQ(loaded.pixels(), img.pixels());
    std::system(("rm -rf " + dir).c_str());
}

TEST(Image, MalformedDataIsRefusedAndLeavesThePictureAlone) {
    Image img(2, 2, Pixel{1, 2, 3, 4});
    // Its size and colour differ from img, so a refused decode that had already changed something
    // would show in the width or the pixel.
    const std::string good = Image(4, 4, Pixel{9, 9, 9, 255}).encodePNG();
    const std::string cases[] = {
        "", "not a png at all", good.substr(0, 8),  // the signature alone
        good.substr(0, good.size() / 2),            // cut in the middle
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(img.decodePNG(c));
        EXPECT_EQ(img.width(), 2);
        EXPECT_EQ(img.at(1, 1), (Pixel{1, 2, 3, 4}));
    }
    EXPECT_FALSE(img.loadPNG("/nonexistent/file.png"));
    // A side of zero or one above the maximum gives an empty picture, and an empty picture encodes
    // to an empty string.
    EXPECT_TRUE(Image(0, 5).empty());
    EXPECT_TRUE(Image(Image::kMaxSide + 1, 1).empty());
    EXPECT_EQ(Image().encodePNG(), "");
}

TEST(Image, JpegIsDecodedByItsBytesAndBrokenOnesAreRefused) {
    const std::string jpeg = testsupport::encodeJpeg(Image(16, 8, Pixel{200, 40, 40, 255}));
    Image back;
    ASSERT_TRUE(back.decode(jpeg));
    EXPECT_EQ(back.width(), 16);
    EXPECT_EQ(back.height(), 8);
    const Pixel p = back.at(7, 3);
    // JPEG is lossy, so the colours may be off by up to 8. It stores no alpha, and the decoded
    // pixels are fully opaque.
    EXPECT_NEAR(p.r, 200, 8);
    EXPECT_NEAR(p.g, 40, 8);
    EXPECT_NEAR(p.b, 40, 8);
    EXPECT_EQ(p.a, 255) << "opaque";
    Image png;
    // The same decode() call takes a PNG; there is no file name here, so the bytes alone decide.
    EXPECT_TRUE(png.decode(Image(2, 3, Pixel{1, 2, 3, 4}).encodePNG()));
    EXPECT_EQ(png.height(), 3);

    Image img(2, 2, Pixel{1, 2, 3, 4});
    const std::string cases[] = {
        "",
        "\xFF\xD8\xFF",
        std::string("\xFF\xD8\xFF\xE0") + std::string(40, '\x7F'),  // a start and then noise
        jpeg.substr(0, 40),                                         // cut inside the header
        "GIF89a and not a picture we read",
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(img.decode(c)) << c.size();
        EXPECT_EQ(img.width(), 2);
        EXPECT_EQ(img.at(1, 1), (Pixel{1, 2, 3, 4}));
    }
}

TEST(Image, PvrCczRoundTripAndLoadFileTellsTheFormats) {
    Image img(3, 2, Pixel{200, 100, 50, 255});
    img.set(2, 1, Pixel{1, 2, 3, 4});
    const std::string ccz = img.encodePVRCCZ();
    // The container starts with its four-byte signature.
    ASSERT_EQ(ccz.compare(0, 4, "CCZ!"), 0);
    Image back;
    ASSERT_TRUE(back.decodePVRCCZ(ccz));
    EXPECT_EQ(back.width(), 3);
    EXPECT_EQ(back.height(), 2);
    EXPECT_EQ(back.pixels(), img.pixels());

    const std::string dir = makeTempDir();
    ASSERT_TRUE(img.savePNG(dir + "a.png"));
    FILE* f = std::fopen((dir + "a.pvr.ccz").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(ccz.data(), 1, ccz.size(), f);
    std::fclose(f);
    // Both files hold the same picture, so one expected pixel list serves for both formats.
    for (const char* name : {"a.png", "a.pvr.ccz"}) {
        Image loaded;
        EXPECT_TRUE(loaded.loadFile(dir + name)) << name;
        EXPECT_EQ(loaded.pixels(), img.pixels()) << name;
    }
    std::system(("rm -rf " + dir).c_str());

    // Cut, with a wrong declared size, or not a CCZ: refused, picture kept.
    std::string wrongSize = ccz;
    // The header keeps the unpacked size as four big-endian bytes, the last of them at index 15.
    // Adding 1 makes the declared size disagree with the data.
    wrongSize[15] = static_cast<char>(wrongSize[15] + 1);
    for (const std::string& bad : {ccz.substr(0, ccz.size() - 3), wrongSize, std::string("CCZ!"), img.encodePNG()}) {
        Image kept(1, 1, Pixel{7, 7, 7, 7});
        EXPECT_FALSE(kept.decodePVRCCZ(bad));
        EXPECT_EQ(kept.width(), 1);
    }
}

TEST(FontRaster, DecodesUtf8AndReplacesInvalidBytes) {
    using V = std::vector<uint32_t>;
    // Bytes E5 A5 BD carry the bits 5, 25 and 3D (hex), which join to 597D. Each byte that cannot
    // be decoded gives its own FFFD, so a character cut to two bytes gives two. The literal with
    // FF is split because the hex escape would otherwise take in the letter b.
    const std::pair<std::string, V> cases[] = {
        {"", {}},
        {"Ab", {'A', 'b'}},
        {"\xE5\xA5\xBD", {0x597D}},
        {"\xF0\x9F\x98\x80", {0x1F600}},
        {"a\xFF"
         "b",
         {'a', 0xFFFD, 'b'}},
        {"\xE5\xA5", {0xFFFD, 0xFFFD}},              // cut sequence
        {"\xC0\xAF", {0xFFFD, 0xFFFD}},              // overlong
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},  // surrogate
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FontRaster::decodeUtf8(c.first), c.second);
    }
    EXPECT_EQ(FontRaster::encodeUtf8({'A', 0x597D, 0x1F600}), "A\xE5\xA5\xBD\xF0\x9F\x98\x80");
}

TEST(FontRaster, MeasuresWrapsAndDrawsLatinAndChineseText) {
    FontRaster* f = FontRaster::getInstance();
    ASSERT_FALSE(f->fontFileFor("Arial").empty());
    const int h = f->lineHeight("Arial", 28);
    EXPECT_GE(h, 28);
    const int w1 = f->textWidth("Arial", 28, "Login");
    const int w2 = f->textWidth("Arial", 28, "Login now");
    EXPECT_GT(w1, 0);
    EXPECT_GT(w2, w1);
    EXPECT_EQ(f->textWidth("Arial", 28, ""), 0);
    // Double the size should give about double the width; asking for more than one and a half
    // times leaves room for rounding.
    EXPECT_GT(f->textWidth("Arial", 56, "Login"), w1 * 3 / 2);

    // The box is twice the width of "Login", too narrow for the sentence, so it has to break.
    auto lines = f->wrap("Arial", 28, "one two three four five six", static_cast<float>(w1 * 2));
    ASSERT_GT(lines.size(), 1u);
    for (const auto& l : lines) {
        EXPECT_LE(f->textWidth("Arial", 28, l), w1 * 2) << l;
        // The space at which a line breaks is not carried over to the next one.
        EXPECT_NE(l.front(), ' ');
    }
    // A width of 0 means no limit, so only the newline splits the text.
    EXPECT_EQ(f->wrap("Arial", 28, "a\nb", 0), (std::vector<std::string>{"a", "b"}));
    // A word longer than the box is cut between characters.
    EXPECT_GT(f->wrap("Arial", 28, "abcdefghijklmnop", static_cast<float>(w1)).size(), 1u);

    eng::TextMask m = f->renderLine("Arial", 28, "\xE5\xA5\xBD");  // a Chinese character
    ASSERT_GT(m.width, 0);
    // The mask has the full line height whatever the glyph, so rendered lines can be stacked
    // evenly.
    EXPECT_EQ(m.height, h);
    int inked = 0;
    // The comparison adds 1 for each pixel with more than half coverage. More than 20 of them show
    // that something was really drawn.
    for (uint8_t v : m.alpha) inked += v > 128;
    EXPECT_GT(inked, 20);
}

}  // namespace
