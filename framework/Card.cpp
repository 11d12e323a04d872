/*
 * Builds card sprites in three sizes. Each init with an id sets up the sprite from a named frame
 * and stores the id, then showId draws the face as tagged child sprites, which removeFace can take
 * away again. The three classes share drawFace and differ in the style table they pass and in how
 * showId treats the base frame. Picture places depend on the sprite's current height, so the base
 * frame must be set before the face is drawn.
 */
#include "framework/Card.h"

#include <cstdio>

#include "core/TwoPhase.h"
#include "engine/SpriteFrame.h"
#include "engine/Touch.h"

namespace {

constexpr int kJokerSuit = 4;
constexpr int kDeckSize = 54;

eng::SpriteFrame* frameNamed(const std::string& name) {
    return eng::SpriteFrameCache::getInstance()->spriteFrameByName(name);
}

}  // namespace

// The value prefix is completed with a number and .png, the suit names with s.png for the small
// picture and .png for the large one. The large pip's (76, 15) counts up from the bottom edge,
// because the last field is true.
const CCard::FaceStyle CCard::kHandFace = {
    {"red_", "black_"}, {"game_diamond", "game_club", "game_heart", "game_spade", "game_bjoker", "game_rjoker"},
    {14, 14},           {35, 57},
    {14, 14},           {76, 15},
    {16, 64},           true,
};

const CCard::FaceStyle SpriteCard::kThrowFace = {
    {"game_throwred", "game_throwblack"},
    {"game_throwdiamond", "game_throwclub", "game_throwheart", "game_throwspade", "game_throwbjoker",
     "game_throwrjoker"},
    {9, 9},
    {26, 39},
    {9, 9},
    {46, 69},
    {10, 51},
    false,
};

const CCard::FaceStyle BottomCard::kBottomFace = {
    {"game_bmred", "game_bmblack"},
    {"game_bmdiamond", "game_bmclub", "game_bmheart", "game_bmspade", "game_bmbjoker", "game_bmrjoker"},
    {6, 6},
    {17, 25},
    {6, 6},
    {28, 42},
    {6, 29},
    false,
};

// ---- CCard ----

CCard* CCard::createWithID(int id, const char* frame) { return createInited<CCard>(id, frame); }

CCard* CCard::createWithSpriteFrame(int value, float x, float y, const char* frame) {
    return createInited<CCard>(value, x, y, frame);
}

bool CCard::init(int id, const char* frame) {
    if (!initWithSpriteFrameName(frame ? frame : "")) return false;
    m_nId = id;
    // The mask is centred using the size of the frame given to init, before showId swaps in the
    // hand base.
    addMask();
    showId();
    return true;
}

bool CCard::init(int value, float x, float y, const char* frame) {
    if (!initWithSpriteFrameName(frame ? frame : "")) return false;
    m_nId = -1;
    setOrigin(x, y);
    m_nValue = value;
    m_bSelected = false;
    m_bFlag = false;
    addMask();
    return true;
}

bool CCard::initWithTexture(eng::Texture2D* texture, const eng::Rect& rect, bool rotated) {
    Sprite::initWithTexture(texture, rect, rotated);
    return true;
}

// An unknown frame name leaves the present picture in place and returns false.
bool CCard::setFrame(const char* frame) {
    eng::SpriteFrame* f = frameNamed(frame);
    if (!f) return false;
    setDisplayFrame(f);
    return true;
}

void CCard::addMask() {
    eng::Sprite* mask = eng::Sprite::createWithSpriteFrameName(kMaskFrame);
    if (!mask) return;
    const eng::Size s = getContentSize();
    mask->setPosition(s.width / 2, s.height / 2);
    mask->setVisible(false);
    addChild(mask, 0, kTagMask);
}

void CCard::removeFace() {
    if (!getChildByTag(kTagFaceFirst)) return;
    for (int tag = kTagFaceFirst; tag <= kTagFaceLast; ++tag) removeChildByTag(tag);
}

// Old pictures go first, since addChild would otherwise stack the new ones on top of them.
void CCard::showId() {
    removeFace();
    setFrame(kHandBase);
    drawFace(kHandFace);
}

void CCard::setId(int id) {
    m_nId = id;
    showId();
}

void CCard::drawFace(const FaceStyle& style) {
    // Keeps the table lookups in range: ids 0 to 53 give suits 0 to 4, and other ids draw nothing.
    if (m_nId < 0 || m_nId >= kDeckSize) return;
    const int suit = suitOf(m_nId);
    const int value = valueOf(m_nId);
    const float h = getContentSize().height;
    auto add = [this, h](const std::string& frame, const float(&at)[2], int tag, bool fromBottom) {
        eng::Sprite* pic = eng::Sprite::createWithSpriteFrameName(frame);
        if (!pic) return;
        if (fromBottom) {
            pic->setAnchorPoint(eng::Point(0, 0));
            pic->setPosition(at[0], at[1]);
        } else {
            pic->setAnchorPoint(eng::Point(0, 1));
            // The tables measure down from the top while node y grows upwards: with a height of
            // 150, an entry of 14 puts the picture's top edge at 136.
            pic->setPosition(at[0], h - at[1]);
        }
        addChild(pic, 0, tag);
    };
    if (suit == kJokerSuit) {
        // Id 53 has value 1, so it takes entry 5, the red joker.
        const std::string name = style.suits[value + 4];
        add(name + "s.png", style.jokerSmall, 1, false);
        add(name + ".png", style.jokerLarge, 2, false);
        return;
    }
    const char* colours[] = {style.colour[0], style.colour[1], style.colour[0], style.colour[1]};
    const std::string name = style.suits[suit];
    add(getCardTextureName(m_nId, colours), style.value, 1, false);
    add(name + ".png", style.suitLarge, 2, style.suitLargeFromBottom);
    add(name + "s.png", style.suitSmall, 3, false);
}

// Matches the anchor-relative touch point for a card anchored at its middle.
eng::Rect CCard::rect() const {
    const eng::Size s = getContentSize();
    return eng::Rect(-s.width / 2, -s.height / 2, s.width, s.height);
}

bool CCard::containsTouchLocation(const eng::Touch* touch) const {
    return touch && rect().containsPoint(convertTouchToNodeSpaceAR(touch));
}

void CCard::showMask(bool show) {
    if (eng::Node* mask = getChildByTag(kTagMask)) mask->setVisible(show);
}

// The id is kept, so showId can turn the card face up again.
void CCard::coverCardWithSpriteFrame(const char* frame) {
    removeFace();
    setFrame(frame ? frame : "");
}

// The array needs an entry for each suit an id can give. Id 14 takes entry 1 and number 2, which
// in the hand style makes black_2.png.
std::string CCard::getCardTextureName(int id, const char** colourNames) {
    char name[96];
    std::snprintf(name, sizeof name, "%s%d%s", colourNames[id / 13], valueOf(id) + 1, ".png");
    return name;
}

// ---- SpriteCard ----

SpriteCard* SpriteCard::createWithID(int id, const char* frame) { return createInited<SpriteCard>(id, frame); }

SpriteCard* SpriteCard::createWithSpriteFrame(const char* frame) { return createInited<SpriteCard>(frame); }

bool SpriteCard::init(int id, const char* frame) {
    if (!initWithSpriteFrameName(frame ? frame : "")) return false;
    m_nId = id;
    showId();
    return true;
}

bool SpriteCard::init(const char* frame) {
    if (!initWithSpriteFrameName(frame ? frame : "")) return false;
    m_nId = 0;
    return true;
}

void SpriteCard::showId() {
    setFrame(kThrowBase);
    drawFace(kThrowFace);
}

// This class's showId draws without clearing, so the old pictures are removed here, also before
// the back is shown.
void SpriteCard::setId(int id) {
    m_nId = id;
    removeFace();
    if (id >= 0) showId();
    else setFrame(kThrowBack);
}

// ---- BottomCard ----

BottomCard* BottomCard::createWithID(int id, const char* frame) { return createInited<BottomCard>(id, frame); }

bool BottomCard::init(int id, const char* frame) {
    if (!initWithSpriteFrameName(frame ? frame : "")) return false;
    m_nId = id;
    showId();
    return true;
}

// The frame given to init stays as the base; only the pictures are added on top.
void BottomCard::showId() { drawFace(kBottomFace); }
