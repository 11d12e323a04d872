/*
 * Lays out a text in memory and turns the result into the node's content size. The initialiser and
 * the setters for text, font and dimensions store their value and end in relayout(), which splits
 * the text into lines, finds the widest one and sets the texture rectangle from it. Whether a font
 * is usable is asked of FontRaster anew for wrapping, widths and line height; without one, all
 * three fall back to the fixed advance, so they agree with one another. The alignments are stored
 * but do not influence the layout.
 */
#include "engine/Label.h"

#include <algorithm>
#include <cmath>

#include "engine/gl/FontRaster.h"

namespace eng {

namespace {

// Without any font file: a fixed advance (a full em for wide characters,
// half an em for the others) and a line of 1.25 em.
bool isWide(uint32_t cp) {
    return (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) || (cp >= 0xAC00 && cp <= 0xD7A3) ||
           (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
           (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x20000 && cp <= 0x3FFFD);
}

// At size 20, 'A' advances 10 and U+4E2D, which lies in the second range, advances 20.
float fixedAdvance(uint32_t cp, float size) { return isWide(cp) ? size : size * 0.5f; }

bool hasFont(const std::string& fontName, float size) {
    return FontRaster::getInstance()->lineHeight(fontName, size) > 0;
}

// Greedy wrap with the fixed advance: at spaces when there are any, else
// between characters.
std::vector<std::string> fixedWrap(const std::string& text, float size, float maxWidth) {
    std::vector<std::string> lines;
    std::vector<uint32_t> line;
    float width = 0;
    for (uint32_t cp : FontRaster::decodeUtf8(text)) {
        if (cp == '\n') {
            lines.push_back(FontRaster::encodeUtf8(line));
            line.clear();
            width = 0;
            continue;
        }
        const float adv = fixedAdvance(cp, size);
        // A space never starts a new line, so it may hang over the edge. The line must not be
        // empty, so a character wider than maxWidth still gets a line of its own. A maxWidth of
        // zero or less turns wrapping off.
        if (maxWidth > 0 && !line.empty() && width + adv > maxWidth && cp != ' ') {
            // Without a space the cut stays at the end of the line. Otherwise it falls just after
            // the last space: with size 20 and maxWidth 50, "ab cde" overflows at 'e', leaves "ab"
            // and carries "cd" over to become "cde".
            std::size_t cut = line.size();
            for (std::size_t k = line.size(); k > 0; --k)
                if (line[k - 1] == ' ') {
                    cut = k;
                    break;
                }
            std::vector<uint32_t> rest(line.begin() + static_cast<std::ptrdiff_t>(cut), line.end());
            line.resize(cut);
            while (!line.empty() && line.back() == ' ') line.pop_back();
            lines.push_back(FontRaster::encodeUtf8(line));
            line = rest;
            width = 0;
            for (uint32_t c : line) width += fixedAdvance(c, size);
        }
        line.push_back(cp);
        width += adv;
    }
    // Pushed even when empty, so a text ending in a newline counts one more line in the height.
    lines.push_back(FontRaster::encodeUtf8(line));
    return lines;
}

}  // namespace

void Label::setDefaultFontFile(const std::string& path) { FontRaster::getInstance()->setDefaultFontFile(path); }

float Label::measureText(const std::string& text, const std::string& fontName, float fontSize) {
    if (hasFont(fontName, fontSize))
        return static_cast<float>(FontRaster::getInstance()->textWidth(fontName, fontSize, text));
    float w = 0;
    for (uint32_t cp : FontRaster::decodeUtf8(text)) w += fixedAdvance(cp, fontSize);
    return w;
}

float Label::lineHeight(const std::string& fontName, float fontSize) {
    const int h = FontRaster::getInstance()->lineHeight(fontName, fontSize);
    // The fallback rounds up: size 10 gives 12.5 and so 13.
    return h > 0 ? static_cast<float>(h) : std::ceil(fontSize * 1.25f);
}

Label* Label::create() { return createInited<Label>(); }

Label* Label::create(const std::string& text, const std::string& fontName, float fontSize) {
    return create(text, fontName, fontSize, Size(), TextHAlignment::Center, TextVAlignment::Top);
}

Label* Label::create(const std::string& text, const std::string& fontName, float fontSize, const Size& dimensions,
                     TextHAlignment h, TextVAlignment v) {
    return createInited<Label>(&Label::initWithString, text, fontName, fontSize, dimensions, h, v);
}

bool Label::init() { return initWithString("", "Arial", 12, Size(), TextHAlignment::Center, TextVAlignment::Top); }

bool Label::initWithString(const std::string& text, const std::string& fontName, float fontSize, const Size& dimensions,
                           TextHAlignment h, TextVAlignment v) {
    if (!Sprite::init()) return false;
    text_ = text;
    fontName_ = fontName;
    fontSize_ = fontSize;
    dimensions_ = dimensions;
    hAlign_ = h;
    vAlign_ = v;
    relayout();
    return true;
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    relayout();
}

void Label::setFontName(const std::string& name) {
    fontName_ = name;
    relayout();
}

void Label::setFontSize(float size) {
    fontSize_ = size;
    relayout();
}

void Label::setDimensions(const Size& dim) {
    dimensions_ = dim;
    relayout();
}

void Label::relayout() {
    lines_.clear();
    textWidth_ = 0;
    if (!text_.empty()) {
        lines_ = hasFont(fontName_, fontSize_)
                     ? FontRaster::getInstance()->wrap(fontName_, fontSize_, text_, dimensions_.width)
                     : fixedWrap(text_, fontSize_, dimensions_.width);
        for (const std::string& line : lines_)
            textWidth_ = std::max(textWidth_, measureText(line, fontName_, fontSize_));
    }
    const float height = lines_.empty() ? 0 : static_cast<float>(lines_.size()) * lineHeight(fontName_, fontSize_);
    // A positive dimension wins over the measured text, even if the text is larger. Without a font
    // or dimensions, "abc" at size 20 becomes 30 by 25; an empty text has size zero on each side
    // that is not fixed.
    const Size size(dimensions_.width > 0 ? dimensions_.width : std::ceil(textWidth_),
                    dimensions_.height > 0 ? dimensions_.height : std::ceil(height));
    setTextureRect(Rect(0, 0, size.width, size.height));
}

}  // namespace eng
