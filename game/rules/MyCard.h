// Card sprites of the Huzi tables: the own hand and the deck (CMyCard), the
// large thrown, caught and flying cards (CMyCautchCard), the small cards of
// laid-down groups, discard rows and choice strips (CMyLayoutCard) and the
// settlement cards (CMyCaluCard). Each draws the face of a card id from its
// own picture family of the card atlas; the framework card sprite keeps the
// id, the origin, the selection and the hit test.
#pragma once

#include <string>

#include "framework/Card.h"

class CMyCard : public CCard {
public:
    // Children (all centred on the card).
    static constexpr int kTagFace = 0;
    static constexpr int kTagMask = 1;
    static constexpr int kTagLight = 2;
    static constexpr int kTagCover = 3;
    static constexpr uint8_t kMaskOpacity = 100;

    // What a card stands for on the table.
    enum Kind { kKindNone = 0, kKindHand = 1, kKindThrown = 2, kKindLaid = 4, kKindCaught = 9 };

    static CMyCard* createWithID(int id, const char* frame);
    static CMyCard* createWithSpriteFrame(int value, float x, float y, const char* frame);
    using CCard::init;
    bool init(int id, const char* frame) override;
    bool init(int value, float x, float y, const char* frame) override;

    // The face of the current id (the card's own picture for -1), replacing
    // the face shown before.
    void showId() override;
    void setId(int id) override;

    // Visibility of the mask, the light and the cover; a card without that
    // child is left as it is. The cover shown turns the card face down.
    void showMask(bool show) { showChild(kTagMask, show); }
    void showLight(bool show) { showChild(kTagLight, show); }
    void showFace(bool show) { showChild(kTagCover, show); }

    // The face frame of a card id in a picture family ("game_cardhand_" and
    // id 49 give "game_cardhand_19.png"); ids are taken modulo 80.
    static std::string faceFrameName(const char* prefix, int id);

    int getKind() const { return m_nKind; }
    void setKind(int kind) { m_nKind = kind; }
    bool isClickable() const { return m_bClickable; }
    void setClickable(bool clickable) { m_bClickable = clickable; }
    int getSeat() const { return m_nSeat; }
    void setSeat(int seat) { m_nSeat = seat; }
    bool isPlaced() const { return m_bPlaced; }
    void setPlaced(bool placed) { m_bPlaced = placed; }
    CMyCard* getUpper() const { return m_pUpper; }
    void setUpper(CMyCard* card) { m_pUpper = card; }
    CMyCard* getLower() const { return m_pLower; }
    void setLower(CMyCard* card) { m_pLower = card; }
    int getOption() const { return m_nOption; }
    void setOption(int option) { m_nOption = option; }

protected:
    // The picture family of the class.
    virtual const char* facePrefix() const { return "game_cardhand_"; }
    virtual const char* emptyFrame() const { return "game_cardback.png"; }
    virtual void addOverlays();
    void addOverlay(const char* frame, int tag, int z, uint8_t opacity = 255);
    void showChild(int tag, bool show);

    int m_nKind = kKindNone;
    bool m_bClickable = true;
    int m_nSeat = -1;
    bool m_bPlaced = false;
    CMyCard* m_pUpper = nullptr;
    CMyCard* m_pLower = nullptr;
    int m_nOption = 0;
};

// A thrown, caught or flying card: with a cover and a light.
class CMyCautchCard : public CMyCard {
public:
    static CMyCautchCard* createWithID(int id, const char* frame);

protected:
    const char* facePrefix() const override { return "game_cardcautch"; }
    const char* emptyFrame() const override { return "game_cardcautch.png"; }
    void addOverlays() override;
};

// A small card of a laid-down group, a discard row or a choice strip.
class CMyLayoutCard : public CMyCard {
public:
    static CMyLayoutCard* createWithID(int id, const char* frame);

protected:
    const char* facePrefix() const override { return "game_cardlayout"; }
    const char* emptyFrame() const override { return "game_cardlayout.png"; }
    void addOverlays() override;
};

// A card of the end-of-round settlement.
class CMyCaluCard : public CMyCard {
public:
    static CMyCaluCard* createWithID(int id, const char* frame);

protected:
    const char* facePrefix() const override { return "game_cardcalu"; }
    const char* emptyFrame() const override { return "game_cardcalu.png"; }
    void addOverlays() override;
};
