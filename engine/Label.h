// Text label. Nothing is drawn; its content size comes from the glyph
// advances and line height of a real font (FreeType over the installed CJK
// font, or a TTF named as the font), with a fixed advance when no font file
// can be found.
#pragma once

#include <string>
#include <vector>

#include "engine/Sprite.h"

namespace eng {

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

class Label : public Sprite {
public:
    static Label* create();
    static Label* create(const std::string& text, const std::string& fontName, float fontSize);
    // A zero width or height in dimensions means "as wide/high as the text";
    // a width wraps the text into lines of at most that width.
    static Label* create(const std::string& text, const std::string& fontName, float fontSize, const Size& dimensions,
                         TextHAlignment h, TextVAlignment v = TextVAlignment::Top);
    bool init() override;
    virtual bool initWithString(const std::string& text, const std::string& fontName, float fontSize,
                                const Size& dimensions, TextHAlignment h, TextVAlignment v);

    virtual void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setFontName(const std::string& name);
    const std::string& getFontName() const { return fontName_; }
    void setFontSize(float size);
    float getFontSize() const { return fontSize_; }
    void setDimensions(const Size& dim);
    const Size& getDimensions() const { return dimensions_; }
    void setHorizontalAlignment(TextHAlignment a) { hAlign_ = a; }
    TextHAlignment getHorizontalAlignment() const { return hAlign_; }
    void setVerticalAlignment(TextVAlignment a) { vAlign_ = a; }
    TextVAlignment getVerticalAlignment() const { return vAlign_; }

    // The laid-out lines and the widest line's width.
    const std::vector<std::string>& getLines() const { return lines_; }
    float getTextWidth() const { return textWidth_; }

    // Width of one line of text in a font (no wrapping).
    static float measureText(const std::string& text, const std::string& fontName, float fontSize);
    static float lineHeight(const std::string& fontName, float fontSize);
    // The font file used when a font name is not a file (the CJK font by
    // default; a file that cannot be opened means the fixed advance).
    static void setDefaultFontFile(const std::string& path);

private:
    void relayout();

    std::string text_;
    std::string fontName_ = "Arial";
    float fontSize_ = 12;
    Size dimensions_;
    TextHAlignment hAlign_ = TextHAlignment::Center;
    TextVAlignment vAlign_ = TextVAlignment::Top;
    std::vector<std::string> lines_;
    float textWidth_ = 0;
};

}  // namespace eng
