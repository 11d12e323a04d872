/*
 * Measures, wraps and rasterises UTF-8 text with FreeType through one shared instance. faceFor
 * turns a font name and size into a cached Face; the text is decoded to code points and the glyph
 * advances add up along the line. A Face holds one pixel size at a time, so it must be fetched and
 * used under the same lock on mutex_. When no font can be loaded, measures come out as 0 and masks
 * empty.
 */
#include "engine/gl/FontRaster.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>

#include "engine/FileUtils.h"

namespace eng {

// One font file, shared by the sizes asked of it. A null face marks a file that could not be
// loaded; pixelSize 0 means no size is set yet.
struct FontRaster::Face {
    FT_Face face = nullptr;
    std::string data;  // the font file; FreeType reads from it while the face lives
    int pixelSize = 0;
};

namespace {

const char* const kDefaultFonts[] = {
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};

bool hasFontSuffix(const std::string& name) {
    auto ends = [&](const char* s) {
        const std::size_t n = std::char_traits<char>::length(s);
        return name.size() >= n && name.compare(name.size() - n, n, s) == 0;
    };
    return ends(".ttf") || ends(".ttc") || ends(".otf") || ends(".TTF");
}

int toPixels(float size) {
    // Written as a negation so that NaN also gives 1. Above that, 12.4 gives 12 and 12.5 gives 13.
    if (!(size > 1.0f)) return 1;
    if (size > 1024.0f) return 1024;
    return static_cast<int>(std::lround(size));
}

}  // namespace

FontRaster* FontRaster::getInstance() {
    static FontRaster* instance = new FontRaster();
    return instance;
}

FontRaster::FontRaster() {
    FT_Library lib = nullptr;
    // If this fails library_ stays null, and faceFor then returns null for every font.
    if (FT_Init_FreeType(&lib) == 0) library_ = lib;
    for (const char* f : kDefaultFonts) {
        if (FileUtils::getInstance()->isFileExist(f)) {
            defaultFont_ = f;
            break;
        }
    }
}

void FontRaster::setDefaultFontFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    defaultFont_ = path;
}

// A font file name that cannot be resolved falls through to the default, like a plain name. The
// result is empty when no default is set, which faceFor takes as no font.
std::string FontRaster::fontFileFor(const std::string& fontName) const {
    if (hasFontSuffix(fontName)) {
        std::string full = FileUtils::getInstance()->fullPathForFilename(fontName);
        if (!full.empty()) return full;
    }
    return defaultFont_;
}

// Needs mutex_ held, since it changes faces_ and the size set on the shared face. The caller does
// not own the result, and its size holds only until the same file is asked for at another size.
FontRaster::Face* FontRaster::faceFor(const std::string& fontName, float size) {
    if (!library_) return nullptr;
    const std::string file = fontFileFor(fontName);
    if (file.empty()) return nullptr;
    Face* f;
    auto it = faces_.find(file);
    if (it != faces_.end()) {
        f = it->second;
    } else {
        f = new Face;
        bool ok = false;
        f->data = FileUtils::getInstance()->getFileData(file, &ok);
        // FreeType does not copy the buffer, so data is filled first and must not change
        // afterwards. Index 0 picks the first font of a .ttc collection.
        if (!ok || f->data.empty() ||
            FT_New_Memory_Face(static_cast<FT_Library>(library_), reinterpret_cast<const FT_Byte*>(f->data.data()),
                               static_cast<FT_Long>(f->data.size()), 0, &f->face) != 0) {
            f->face = nullptr;
        }
        // Failures are stored too, so a bad file is not read again on each call.
        faces_[file] = f;
    }
    if (!f->face) return nullptr;
    const int px = toPixels(size);
    if (f->pixelSize != px) {
        if (FT_Set_Pixel_Sizes(f->face, 0, static_cast<FT_UInt>(px)) != 0) return nullptr;
        f->pixelSize = px;
    }
    return f;
}

std::vector<uint32_t> FontRaster::decodeUtf8(const std::string& s) {
    std::vector<uint32_t> out;
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(s[i]);
        uint32_t cp = 0;
        std::size_t len = 0;
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            len = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            len = 3;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            len = 4;
        }
        bool ok = len > 0 && i + len <= n;
        for (std::size_t k = 1; ok && k < len; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are invalid.
        static const uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        // C0 80 decodes to 0, below kMin[2] = 0x80, and so gives two U+FFFD.
        if (ok && (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (!ok) {
            out.push_back(0xFFFD);
            // Only one byte is skipped, so a valid character right after a broken lead byte is
            // still read.
            ++i;
        } else {
            out.push_back(cp);
            i += len;
        }
    }
    return out;
}

// Values are not checked, so they must be valid code points, as decodeUtf8 gives: 0x20AC becomes
// E2 82 AC.
std::string FontRaster::encodeUtf8(const std::vector<uint32_t>& cps) {
    std::string out;
    for (uint32_t cp : cps) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

int FontRaster::lineHeight(const std::string& fontName, float size) {
    std::lock_guard<std::mutex> lock(mutex_);
    Face* f = faceFor(fontName, size);
    if (!f) return 0;
    // FreeType metrics are in 1/64 pixel; adding 63 rounds up, so 1000 gives 16.
    return static_cast<int>((f->face->size->metrics.height + 63) >> 6);
}

int FontRaster::textWidth(const std::string& fontName, float size, const std::string& utf8) {
    std::lock_guard<std::mutex> lock(mutex_);
    Face* f = faceFor(fontName, size);
    if (!f) return 0;
    long w = 0;
    for (uint32_t cp : decodeUtf8(utf8)) {
        if (cp == '\n') continue;
        if (FT_Load_Char(f->face, cp, FT_LOAD_DEFAULT) != 0) continue;
        w += f->face->glyph->advance.x;
    }
    return static_cast<int>((w + 63) >> 6);
}

// Must not be called with mutex_ held, since textWidth locks it. A '\n' at the end gives a last
// empty line, and empty text gives one empty line. A paragraph that fits is copied byte for byte;
// one that is cut is decoded and encoded again, so its invalid bytes come out as U+FFFD.
std::vector<std::string> FontRaster::wrap(const std::string& fontName, float size, const std::string& utf8,
                                          float maxWidth) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t nl = utf8.find('\n', start);
        const std::string para = utf8.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (maxWidth <= 0 || textWidth(fontName, size, para) <= maxWidth) {
            lines.push_back(para);
        } else {
            std::vector<uint32_t> cps = decodeUtf8(para);
            std::size_t i = 0;
            while (i < cps.size()) {
                // The longest run from i that fits, at least one character.
                std::size_t end = i + 1;
                std::size_t lastSpace = std::string::npos;
                while (end < cps.size()) {
                    std::vector<uint32_t> trial(cps.begin() + static_cast<long>(i),
                                                cps.begin() + static_cast<long>(end) + 1);
                    if (textWidth(fontName, size, encodeUtf8(trial)) > maxWidth) break;
                    if (cps[end] == ' ') lastSpace = end;
                    ++end;
                }
                // With room for "ab c", "ab cd" stops at end 4 and goes back to the space at 2,
                // giving "ab" and "cd". When the rest fits, end equals the size and no space is
                // used.
                if (end < cps.size() && lastSpace != std::string::npos && lastSpace > i) end = lastSpace;
                lines.push_back(encodeUtf8(
                    std::vector<uint32_t>(cps.begin() + static_cast<long>(i), cps.begin() + static_cast<long>(end))));
                i = end;
                while (i < cps.size() && cps[i] == ' ') ++i;  // spaces at a break are dropped
            }
            if (cps.empty()) lines.push_back(std::string());
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

TextMask FontRaster::renderLine(const std::string& fontName, float size, const std::string& utf8) {
    TextMask m;
    // Both calls lock mutex_, which is not recursive, so they come before the lock below. faceFor
    // then runs again because another thread may have set another size in between.
    const int w = textWidth(fontName, size, utf8);
    const int h = lineHeight(fontName, size);
    std::lock_guard<std::mutex> lock(mutex_);
    Face* f = faceFor(fontName, size);
    if (!f || w <= 0 || h <= 0) return m;
    m.width = w;
    m.height = h;
    m.ascent = static_cast<int>((f->face->size->metrics.ascender + 63) >> 6);
    m.alpha.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    long pen = 0;  // 26.6
    for (uint32_t cp : decodeUtf8(utf8)) {
        if (cp == '\n') continue;
        if (FT_Load_Char(f->face, cp, FT_LOAD_RENDER) != 0) continue;
        FT_GlyphSlot g = f->face->glyph;
        const FT_Bitmap& bm = g->bitmap;
        const int x0 = static_cast<int>(pen >> 6) + g->bitmap_left;
        // bitmap_top counts up from the baseline while rows count down: ascent 12 and top 9 start
        // at row 3.
        const int y0 = m.ascent - g->bitmap_top;
        if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
            for (unsigned row = 0; row < bm.rows; ++row) {
                for (unsigned col = 0; col < bm.width; ++col) {
                    const int x = x0 + static_cast<int>(col);
                    const int y = y0 + static_cast<int>(row);
                    // Glyph bitmaps may reach past their advance, so ink outside the mask is cut
                    // off.
                    if (x < 0 || y < 0 || x >= w || y >= h) continue;
                    const uint8_t v = bm.buffer[static_cast<long>(row) * bm.pitch + col];
                    uint8_t& dst = m.alpha[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                                           static_cast<std::size_t>(x)];
                    // Where glyphs overlap the stronger coverage stays; adding could overflow 8
                    // bits.
                    if (v > dst) dst = v;
                }
            }
        }
        pen += g->advance.x;
    }
    return m;
}

}  // namespace eng
