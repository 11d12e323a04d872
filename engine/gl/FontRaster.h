// Text measuring and drawing over FreeType. Font names that are not font
// files ("Arial") use the default font, a system font with CJK glyphs.
// Main thread (guarded, so other threads may measure too).
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace eng {

// An 8-bit coverage mask of one line of text, rows top to bottom. The
// baseline lies ascent pixels below the top row.
struct TextMask {
    int width = 0;
    int height = 0;
    int ascent = 0;
    std::vector<uint8_t> alpha;
    uint8_t at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0;
        return alpha[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    }
};

class FontRaster {
public:
    static FontRaster* getInstance();

    // The font file used for names that are not files themselves.
    void setDefaultFontFile(const std::string& path);
    // The file that a font name stands for (a readable .ttf/.ttc/.otf path
    // as given or through the file utility's search paths, else the default).
    std::string fontFileFor(const std::string& fontName) const;

    // Height of one line at the size (sizes are rounded to whole pixels,
    // at least 1); 0 when no font can be loaded.
    int lineHeight(const std::string& fontName, float size);
    // Advance width of one line of UTF-8 text (invalid bytes count as one
    // replacement character each).
    int textWidth(const std::string& fontName, float size, const std::string& utf8);
    // Cuts text into lines: at '\n', and where a line would be wider than
    // maxWidth (at spaces when there are any, else between characters).
    // maxWidth <= 0: only at '\n'.
    std::vector<std::string> wrap(const std::string& fontName, float size, const std::string& utf8, float maxWidth);
    // One line as a coverage mask of width textWidth and height lineHeight.
    TextMask renderLine(const std::string& fontName, float size, const std::string& utf8);

    // Unicode code points of UTF-8 text; each invalid byte gives U+FFFD.
    static std::vector<uint32_t> decodeUtf8(const std::string& utf8);
    static std::string encodeUtf8(const std::vector<uint32_t>& cps);

private:
    FontRaster();
    ~FontRaster() = delete;
    struct Face;
    Face* faceFor(const std::string& fontName, float size);

    std::mutex mutex_;
    std::string defaultFont_;
    void* library_ = nullptr;  // FT_Library
    std::map<std::string, Face*> faces_;
};

}  // namespace eng
