/*
 * Builds card sprites from a base frame, a face picture chosen by card id, and hidden overlays
 * such as masks and covers. The factories pass their arguments to an init, which loads the base
 * frame and adds the overlays. With an id, showId then places the face; setId repeats only that
 * step, so the overlays stay. Overlays and face are child sprites found again by tag.
 */
#include "game/rules/MyCard.h"

#include <cstdio>

#include "core/TwoPhase.h"
#include "engine/SpriteFrame.h"

std::string CMyCard::faceFrameName(const char* prefix, int id) {
    // Wraps negative ids too, as % keeps the sign: -1 becomes 79. Id 57 gives 1 and 7, so the name
    // ends in 17.png; the second digit is the card value less one.
    const int a = ((id % 80) + 80) % 80;
    char name[64];
    std::snprintf(name, sizeof name, "%s%d%d%s", prefix ? prefix : "", a / 40, a % 10, ".png");
    return name;
}

CMyCard* CMyCard::createWithID(int id, const char* frame) { return createInited<CMyCard>(id, frame); }

CMyCard* CMyCard::createWithSpriteFrame(int value, float x, float y, const char* frame) {
    return createInited<CMyCard>(value, x, y, frame);
}

CMyCautchCard* CMyCautchCard::createWithID(int id, const char* frame) { return createInited<CMyCautchCard>(id, frame); }

CMyLayoutCard* CMyLayoutCard::createWithID(int id, const char* frame) { return createInited<CMyLayoutCard>(id, frame); }

CMyCaluCard* CMyCaluCard::createWithID(int id, const char* frame) { return createInited<CMyCaluCard>(id, frame); }

bool CMyCard::init(int id, const char* frame) {
    if (!initWithSpriteFrameName(frame ? frame : "")) return false;
    m_nId = id;
    addOverlays();
    showId();
    return true;
}

bool CMyCard::init(int value, float x, float y, const char* frame) {
    if (!initWithSpriteFrameName(frame ? frame : "")) return false;
    // Without a showId call here, the given frame stays and is not replaced by emptyFrame.
    m_nId = -1;
    m_nValue = value;
    m_bFlag = false;
    setOrigin(x, y);
    addOverlays();
    return true;
}

void CMyCard::addOverlay(const char* frame, int tag, int z, uint8_t opacity) {
    eng::Sprite* overlay = eng::Sprite::createWithSpriteFrameName(frame);
    // If the sprite can't be created the card goes without this overlay, and showChild later finds
    // no child and does nothing.
    if (!overlay) return;
    const eng::Size s = getContentSize();
    overlay->setPosition(s.width / 2, s.height / 2);
    overlay->setOpacity(opacity);
    overlay->setVisible(false);
    addChild(overlay, z, tag);
}

void CMyCard::addOverlays() { addOverlay("game_cardback_mask.png", kTagMask, 2, kMaskOpacity); }

void CMyCautchCard::addOverlays() {
    addOverlay("game_cardcautch.png", kTagCover, 2);
    // Depth 0 keeps the light below the face at 1, while the cover at 2 lies above it.
    addOverlay("game_cardcautch_light.png", kTagLight, 0);
}

void CMyLayoutCard::addOverlays() { addOverlay("game_cardlayout.png", kTagCover, 2); }

void CMyCaluCard::addOverlays() { addOverlay("game_cardcalu_mask.png", kTagMask, 2, kMaskOpacity); }

void CMyCard::showChild(int tag, bool show) {
    if (eng::Node* child = getChildByTag(tag)) child->setVisible(show);
}

void CMyCard::showId() {
    // One face at a time: the face of an earlier id goes first.
    removeChildByTag(kTagFace);
    if (m_nId == -1) {
        setFrame(emptyFrame());
        return;
    }
    eng::Sprite* face = eng::Sprite::createWithSpriteFrameName(faceFrameName(facePrefix(), m_nId));
    if (!face) return;
    const eng::Size s = getContentSize();
    face->setPosition(s.width / 2, s.height / 2);
    addChild(face, 1, kTagFace);
}

void CMyCard::setId(int id) {
    m_nId = id;
    showId();
}
