/*
 * Builds a panel around one sprite frame and slides that sprite vertically under the finger. The
 * init step hangs the picture by its top edge from the top of the panel, so the picture's y is the
 * height of its top. The touch handlers then change only that y, within limits taken from the
 * panel's content size and the picture's scaled height.
 */
#include "core/GameRulePlane.h"

#include "core/TwoPhase.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"

GameRulePlane* GameRulePlane::create(const eng::Size& size) { return createInited<GameRulePlane>(size); }

bool GameRulePlane::init(const eng::Size& size) {
    if (!Layer::init()) return false;
    setTouchMode(eng::TouchMode::OneByOne);
    setTouchEnabled(true);
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("help_scene.plist");
    eng::Sprite* picture = eng::Sprite::createWithSpriteFrameName("help_rule.png");
    if (!picture) return false;
    picture->setAnchorPoint(eng::Point(0.5f, 1));
    picture->setPosition(size.width / 2, size.height);
    addChild(picture, 0, kTagPicture);
    setContentSize(size);
    return true;
}

bool GameRulePlane::onTouchBegan(eng::Touch*, eng::Event*) { return true; }

// A step past the lower limit is dropped, not clamped: with a panel 400 high and a picture 900
// high, y runs from 400 to 922, and a step from 920 to 925 leaves it at 920.
void GameRulePlane::onTouchMoved(eng::Touch* touch, eng::Event*) {
    eng::Node* picture = getChildByTag(kTagPicture);
    if (!picture) return;
    const eng::Point now = convertToNodeSpace(touch->getLocation());
    if (!picture->boundingBox().containsPoint(now)) return;
    const float dy = now.y - convertToNodeSpace(touch->getPreviousLocation()).y;
    const float height = getContentSize().height;
    float y = picture->getPositionY() + dy;
    // The picture's top never moves below the panel's top ...
    if (y < height) y = height;
    // ... and its bottom never rises above 22.
    if (y - picture->getContentSize().height * picture->getScaleY() > 22) return;
    picture->setPosition(getContentSize().width / 2, y);
}
