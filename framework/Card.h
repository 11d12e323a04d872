// Card sprites of the card-game framework: a sprite that knows its card id,
// draws its face from sprite frames, carries a hidden selection mask,
// remembers its home position in the hand and answers touch hit tests. The
// framework's faces are those of the 54-card deck in three sizes: hand cards
// (CCard), thrown cards (SpriteCard) and small bottom cards (BottomCard).
#pragma once

#include <string>

#include "engine/Sprite.h"

namespace eng {
class Touch;
}

class CCard : public eng::Sprite {
public:
    static constexpr int kTagMask = 0;
    // Face pictures are children 1 to 3.
    static constexpr int kTagFaceFirst = 1;
    static constexpr int kTagFaceLast = 3;
    static constexpr const char* kMaskFrame = "game_mask.png";
    static constexpr const char* kHandBase = "game_handbase.png";

    // The card's suit 0..4 (4 the jokers) and value 0..12 of the 54-card deck.
    static int suitOf(int id) { return id / 13; }
    static int valueOf(int id) { return id % 54 % 13; }

    // A card with that id on the base frame, with its hidden mask; the face
    // is drawn. Null when the frame is missing.
    static CCard* createWithID(int id, const char* frame);
    // A card without face (id -1) at home position (x, y), with its mask.
    static CCard* createWithSpriteFrame(int value, float x, float y, const char* frame);
    using Sprite::init;
    virtual bool init(int id, const char* frame);
    virtual bool init(int value, float x, float y, const char* frame);

    // Draws the face of the current id.
    virtual void showId();
    virtual void setId(int id);
    int getId() const { return m_nId; }

    void setVisible(bool visible) override { Sprite::setVisible(visible); }
    bool initWithTexture(eng::Texture2D* texture, const eng::Rect& rect, bool rotated) override;

    // The rectangle around the anchor.
    eng::Rect rect() const;
    bool containsTouchLocation(const eng::Touch* touch) const;

    void setOrigin(float x, float y) {
        m_fOriginX = x;
        m_fOriginY = y;
    }
    float getOriginX() const { return m_fOriginX; }
    float getOriginY() const { return m_fOriginY; }
    bool isSelected() const { return m_bSelected; }
    void setSelected(bool selected) { m_bSelected = selected; }
    int getValue() const { return m_nValue; }
    // Shows or hides the mask child, when there is one.
    void showMask(bool show);
    // Removes the face and shows the frame instead (a face-down card).
    void coverCardWithSpriteFrame(const char* frame);

    // "%s%d%s" of colourNames[id / 13], the value + 1 and ".png".
    static std::string getCardTextureName(int id, const char** colourNames);

    // One size of face: frame names and picture positions.
    struct FaceStyle {
        const char* colour[2];  // value picture prefix: red, black
        const char* suits[6];   // diamond, club, heart, spade, black joker, red joker
        float jokerSmall[2];    // positions as (x, y from the top)
        float jokerLarge[2];
        float value[2];
        float suitLarge[2];
        float suitSmall[2];
        bool suitLargeFromBottom;  // the large pip is placed by its bottom-left corner
    };
    static const FaceStyle kHandFace;

protected:
    // Adds the face pictures of the current id in the given style.
    void drawFace(const FaceStyle& style);
    void removeFace();
    void addMask();
    bool setFrame(const char* frame);

    float m_fOriginX = 0;
    float m_fOriginY = 0;
    int m_nValue = 0;
    int m_nId = -1;
    bool m_bSelected = false;
    bool m_bFlag = false;
};

// A thrown card.
class SpriteCard : public CCard {
public:
    static constexpr const char* kThrowBase = "game_throwbase.png";
    static constexpr const char* kThrowBack = "game_throwcardback.png";
    static const FaceStyle kThrowFace;

    // A card with that id on the frame, without mask.
    static SpriteCard* createWithID(int id, const char* frame);
    // A card of id 0 on the frame; no face is drawn.
    static SpriteCard* createWithSpriteFrame(const char* frame);
    using CCard::init;
    bool init(int id, const char* frame) override;
    virtual bool init(const char* frame);

    void showId() override;
    // The face of a card id of 0 or more, the thrown card's back otherwise.
    void setId(int id) override;
};

// A small bottom card.
class BottomCard : public CCard {
public:
    static const FaceStyle kBottomFace;

    static BottomCard* createWithID(int id, const char* frame);
    using CCard::init;
    bool init(int id, const char* frame) override;
    void showId() override;
};
