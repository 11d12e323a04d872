/*
 * Draws simple placeholder pictures from a short description: a style, a size, a caption, a name
 * and an optional colour. drawPiece asks pieceSize for the dimensions, makes a transparent Painter
 * of that size and hands it to the draw function chosen by the style. Those functions work in
 * pixels from the top left with y down, and Painter turns that into the canvas's upward y. Later
 * shapes cover earlier ones, so borders come before fills and captions near the end. Colours come
 * from the description, from a style default or from a hash of the text, so the same input gives
 * the same colours.
 */
#include "tools/art/ArtDraw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "engine/gl/Canvas.h"
#include "engine/gl/FontRaster.h"

namespace art {

namespace {

using eng::Color4B;
using eng::Point;
using eng::Rect;

// Painter does the placing itself before it calls the canvas, so the transform the canvas asks for
// is left as identity.
const eng::AffineTransform kId = eng::AffineTransform::identity();
const char* const kFont = "";  // the engine's default font: the CJK system font

// Channels are plain ints, so arithmetic on them cannot wrap as it would in bytes; rgba brings
// them into 0..255 at the end.
struct Rgb {
    int r, g, b;
};

Color4B rgba(Rgb c, int a = 255) {
    auto clamp = [](int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); };
    return Color4B(clamp(c.r), clamp(c.g), clamp(c.b), clamp(a));
}

// Blends from a at t = 0 to b at t = 1 and cuts off the fraction. Lightening a channel of 100 by
// 0.25 gives 100 + 155 * 0.25 = 138.75, stored as 138.
Rgb mix(Rgb a, Rgb b, float t) {
    return {static_cast<int>(a.r + (b.r - a.r) * t), static_cast<int>(a.g + (b.g - a.g) * t),
            static_cast<int>(a.b + (b.b - a.b) * t)};
}
Rgb lighter(Rgb c, float t) { return mix(c, {255, 255, 255}, t); }
Rgb darker(Rgb c, float t) { return mix(c, {0, 0, 0}, t); }

// This is the 32-bit FNV-1a hash: XOR first, then multiply, with unsigned wrap-around. Unlike
// std::hash it gives the same value with any standard library, so a name keeps its colour from
// build to build.
uint32_t hashOf(const std::string& s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

// A fixed palette, so that neighbouring pictures differ but stay readable.
Rgb paletteColour(const std::string& name) {
    // The hash picks an entry by remainder, so adding, removing or reordering entries recolours
    // pictures that have no colour of their own. Two names may well land on the same entry.
    static const Rgb palette[] = {{46, 125, 196}, {58, 150, 84},  {200, 110, 40}, {150, 70, 160},
                                  {190, 60, 60},  {40, 140, 150}, {120, 100, 60}, {90, 90, 170}};
    return palette[hashOf(name) % (sizeof palette / sizeof palette[0])];
}

// The colour is packed as 0xRRGGBB: 0x2E7DC4 gives 46, 125, 196. The separate hasColour flag lets
// a piece ask for black, which is 0, without getting the fallback.
Rgb baseColour(const Piece& p, Rgb fallback) {
    if (!p.hasColour) return fallback;
    return {static_cast<int>((p.colour >> 16) & 0xFF), static_cast<int>((p.colour >> 8) & 0xFF),
            static_cast<int>(p.colour & 0xFF)};
}

// Drawing with the origin at the top left of the picture, y down.
class Painter {
public:
    // The canvas starts fully transparent, so whatever a style does not paint, such as the area
    // outside rounded corners, stays see-through.
    Painter(int w, int h) : canvas_(w, h, eng::Pixel{0, 0, 0, 0}), w_(w), h_(h) {}

    int w() const { return w_; }
    int h() const { return h_; }
    eng::Image& image() { return canvas_.image(); }

    // Flips y for the canvas: in a picture 100 high, y = 30 from the top becomes 70 from the
    // bottom.
    Point at(float x, float y) const { return Point(x, static_cast<float>(h_) - y); }

    void rect(float x, float y, float w, float h, Color4B c) {
        // The canvas wants the lower edge of the rectangle, so the height is subtracted as well:
        // in a picture 100 high, a box at y = 10 with height 20 starts at 70.
        canvas_.fillRect(Rect(x, static_cast<float>(h_) - y - h, w, h), kId, c);
    }
    // Vertical gradient from top colour to bottom colour.
    void gradient(float x, float y, float w, float h, Rgb top, Rgb bottom, int alpha = 255) {
        // One strip is drawn per pixel row, and at least one. With three rows the blend runs 0,
        // 0.5, 1; a single row takes the top colour, which also avoids dividing by rows - 1 = 0.
        const int rows = std::max(1, static_cast<int>(std::ceil(h)));
        for (int i = 0; i < rows; ++i)
            rect(x, y + i, w, 1, rgba(mix(top, bottom, rows > 1 ? static_cast<float>(i) / (rows - 1) : 0), alpha));
    }
    void roundRect(float x, float y, float w, float h, float r, Color4B c, bool topOnly = false) {
        canvas_.fillPolygon(roundPoints(x, y, w, h, r, topOnly), kId, c);
    }
    // A rounded rectangle filled with a vertical gradient (clipped row by row).
    void roundGradient(float x, float y, float w, float h, float r, Rgb top, Rgb bottom, bool topOnly = false) {
        // Each row is shortened to follow the corner circle, measured at the middle of the row.
        // With r = 14 the first row lies 0.5 below the top, so its inset is 14 - sqrt(196 -
        // 182.25), about 10.3 pixels on both sides. The max with 0 keeps rounding errors out of
        // the square root.
        const int rows = std::max(1, static_cast<int>(std::ceil(h)));
        for (int i = 0; i < rows; ++i) {
            const float yy = y + i + 0.5f;
            float inset = 0;
            const float fromTop = yy - y, fromBottom = y + h - yy;
            if (r > 0 && fromTop < r) inset = r - std::sqrt(std::max(0.0f, r * r - (r - fromTop) * (r - fromTop)));
            // In a low box a row can lie within both the top and the bottom corners; the larger
            // inset wins, so the row stays inside both curves. With topOnly the lower corners stay
            // square.
            if (r > 0 && !topOnly && fromBottom < r)
                inset = std::max(inset, r - std::sqrt(std::max(0.0f, r * r - (r - fromBottom) * (r - fromBottom))));
            rect(x + inset, y + i, w - 2 * inset, 1, rgba(mix(top, bottom, rows > 1 ? float(i) / (rows - 1) : 0)));
        }
    }
    void circle(float cx, float cy, float r, Color4B c) { canvas_.fillCircle(at(cx, cy), r, kId, c); }
    void polygon(const std::vector<Point>& topDown, Color4B c) {
        // The points are flipped one by one and keep their order, so callers list the outline in
        // top-down coordinates like all other shapes here.
        std::vector<Point> pts;
        for (const Point& p : topDown) pts.push_back(at(p.x, p.y));
        canvas_.fillPolygon(pts, kId, c);
    }
    void line(float x0, float y0, float x1, float y1, float width, Color4B c) {
        canvas_.drawLine(at(x0, y0), at(x1, y1), width, kId, c);
    }

    // Text centred on (cx, cy), as large as fits in maxW x maxH (at most
    // maxSize), with an outline when outline.a > 0.
    void text(const std::string& s, float cx, float cy, float maxW, float maxH, Color4B fill, Color4B outline,
              float maxSize = 200) {
        // An empty string or a box under two pixels draws nothing, so callers can pass a missing
        // caption without a check.
        if (s.empty() || maxW < 2 || maxH < 2) return;
        eng::FontRaster* fr = eng::FontRaster::getInstance();
        // Text scales with its size: measure once, scale to fit, then
        // step down while rounding still leaves it too large.
        float size = std::floor(std::min(maxSize, maxH));
        // Both measurements are taken at the first size and used as divisors below, hence the test
        // that they are positive.
        const int lh0 = fr->lineHeight(kFont, size), tw0 = fr->textWidth(kFont, size, s);
        // A line may be up to 1.25 times as high as the box, since the line height includes space
        // around the glyphs. For example, size 40 with a text 200 wide in a box 100 wide gives 40
        // * 100 / 200 = 20. Taking size itself into the minimum means the text is never enlarged.
        if (lh0 > 0 && tw0 > 0) size = std::floor(std::min({size, size * maxW / tw0, size * maxH * 1.25f / lh0}));
        // At most four single steps down are made, and none once the size is 6 or less. After that
        // the text is drawn at the size reached even if it still overhangs a little.
        for (int tries = 0; tries < 4 && size > 6; ++tries) {
            if (fr->textWidth(kFont, size, s) <= maxW && fr->lineHeight(kFont, size) <= maxH * 1.25f) break;
            size -= 1;
        }
        const eng::TextMask mask = fr->renderLine(kFont, size, s);
        if (mask.width <= 0) return;
        // Whole-pixel positions keep the glyph edges from being smeared across two pixels.
        const float left = std::round(cx - mask.width / 2.0f), top = std::round(cy - mask.height / 2.0f);
        if (outline.a > 0) {
            // The outline is the text itself drawn eight times, shifted by o in each direction
            // around the centre, with the fill on top afterwards. At size 40 the shift is round(40
            // / 14) = 3 pixels, and it is never under one.
            const float o = std::max(1.0f, std::round(size / 14));
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    if (dx || dy) canvas_.drawMask(mask, at(left + dx * o, top + dy * o), kId, outline);
        }
        canvas_.drawMask(mask, at(left, top), kId, fill);
    }

private:
    std::vector<Point> roundPoints(float x, float y, float w, float h, float r, bool topOnly) const {
        // The radius is held to half the shorter side, so opposite corners cannot overlap. A
        // larger request simply gives a pill shape.
        r = std::max(0.0f, std::min(r, std::min(w, h) / 2));
        std::vector<Point> pts;
        // Adds seven points, 15 degrees apart, for a quarter circle that starts at angle from and
        // turns anticlockwise on screen; the sine is subtracted because y runs down here.
        auto arc = [&](float cx, float cy, float from) {
            for (int i = 0; i <= 6; ++i) {
                const float a = (from + 90.0f * i / 6) * 3.14159265f / 180;
                pts.push_back(at(cx + r * std::cos(a), cy - r * std::sin(a)));
            }
        };
        // With no radius each arc would put seven points on one spot, so the four plain corners
        // are returned instead.
        if (r <= 0) {
            return {at(x, y), at(x + w, y), at(x + w, y + h), at(x, y + h)};
        }
        // The corners have to follow one another around the box, each arc beginning on the side
        // where the last one ended. In another order the outline would cross itself.
        arc(x + w - r, y + r, 0);  // top right
        arc(x + r, y + r, 90);     // top left
        if (topOnly) {
            pts.push_back(at(x, y + h));
            pts.push_back(at(x + w, y + h));
        } else {
            arc(x + r, y + h - r, 180);  // bottom left
            arc(x + w - r, y + h - r, 270);
        }
        return pts;
    }

    eng::Canvas canvas_;
    int w_, h_;
};

const Color4B kOutline(40, 30, 20, 255);
const Color4B kWhite(255, 255, 255, 255);
// An alpha of 0 passed as outline tells Painter::text to skip the outline pass.
const Color4B kNone(0, 0, 0, 0);

// The caption, else a letter from the name ("icon_vip.png" gives "V").
std::string captionOr(const Piece& p, bool letter) {
    // A given caption wins even for a bare piece; bare only stops a letter being made up from the
    // name.
    if (!p.caption.empty()) return p.caption;
    if (!letter || p.bare) return std::string();
    std::string stem = p.name.substr(0, p.name.find('.'));
    const auto us = stem.find_last_of('_');
    // Only the part after the last underscore counts, and a stem without one is used whole.
    std::string word = us == std::string::npos ? stem : stem.substr(us + 1);
    // A word made of digits alone is returned in full, so "num_07.png" gives "07". One that only
    // starts with a digit falls back to the whole stem: "icon_2x.png" gives "I". An empty word,
    // from a name ending in an underscore, falls back as well.
    if (word.empty() || std::isdigit(static_cast<unsigned char>(word[0]))) {
        if (!word.empty() && std::all_of(word.begin(), word.end(), [](unsigned char c) { return std::isdigit(c); }))
            return word;
        word = stem;
    }
    for (char c : word)
        if (std::isalpha(static_cast<unsigned char>(c))) return std::string(1, static_cast<char>(std::toupper(c)));
    // Reached when the stem holds no letter at all, so an odd name still leaves a visible mark.
    return "?";
}

void framedBox(Painter& g, Rgb fill, Rgb border, float radius, bool topOnly = false) {
    // The border grows with the shorter side but keeps at least two pixels: 240 gives 6, and 48
    // gives 2 instead of 1.
    const float b = std::max(2.0f, std::round(std::min(g.w(), g.h()) / 40.0f));
    g.roundRect(0, 0, g.w(), g.h(), radius, rgba(border), topOnly);
    // The fill lies over the border colour and leaves a rim of b. With topOnly it runs down to the
    // bottom edge, leaving that side without a border, so a tab can join what is beneath it.
    g.roundGradient(b, b, g.w() - 2 * b, g.h() - (topOnly ? b : 2 * b), std::max(0.0f, radius - b),
                    lighter(fill, 0.25f), fill, topOnly);
}

// The colour of a button or icon: by its caption when it has one, so that
// the normal and the pressed picture of one button share it.
Rgb keyColour(const Piece& p) { return baseColour(p, paletteColour(p.caption.empty() ? p.name : p.caption)); }

// shade is 0 for the normal picture, positive for the lit one and negative for the disabled one.
void drawButton(Painter& g, const Piece& p, int shade) {
    Rgb c = keyColour(p);
    if (shade > 0) c = lighter(c, 0.3f);
    // Grey replaces the key colour altogether, so disabled buttons look alike whatever their
    // caption or given colour.
    if (shade < 0) c = {150, 150, 150};
    const float r = std::min(g.h() / 3.0f, 14.0f);
    g.roundRect(0, 0, g.w(), g.h(), r, rgba(darker(c, 0.45f)));
    g.roundGradient(2, 2, g.w() - 4, g.h() - 4, r - 2, lighter(c, 0.35f), darker(c, 0.1f));
    // A faint white band gives the gloss. It and the lit tint below are translucent and come
    // before the caption, so the text keeps its full colour.
    g.roundRect(6, 4, g.w() - 12, g.h() * 0.3f, r / 2, rgba({255, 255, 255}, 50));
    if (shade > 0) g.roundRect(2, 2, g.w() - 4, g.h() - 4, r - 2, rgba({255, 255, 200}, 40));
    g.text(captionOr(p, false), g.w() / 2.0f, g.h() / 2.0f, g.w() * 0.82f, g.h() * 0.62f,
           shade < 0 ? Color4B(225, 225, 225, 255) : kWhite, kOutline, 40);
}

// On and off differ in both the default fill and the text colour, so a piece with its own colour
// still shows its state through the text.
void drawTab(Painter& g, const Piece& p, bool on) {
    Rgb c = baseColour(p, on ? Rgb{220, 150, 40} : Rgb{120, 90, 60});
    framedBox(g, c, darker(c, 0.5f), std::min(g.h() / 2.5f, 14.0f), true);
    g.text(captionOr(p, false), g.w() / 2.0f, g.h() / 2.0f, g.w() * 0.8f, g.h() * 0.6f,
           on ? kWhite : Color4B(230, 220, 200, 255), kOutline, 36);
}

// Splits off the caption's placed texts ("TEXT@X,Y": centred on that pixel
// of the picture, for boards whose row titles are part of the art) and
// returns the rest of the caption.
std::string drawPlacedTexts(Painter& g, const std::string& caption) {
    // Words are split at white space, so a placed text cannot contain a space. "Sound@120,80
    // Options" draws Sound centred at (120, 80) and returns "Options"; the remaining words are
    // joined by single spaces.
    std::istringstream words(caption);
    std::string word, rest;
    while (words >> word) {
        // The last @ is the separator, so the text may contain one itself: "a@b@10,20" places
        // "a@b". A word without the @, without a comma after it, or with nothing before it counts
        // as ordinary caption.
        const auto at = word.rfind('@');
        const auto comma = word.find(',', at == std::string::npos ? 0 : at);
        if (at == std::string::npos || at == 0 || comma == std::string::npos) {
            rest += (rest.empty() ? "" : " ") + word;
            continue;
        }
        // strtof stops at the first character that is not part of a number, so x ends at the comma
        // by itself; a coordinate that is not a number reads as 0.
        const float x = std::strtof(word.c_str() + at + 1, nullptr);
        const float y = std::strtof(word.c_str() + comma + 1, nullptr);
        g.text(word.substr(0, at), x, y, g.w() * 0.4f, 24, Color4B(110, 70, 30, 255), kNone, 22);
    }
    return rest;
}

// Paints from the back forward: frame, inner line, optional dark band, placed texts, then the
// caption. A plain panel picks its caption colour by the weighted brightness of the fill: the
// default 226, 208, 170 gives 209050, above the limit of 110000, so the text is brown.
void drawPanel(Painter& g, const Piece& p, bool dialog, bool titleBand = false) {
    const Rgb fill = baseColour(p, dialog ? Rgb{236, 222, 190} : Rgb{226, 208, 170});
    const float r = std::min(18.0f, std::min(g.w(), g.h()) / 6.0f);
    framedBox(g, fill, {110, 70, 30}, r);
    // An inner frame line, so the box reads as a frame at any size.
    const float in = std::max(5.0f, std::min(g.w(), g.h()) / 18.0f);
    // Small panels go without the line, as it would crowd the middle. A panel 20 high has in = 5,
    // and 20 is not more than 4 * 5.
    if (g.w() > 4 * in && g.h() > 4 * in) {
        const Color4B edge = rgba(darker(fill, 0.25f));
        g.rect(in, in, g.w() - 2 * in, 1, edge);
        g.rect(in, g.h() - in - 1, g.w() - 2 * in, 1, edge);
        g.rect(in, in, 1, g.h() - 2 * in, edge);
        g.rect(g.w() - in - 1, in, 1, g.h() - 2 * in, edge);
    }
    // A dark band across the top, under the light title the screen draws there.
    if (titleBand && g.h() > 120) {
        const float top = 6.0f;
        g.roundGradient(in + 2, top, g.w() - 2 * in - 4, std::min(43.0f, g.h() / 9.0f), r / 2, {96, 58, 30},
                        {64, 36, 18});
    }
    // Placed texts are taken out before the caption is tested, so a caption made only of them
    // leaves cap empty and brings neither a title band nor a centred text.
    const std::string cap = drawPlacedTexts(g, captionOr(p, false));
    // A dialog with a caption gets a title band; a bare one stays a plain
    // framed box, so the screen's own title and texts are not covered.
    if (dialog && g.h() > 80 && !cap.empty()) {
        // The band takes a seventh of the height up to 48 pixels: a dialog 320 high gets about
        // 45.7.
        const float band = std::min(48.0f, g.h() / 7.0f);
        g.roundGradient(in + 2, in + 2, g.w() - 2 * in - 4, band, r / 2, {200, 140, 60}, {160, 100, 40});
        g.text(cap, g.w() / 2.0f, in + 2 + band / 2, g.w() * 0.7f, band * 0.7f, kWhite, kOutline, 36);
    } else if (!cap.empty()) {
        // Brown on a light panel, cream on a dark one.
        const bool dark = fill.r * 299 + fill.g * 587 + fill.b * 114 < 110 * 1000;
        const float th = std::min(40.0f, g.h() / 4.0f);
        g.text(cap, g.w() / 2.0f, in + th / 2 + 4, g.w() * 0.8f, th,
               dark ? Color4B(240, 225, 195, 255) : Color4B(110, 70, 30, 255), kNone, 32);
    }
}

// The caption is used as it is, so a background without one gets no made-up letter. The stripes
// start one picture height left of the edge because each leans right by that height; starting at 0
// would leave the upper left corner bare.
void drawBackground(Painter& g, const Piece& p) {
    const Rgb c = baseColour(p, {30, 70, 110});
    g.gradient(0, 0, g.w(), g.h(), lighter(c, 0.25f), darker(c, 0.45f));
    // Faint diagonal stripes, so a stretched or moved background shows.
    for (int x = -g.h(); x < g.w(); x += 48)
        g.line(static_cast<float>(x), static_cast<float>(g.h()), static_cast<float>(x + g.h()), 0, 6,
               rgba({255, 255, 255}, 14));
    // The caption in the upper third, clear of what screens put in the middle.
    g.text(p.caption, g.w() / 2.0f, g.h() * 0.3f, g.w() * 0.6f, g.h() * 0.2f, Color4B(255, 255, 255, 110), kNone, 64);
}

void drawIcon(Painter& g, const Piece& p, bool badge) {
    // The colour follows the caption when there is one, so icons with equal captions share it.
    const Rgb c = keyColour(p);
    const float s = std::min(g.w(), g.h());
    if (badge) {
        g.roundRect(0, 0, g.w(), g.h(), s / 5, rgba(darker(c, 0.5f)));
        g.roundGradient(2, 2, g.w() - 4, g.h() - 4, s / 5 - 2, lighter(c, 0.4f), c);
    } else {
        g.circle(g.w() / 2.0f, g.h() / 2.0f, s / 2, rgba(darker(c, 0.5f)));
        // The dark disc shows around this one as a rim of s / 24, at least 1.5 pixels: an icon of
        // 48 gets 2.
        g.circle(g.w() / 2.0f, g.h() / 2.0f, s / 2 - std::max(1.5f, s / 24), rgba(c));
        g.circle(g.w() / 2.0f, g.h() / 2.0f - s / 8, s / 3, rgba({255, 255, 255}, 40));
    }
    g.text(captionOr(p, true), g.w() / 2.0f, g.h() / 2.0f, g.w() * 0.72f, g.h() * 0.62f, kWhite, kOutline);
}

void drawPortrait(Painter& g, const Piece& p) {
    // The fallback colour comes from the name and not the caption, so portraits with the same
    // caption can still differ.
    const Rgb c = baseColour(p, paletteColour(p.name));
    const float s = std::min(g.w(), g.h());
    g.roundRect(0, 0, g.w(), g.h(), s / 8, rgba(darker(c, 0.5f)));
    g.roundGradient(2, 2, g.w() - 4, g.h() - 4, s / 8, lighter(c, 0.5f), c);
    const Color4B skin(250, 220, 180, 255);
    // The head is drawn before the shoulders, which have only their upper corners rounded. The
    // letter goes to the lower right, clear of the face.
    g.circle(g.w() / 2.0f, g.h() * 0.38f, s * 0.2f, skin);
    g.roundRect(g.w() * 0.22f, g.h() * 0.62f, g.w() * 0.56f, g.h() * 0.36f, s * 0.15f, rgba(darker(c, 0.3f)), true);
    g.text(captionOr(p, true), g.w() * 0.82f, g.h() * 0.82f, g.w() * 0.3f, g.h() * 0.3f, kWhite, kOutline);
}

void drawText(Painter& g, const Piece& p, bool digit) {
    const Rgb c = baseColour(p, digit ? Rgb{255, 210, 60} : Rgb{255, 240, 200});
    // The size limit of 1.2 times the height lies above the box height of 0.92, so the box decides
    // how large the text gets.
    g.text(captionOr(p, true), g.w() / 2.0f, g.h() / 2.0f, g.w() * 0.98f, g.h() * 0.92f, rgba(c), kOutline,
           static_cast<float>(g.h()) * 1.2f);
}

// A line of text no higher than a plain label, centred in a picture that
// may be taller: the picture gives a screen its size, the text stays small.
void drawNote(Painter& g, const Piece& p) {
    const Rgb c = baseColour(p, {255, 240, 200});
    // In a picture of 120 x 40 the line counts as 24 high, so the text starts at size 22 and
    // shrinks only if it is too wide.
    const float lineH = std::min(static_cast<float>(g.h()), 24.0f);
    g.text(p.caption, g.w() / 2.0f, g.h() / 2.0f, g.w() * 0.98f, lineH * 0.92f, rgba(c), kOutline, lineH * 1.2f);
}

void drawBar(Painter& g, const Piece& p, bool progress) {
    const Rgb c = baseColour(p, progress ? Rgb{70, 170, 70} : Rgb{60, 90, 140});
    // Plain bars are square, so that pieces of a bar join.
    const float r = progress ? g.h() / 2.0f : 0.0f;
    // Progress bars have a radius of half their height, which makes the ends full half circles.
    g.roundRect(0, 0, g.w(), g.h(), r, rgba(darker(c, 0.5f)));
    g.roundGradient(1, 1, g.w() - 2, g.h() - 2, r, lighter(c, 0.35f), darker(c, 0.15f));
    // The shine leaves out the rounded ends: on a progress bar of 300 x 24 it runs from x = 12 to
    // 288.
    g.rect(r, 2, g.w() - 2 * r, 1, rgba({255, 255, 255}, 90));
    g.text(p.caption, g.w() / 2.0f, g.h() / 2.0f, g.w() * 0.8f, g.h() * 0.6f, kWhite, kOutline, 32);
}

void drawLine(Painter& g, const Piece& p) {
    const Rgb c = baseColour(p, {150, 110, 60});
    g.rect(0, 0, g.w(), g.h(), rgba(c));
    // A line one or two pixels thick stays a single colour, since a highlight would take up half
    // of it or more.
    if (g.h() > 2) g.rect(0, 0, g.w(), 1, rgba(lighter(c, 0.5f)));
}

void drawEditBox(Painter& g, const Piece& p) {
    const Rgb c = baseColour(p, {250, 248, 240});
    const float r = std::min(10.0f, g.h() / 4.0f);
    g.roundRect(0, 0, g.w(), g.h(), r, rgba({120, 110, 100}));
    // The gradient is darker at the top, the reverse of a button, so the field looks sunken. The
    // caption is greyed like a hint.
    g.roundGradient(2, 2, g.w() - 4, g.h() - 4, r - 2, darker(c, 0.06f), c);
    g.text(p.caption, g.w() / 2.0f, g.h() / 2.0f, g.w() * 0.8f, g.h() * 0.55f, Color4B(140, 130, 120, 255), kNone, 28);
}

// The caption holds the face index 1..20; anything else is a blank card.
void drawCard(Painter& g, const Piece& p) {
    // atoi gives 0 for an empty or non-numeric caption, which falls outside 1..20 and so ends as a
    // blank card.
    const int face = std::atoi(p.caption.c_str());
    const float s = std::min(g.w(), g.h());
    const float r = std::max(2.0f, s / 8);
    g.roundRect(0, 0, g.w(), g.h(), r, Color4B(90, 70, 40, 255));
    // The higher faces get a slightly darker paper, so the two sets of characters are easier to
    // tell apart.
    const Rgb paper = face > 10 ? Rgb{250, 236, 200} : Rgb{252, 246, 228};
    g.roundGradient(1, 1, g.w() - 2, g.h() - 2, r - 1, lighter(paper, 0.4f), paper);
    const Color4B ink = cardFaceIsRed(face) ? Color4B(200, 20, 20, 255) : Color4B(20, 20, 20, 255);
    // Tall cards show the character near the top (the rest of a hand card
    // hides under its neighbour), square ones in the middle.
    const bool tall = g.h() > g.w() * 1.5f;
    // A card counts as tall when its height is over 1.5 times its width: 54 x 120 is tall, while
    // 56 x 80 is not because 80 is under 84.
    const float cy = tall ? g.h() * 0.3f : g.h() / 2.0f;
    const float box = tall ? g.w() * 0.9f : s * 0.85f;
    // The check comes after the body is painted, so a blank card still has its border and paper.
    if (face < 1 || face > 20) return;  // a blank card base
    g.text(cardFaceText(face), g.w() / 2.0f, cy, box, box, ink, kNone, box * 1.15f);
    if (tall) g.text(cardFaceText(face), g.w() / 2.0f, g.h() * 0.75f, box * 0.6f, box * 0.6f, ink, kNone, box);
}

void drawCardBack(Painter& g, const Piece& p) {
    const Rgb c = baseColour(p, {40, 110, 70});
    const float r = std::max(2.0f, std::min(g.w(), g.h()) / 8.0f);
    g.roundRect(0, 0, g.w(), g.h(), r, Color4B(30, 50, 30, 255));
    g.roundGradient(1, 1, g.w() - 2, g.h() - 2, r - 1, lighter(c, 0.2f), darker(c, 0.2f));
    // The lozenges sit on a grid that starts half a step in. A card of 56 x 80 gets a step of 14,
    // so its first centre is at (7, 7).
    const float step = std::max(6.0f, std::min(g.w(), g.h()) / 4.0f);
    for (float y = step / 2; y < g.h() - 2; y += step)
        for (float x = step / 2; x < g.w() - 2; x += step)
            g.polygon({Point(x, y - step / 3), Point(x + step / 3, y), Point(x, y + step / 3), Point(x - step / 3, y)},
                      rgba(lighter(c, 0.35f)));
}

void drawCardMask(Painter& g, const Piece& p) {
    // The radius follows the same rule as the card and its back, so a mask of equal size covers
    // them corner to corner. The alpha of 130 lets the card show through.
    const float r = std::max(2.0f, std::min(g.w(), g.h()) / 8.0f);
    g.roundRect(0, 0, g.w(), g.h(), r, rgba(baseColour(p, {30, 30, 30}), 130));
}

// An animation frame: a ring of eight dots, the caption's frame number
// lit, so consecutive frames visibly differ.
void drawFrame(Painter& g, const Piece& p) {
    // A negative number is raised to 0, because its remainder would be negative and no dot would
    // be lit.
    const int n = std::max(0, std::atoi(p.caption.c_str()));
    const Rgb c = baseColour(p, {255, 200, 60});
    const float s = std::min(g.w(), g.h());
    const float cx = g.w() / 2.0f, cy = g.h() / 2.0f, ring = s * 0.36f;
    for (int i = 0; i < 8; ++i) {
        // Dot 0 is at the top and the rest follow clockwise: i = 2 gives an angle of 0, on the
        // right. Frame 8 lights the top dot again.
        const float a = (90 - 45.0f * i) * 3.14159265f / 180;
        const bool lit = i == n % 8;  // eight numbers in a row, from 0 or 1, all differ
        g.circle(cx + ring * std::cos(a), cy - ring * std::sin(a), s * (lit ? 0.12f : 0.07f),
                 lit ? rgba(c) : rgba(darker(c, 0.3f), 150));
    }
    // The lit dot alone tells the steps apart: a number in the middle would
    // show through whatever the animation plays over (a button, a label).
}

// An animation frame that plays over a labelled cell: a row of eight small
// dots along the picture's top edge, the caption's frame number lit, so the
// steps differ while the rest of the picture stays clear.
void drawSparkle(Painter& g, const Piece& p) {
    const int n = std::max(0, std::atoi(p.caption.c_str()));
    const Rgb c = baseColour(p, {255, 200, 60});
    const float s = std::min(g.w(), g.h());
    // The centres lie just over one lit radius below the top edge, so no dot is cut off there.
    // Seven steps spread the eight dots from 0.12 to 0.88 of the width: 7.2 to 52.8 in a picture
    // 60 wide.
    const float y = s * 0.07f, step = g.w() * 0.76f / 7;
    for (int i = 0; i < 8; ++i) {
        const bool lit = i == n % 8;
        g.circle(g.w() * 0.12f + step * i, y, s * (lit ? 0.06f : 0.035f), lit ? rgba(c) : rgba(darker(c, 0.3f), 150));
    }
}

void drawArrow(Painter& g, const Piece& p) {
    const Rgb c = baseColour(p, {250, 200, 60});
    const float w = g.w(), h = g.h();
    std::vector<Point> pts;
    const std::string& d = p.caption;
    // The caption names the direction, and anything other than left, up or down, including no
    // caption, points right. The third point in each list is the notch in the tail or its
    // counterpart, so the outline must keep its order.
    if (d == "left") pts = {Point(0, h / 2), Point(w, 0), Point(w * 0.7f, h / 2), Point(w, h)};
    else if (d == "up") pts = {Point(w / 2, 0), Point(w, h), Point(w / 2, h * 0.7f), Point(0, h)};
    else if (d == "down") pts = {Point(w / 2, h), Point(0, 0), Point(w / 2, h * 0.3f), Point(w, 0)};
    else pts = {Point(w, h / 2), Point(0, 0), Point(w * 0.3f, h / 2), Point(0, h)};
    g.polygon(pts, rgba(darker(c, 0.4f)));
    std::vector<Point> inner;
    // The same shape is drawn again at 80 percent around the picture's centre, leaving the dark
    // one as a rim. In a picture 40 wide, x = 0 moves to 4.
    for (const Point& q : pts) inner.push_back(Point(w / 2 + (q.x - w / 2) * 0.8f, h / 2 + (q.y - h / 2) * 0.8f));
    g.polygon(inner, rgba(c));
}

void drawCheck(Painter& g, const Piece& p, bool on) {
    const float s = std::min(g.w(), g.h());
    g.roundRect(0, 0, g.w(), g.h(), s / 6, Color4B(90, 70, 40, 255));
    g.roundRect(2, 2, g.w() - 4, g.h() - 4, s / 6 - 2, Color4B(250, 245, 230, 255));
    // Both states share the same box, so switching pictures changes nothing but the tick. Its two
    // strokes meet at (0.42, 0.75) of the size.
    if (on) {
        const Color4B tick = rgba(baseColour(p, {40, 160, 60}));
        g.line(g.w() * 0.2f, g.h() * 0.5f, g.w() * 0.42f, g.h() * 0.75f, s / 7, tick);
        g.line(g.w() * 0.42f, g.h() * 0.75f, g.w() * 0.82f, g.h() * 0.22f, s / 7, tick);
    }
}

std::vector<Point> starPoints(float cx, float cy, float outer, float inner) {
    std::vector<Point> pts;
    for (int i = 0; i < 10; ++i) {
        // Ten points, 36 degrees apart, alternate between the outer and inner radius. The start at
        // -90 degrees is the top tip, because y runs down here.
        const float a = (-90 + 36.0f * i) * 3.14159265f / 180;
        const float r = i % 2 ? inner : outer;
        pts.push_back(Point(cx + r * std::cos(a), cy + r * std::sin(a)));
    }
    return pts;
}

void drawStar(Painter& g, const Piece& p) {
    const Rgb c = baseColour(p, {255, 210, 40});
    const float s = std::min(g.w(), g.h()) / 2.0f;
    // The centre is moved down a little because the lower tips of a five-pointed star reach only
    // about 0.81 of the radius, so it would otherwise look too high.
    g.polygon(starPoints(g.w() / 2.0f, g.h() / 2.0f + s * 0.08f, s, s * 0.45f), rgba(darker(c, 0.4f)));
    g.polygon(starPoints(g.w() / 2.0f, g.h() / 2.0f + s * 0.08f, s * 0.82f, s * 0.36f), rgba(c));
    g.text(p.caption, g.w() / 2.0f, g.h() / 2.0f, s, s * 0.8f, kWhite, kOutline);
}

// The number a name ends with ("glow03.png" gives 3), -1 without one.
int trailingNumber(const std::string& name) {
    // Only the part before the first dot is searched, so digits in the extension do not count.
    std::size_t end = name.find('.');
    if (end == std::string::npos) end = name.size();
    std::size_t begin = end;
    while (begin > 0 && std::isdigit(static_cast<unsigned char>(name[begin - 1]))) --begin;
    // -1 keeps a name without a number apart from one that ends in 0, which is a valid first
    // frame.
    return begin == end ? -1 : std::atoi(name.substr(begin, end - begin).c_str());
}

// A glow; numbered pictures (animation frames) glow in different sizes.
void drawLight(Painter& g, const Piece& p) {
    const Rgb c = baseColour(p, {255, 250, 200});
    const int n = trailingNumber(p.name);
    // The sizes repeat every four frames: 0.55, 0.70, 0.85, then 1.0 of the full radius. A name
    // without a number gets the full size.
    const float grow = n < 0 ? 1.0f : 0.55f + 0.15f * static_cast<float>(n % 4);
    const float s = std::min(g.w(), g.h()) / 2.0f * grow;
    // Ten faint discs are stacked from the largest to the smallest. The middle is covered by all
    // ten and the rim by one, which makes the glow fade outwards.
    for (int i = 10; i >= 1; --i) g.circle(g.w() / 2.0f, g.h() / 2.0f, s * i / 10.0f, rgba(c, 22));
    g.text(p.caption, g.w() / 2.0f, g.h() / 2.0f, g.w() * 0.5f, g.h() * 0.5f, kWhite, kOutline);
}

void drawMark(Painter& g, const Piece& p) {
    const Rgb c = baseColour(p, {200, 60, 40});
    const float s = std::min(g.w(), g.h()) / 2.0f;
    g.circle(g.w() / 2.0f, g.h() / 2.0f, s, rgba(darker(c, 0.4f)));
    g.circle(g.w() / 2.0f, g.h() / 2.0f, s * 0.88f, rgba(c));
    // The text box is a little narrower than the inner disc's diameter of 1.76 * s, so the caption
    // or letter stays on it.
    g.text(captionOr(p, true), g.w() / 2.0f, g.h() / 2.0f, s * 1.4f, s * 1.3f, kWhite, kNone);
}

void drawSlider(Painter& g, const Piece& p) {
    const Rgb c = baseColour(p, {110, 90, 70});
    const float h = g.h();
    // The groove takes the middle 40 percent of the height and the rest stays transparent: at 24
    // high it starts at 7.2 and is 9.6 high.
    g.roundRect(0, h * 0.3f, g.w(), h * 0.4f, h * 0.2f, rgba(darker(c, 0.4f)));
    g.roundRect(2, h * 0.3f + 2, g.w() - 4, h * 0.4f - 4, h * 0.2f - 2, rgba(lighter(c, 0.3f)));
}

void drawBubble(Painter& g, const Piece& p) {
    const Rgb c = baseColour(p, {255, 255, 240});
    // The body takes the upper 80 percent and leaves the rest for the tail.
    const float bodyH = g.h() * 0.8f, r = std::min(16.0f, bodyH / 3);
    g.roundRect(0, 0, g.w(), bodyH, r, Color4B(100, 90, 70, 255));
    g.polygon({Point(g.w() * 0.2f, bodyH - 2), Point(g.w() * 0.35f, bodyH - 2), Point(g.w() * 0.18f, g.h())},
              Color4B(100, 90, 70, 255));
    g.roundRect(2, 2, g.w() - 4, bodyH - 4, r - 2, rgba(c));
    // The light tail comes last and begins above the body's lower border, so it paints over the
    // border there and joins the two into one shape.
    g.polygon({Point(g.w() * 0.22f, bodyH - 4), Point(g.w() * 0.32f, bodyH - 4), Point(g.w() * 0.2f, g.h() - 4)},
              rgba(c));
    g.text(p.caption, g.w() / 2.0f, bodyH / 2, g.w() * 0.8f, bodyH * 0.5f, Color4B(60, 50, 40, 255), kNone, 32);
}

void drawClock(Painter& g, const Piece& p) {
    const Rgb c = baseColour(p, {240, 200, 80});
    const float s = std::min(g.w(), g.h()) / 2.0f, cx = g.w() / 2.0f, cy = g.h() / 2.0f;
    g.circle(cx, cy, s, rgba(darker(c, 0.5f)));
    g.circle(cx, cy, s * 0.88f, rgba(c));
    g.circle(cx, cy, s * 0.7f, Color4B(255, 252, 240, 255));
    // Hour marks on the face's rim only: the middle stays clear for the
    // seconds the clock writes there.
    const float mark = std::max(1.5f, s / 14);
    for (int k = 0; k < 12; ++k) {
        // Mark 0 is at the top and the rest run clockwise, which is why sine gives x and cosine
        // gives y. Every third mark starts further in, at 0.56 instead of 0.62, to set off the
        // quarters; all end at 0.68, inside the face's 0.7.
        const float a = static_cast<float>(k) * 3.14159265f / 6.0f;
        const float r0 = s * (k % 3 == 0 ? 0.56f : 0.62f), r1 = s * 0.68f;
        g.line(cx + r0 * std::sin(a), cy - r0 * std::cos(a), cx + r1 * std::sin(a), cy - r1 * std::cos(a), mark,
               kOutline);
    }
    g.text(p.caption, cx, cy, s, s * 0.7f, Color4B(180, 40, 30, 255), kNone);
}

void drawSeal(Painter& g, const Piece& p) {
    const Rgb c = baseColour(p, {200, 30, 30});
    const float s = std::min(g.w(), g.h());
    // Three nested boxes make the seal: the pale one shows only as a thin line between the outer
    // edge and the inner field.
    g.roundRect(0, 0, g.w(), g.h(), s / 10, rgba(c, 230));
    g.roundRect(s / 14, s / 14, g.w() - s / 7, g.h() - s / 7, s / 12, Color4B(255, 240, 220, 255));
    g.roundRect(s / 10, s / 10, g.w() - s / 5, g.h() - s / 5, s / 14, rgba(c, 230));
    g.text(captionOr(p, true), g.w() / 2.0f, g.h() / 2.0f, g.w() * 0.75f, g.h() * 0.7f, Color4B(255, 240, 220, 255),
           kNone);
}

}  // namespace

std::string cardFaceText(int face) {
    static const char* const small[] = {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};
    static const char* const big[] = {"壹", "贰", "叁", "肆", "伍", "陆", "柒", "捌", "玖", "拾"};
    // Faces 1..10 use the first row and 11..20 the second, so 3 and 13 are the same number in
    // different writing. Any other value gives "?" and never indexes the tables.
    if (face >= 1 && face <= 10) return small[face - 1];
    if (face >= 11 && face <= 20) return big[face - 11];
    return "?";
}

bool cardFaceIsRed(int face) {
    // Folds both sets onto 1..10: face 12 gives 11 % 10 + 1 = 2 and is red like face 2. The range
    // test below is needed because 22 would fold to 2 as well.
    const int value = (face - 1) % 10 + 1;
    return face >= 1 && face <= 20 && (value == 2 || value == 7 || value == 10);
}

void pieceSize(const Piece& p, int* width, int* height) {
    struct Default {
        const char* style;
        int w, h;
    };
    // A style added to drawPiece needs a row here too, or its pieces without a size come out at
    // the general 48 x 48.
    static const Default defaults[] = {
        {"bg", 854, 480},    {"panel", 400, 260},     {"dialog", 500, 320},    {"dialog-titled", 500, 320},
        {"button", 150, 56}, {"button-lit", 150, 56}, {"button-off", 150, 56}, {"tab", 130, 48},
        {"tab-on", 130, 48}, {"icon", 48, 48},        {"badge", 48, 48},       {"portrait", 80, 80},
        {"digit", 20, 30},   {"text", 120, 40},       {"bar", 400, 40},        {"line", 200, 2},
        {"box", 260, 44},    {"card", 56, 80},        {"card-back", 56, 80},   {"card-mask", 56, 80},
        {"frame", 60, 60},   {"arrow", 40, 40},       {"check", 40, 40},       {"check-on", 40, 40},
        {"star", 40, 40},    {"light", 120, 120},     {"blank", 8, 8},         {"mark", 40, 40},
        {"slider", 300, 24}, {"progress", 300, 24},   {"bubble", 200, 80},     {"clock", 80, 80},
        {"seal", 80, 80},    {"note", 120, 40},       {"sparkle", 60, 60}};
    *width = p.width;
    *height = p.height;
    // The given size counts only when both sides are positive. A piece with a width of 100 and no
    // height loses the width too and takes the whole default.
    if (*width > 0 && *height > 0) return;
    for (const Default& d : defaults)
        if (p.style == d.style) {
            *width = d.w;
            *height = d.h;
            return;
        }
    *width = 48;
    *height = 48;
}

eng::Image drawPiece(const Piece& p) {
    int w = 0, h = 0;
    // The size is settled before the Painter exists, because its canvas cannot grow later and the
    // draw functions read their proportions from it.
    pieceSize(p, &w, &h);
    Painter g(w, h);
    // Styles are matched by exact text. A style that matches no branch draws nothing and gives a
    // transparent picture of the size found above, just as "blank" does. The image is returned by
    // value, so it outlives the local Painter.
    const std::string& s = p.style;
    if (s == "bg") drawBackground(g, p);
    else if (s == "panel") drawPanel(g, p, false);
    else if (s == "dialog") drawPanel(g, p, true);
    else if (s == "dialog-titled") drawPanel(g, p, true, true);
    else if (s == "button") drawButton(g, p, 0);
    else if (s == "button-lit") drawButton(g, p, 1);
    else if (s == "button-off") drawButton(g, p, -1);
    else if (s == "tab") drawTab(g, p, false);
    else if (s == "tab-on") drawTab(g, p, true);
    else if (s == "icon") drawIcon(g, p, false);
    else if (s == "badge") drawIcon(g, p, true);
    else if (s == "portrait") drawPortrait(g, p);
    else if (s == "digit") drawText(g, p, true);
    else if (s == "text") drawText(g, p, false);
    else if (s == "note") drawNote(g, p);
    else if (s == "bar") drawBar(g, p, false);
    else if (s == "progress") drawBar(g, p, true);
    else if (s == "line") drawLine(g, p);
    else if (s == "box") drawEditBox(g, p);
    else if (s == "card") drawCard(g, p);
    else if (s == "card-back") drawCardBack(g, p);
    else if (s == "card-mask") drawCardMask(g, p);
    else if (s == "frame") drawFrame(g, p);
    else if (s == "sparkle") drawSparkle(g, p);
    else if (s == "arrow") drawArrow(g, p);
    else if (s == "check") drawCheck(g, p, false);
    else if (s == "check-on") drawCheck(g, p, true);
    else if (s == "star") drawStar(g, p);
    else if (s == "light") drawLight(g, p);
    else if (s == "mark") drawMark(g, p);
    else if (s == "slider") drawSlider(g, p);
    else if (s == "bubble") drawBubble(g, p);
    else if (s == "clock") drawClock(g, p);
    else if (s == "seal") drawSeal(g, p);
    // "blank" stays transparent.
    return g.image();
}

}  // namespace art
