/*
 * Shows one player's name and portrait, and flips the portrait over to an identity badge and back.
 * create stores the sex before init builds the nodes; updateplayer_ then fills them for a player
 * and clearplayer_ hides them again. The flip is a shrink and a widening joined by
 * identityCallback, and the horizontal scales of portrait and badge double as its state:
 * showIdentity and hideIdentity read them to decide whether to start.
 */
#include "framework/PlayerPlane.h"

#include "core/TwoPhase.h"
#include "engine/Action.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"
#include "engine/Touch.h"

namespace {

const eng::Color3B kNameColour(180, 211, 156);

const char* portraitFrame(int sex) { return sex ? "game_woman.png" : "game_man.png"; }

}  // namespace

CPlayerPlane* CPlayerPlane::create(const std::string& name, int value, int sex) {
    return eng::createInited<CPlayerPlane>([&](CPlayerPlane* plane) {
        // initPlayer has to come first, since init picks the portrait frame from m_nSex.
        plane->initPlayer(name, value, sex);
        return plane->init();
    });
}

// The name is ignored here; the label stays blank until updateplayer_ sets it.
void CPlayerPlane::initPlayer(const std::string&, int value, int sex) {
    m_nValue = value;
    m_nSex = sex;
}

bool CPlayerPlane::init() {
    if (!Layer::init()) return false;
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("game_widgets.plist");
    eng::Texture2D::setPVRImagesHavePremultipliedAlpha(true);
    eng::Sprite* head = eng::Sprite::createWithSpriteFrameName("game_headframe.png");
    if (!head) return false;
    head->setAnchorPoint(eng::Point(0, 0));
    head->setPosition(0, 0);
    addChild(head, 0, kTagHeadFrame);
    const eng::Size hs = head->getContentSize();
    eng::Sprite* portrait = eng::Sprite::createWithSpriteFrameName(portraitFrame(m_nSex));
    if (!portrait) return false;
    portrait->setPosition(hs.width / 2, hs.height / 2);
    portrait->setVisible(false);
    head->addChild(portrait, 0, kTagPortrait);

    m_fNameBox = eng::Label::measureText(kNameSample, "Arial", kFontSize);
    const float lineHeight = eng::Label::lineHeight("Arial", kFontSize);
    eng::Label* name = eng::Label::create(" ", "Arial", kFontSize, eng::Size(m_fNameBox, lineHeight),
                                          eng::TextHAlignment::Left, eng::TextVAlignment::Center);
    name->setColor(kNameColour);
    name->setAnchorPoint(eng::Point(0, 0.5f));
    const float nameHeight = name->getContentSize().height;
    // With a vertical anchor of 0.5 the label rests on the head frame: a frame 80 high and a label
    // 20 high give y = 90, so the label spans 80 to 100.
    name->setPosition(3, hs.height + nameHeight / 2);
    addChild(name, 0, kTagName);
    m_pEllipsis = eng::Label::create("...", "Arial", kFontSize);
    m_pEllipsis->setColor(kNameColour);
    m_pEllipsis->setAnchorPoint(eng::Point(0, 0.5f));
    m_pEllipsis->setVisible(false);
    m_pEllipsis->setPosition(name->getPositionX() + m_fNameBox, name->getPositionY());
    addChild(m_pEllipsis);
    setContentSize(eng::Size(hs.width, hs.height + nameHeight));
    return true;
}

eng::Sprite* CPlayerPlane::getPortrait() const {
    eng::Node* head = getChildByTag(kTagHeadFrame);
    return head ? dynamic_cast<eng::Sprite*>(head->getChildByTag(kTagPortrait)) : nullptr;
}

eng::Label* CPlayerPlane::getNameLabel() const { return dynamic_cast<eng::Label*>(getChildByTag(kTagName)); }

void CPlayerPlane::updateplayer_(const char* name, int sex, int) {
    const std::string text = name ? name : "";
    if (m_pEllipsis) m_pEllipsis->setVisible(eng::Label::measureText(text, "Arial", kFontSize) > m_fNameBox);
    if (eng::Label* label = getNameLabel()) label->setString(text);
    if (eng::Sprite* portrait = getPortrait()) {
        if (eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance()->spriteFrameByName(portraitFrame(sex)))
            portrait->setDisplayFrame(frame);
        // Stopping the actions cancels a flip still under way, whose callback would otherwise turn
        // up the badge over the new player; the scale is reset because a flip may have left it at
        // 0.
        portrait->stopAllActions();
        portrait->setVisible(true);
        portrait->setScaleX(1);
    }
    if (m_pBadge) {
        m_pBadge->stopAllActions();
        m_pBadge->setVisible(false);
        // Scale 0 lets showIdentity run again for the new player.
        m_pBadge->setScaleX(0);
    }
}

void CPlayerPlane::clearplayer_() {
    if (eng::Label* label = getNameLabel()) label->setString(" ");
    if (m_pEllipsis) m_pEllipsis->setVisible(false);
    if (eng::Sprite* portrait = getPortrait()) {
        portrait->setVisible(false);
        portrait->setScaleX(1);
    }
    if (m_pBadge) m_pBadge->setVisible(false);
}

// The converted touch is relative to the anchor point, so the rectangle is centred on the origin,
// which fits a middle anchor: a plane 100 wide spans -50 to 50. A null touch is a miss.
bool CPlayerPlane::containsTouchLocation(eng::Touch* touch) {
    const eng::Size s = getContentSize();
    return touch &&
           eng::Rect(-s.width / 2, -s.height / 2, s.width, s.height).containsPoint(convertTouchToNodeSpaceAR(touch));
}

void CPlayerPlane::showIdentity(const char* badgeFrame, const char*) {
    // A nonzero scale means the badge is already turned up, at least partly.
    if (m_pBadge && m_pBadge->getScaleX() != 0) return;
    eng::Node* head = getChildByTag(kTagHeadFrame);
    eng::Sprite* portrait = getPortrait();
    eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance()->spriteFrameByName(badgeFrame ? badgeFrame : "");
    if (!head || !portrait || !frame) return;
    if (!m_pBadge) {
        m_pBadge = eng::Sprite::createWithSpriteFrame(frame);
        head->addChild(m_pBadge, 0, kTagBadge);
    } else {
        m_pBadge->setDisplayFrame(frame);
    }
    const eng::Size hs = head->getContentSize();
    m_pBadge->setPosition(hs.width / 2, hs.height / 2);
    // The badge starts as a hidden, zero-width node on the same spot, and identityCallback widens
    // it once the portrait has shrunk away.
    m_pBadge->setScaleX(0);
    m_pBadge->setVisible(false);
    portrait->runAction(eng::Sequence::create(
        eng::ScaleTo::create(kFlipSeconds, 0, 1),
        eng::CallFuncND::create(this, callfuncND_selector(CPlayerPlane::identityCallback), m_pBadge), nullptr));
}

void CPlayerPlane::hideIdentity() {
    eng::Sprite* portrait = getPortrait();
    // The portrait must be at exactly 0 and the badge visible, so a call before showIdentity's
    // shrink has ended is ignored.
    if (!portrait || portrait->getScaleX() != 0 || !m_pBadge || !m_pBadge->isVisible()) return;
    m_pBadge->runAction(eng::Sequence::create(
        eng::ScaleTo::create(kFlipSeconds, 0, 1),
        eng::CallFuncND::create(this, callfuncND_selector(CPlayerPlane::identityCallback), portrait), nullptr));
}

// Second half of either flip: data is the node to turn up, the badge when showing and the portrait
// when hiding.
void CPlayerPlane::identityCallback(eng::Node*, void* data) {
    auto* node = static_cast<eng::Node*>(data);
    if (!node) return;
    node->setVisible(true);
    node->runAction(eng::ScaleTo::create(kFlipSeconds, 1, 1));
}
