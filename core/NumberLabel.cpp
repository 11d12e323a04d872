/*
 * Draws a number as a row of digit sprites taken from a sprite sheet. Both create functions end in
 * initWithString, which loads the frames and makes the batch node; later texts come in through
 * setString or setNumber. Each text is filtered by takeDigits and then drawn by layout, which also
 * sets the label's size.
 */
#include "core/NumberLabel.h"

#include <algorithm>
#include <cstdio>

#include "core/TwoPhase.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"

NumberLabel* NumberLabel::createWithString(const char* text, const char* plist, const char* texture,
                                           const char* prefix) {
    return createInited<NumberLabel>(&NumberLabel::initWithString, text, plist, texture, prefix);
}

NumberLabel* NumberLabel::create(const char* plist, const char* texture, const char* prefix) {
    return createWithString("", plist, texture, prefix);
}

bool NumberLabel::initWithString(const char* text, const char* plist, const char* texture, const char* prefix) {
    if (!Sprite::init()) return false;
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist ? plist : "", texture ? texture : "");
    eng::Texture2D::setPVRImagesHavePremultipliedAlpha(true);
    m_pBatchNode = eng::SpriteBatchNode::create(texture ? texture : "", 29);
    if (!m_pBatchNode) return false;
    addChild(m_pBatchNode);
    m_strPrefix = prefix ? prefix : "";
    takeDigits(text);
    layout();
    return true;
}

void NumberLabel::setString(const char* text) {
    // layout only adds sprites, so the old ones must go first or the digits would pile up;
    // takeDigits likewise appends to m_digits.
    if (m_pBatchNode) m_pBatchNode->removeAllChildrenWithCleanup(true);
    m_digits.clear();
    takeDigits(text);
    layout();
}

void NumberLabel::setNumber(int n) {
    // The longest int, -2147483648, needs 12 bytes with its NUL.
    char text[16];
    std::snprintf(text, sizeof text, "%d", n);
    setString(text);
}

void NumberLabel::takeDigits(const char* text) {
    if (!text) return;
    for (const char* p = text; *p; ++p) {
        // Other characters are skipped: 1,250 becomes 1250 and -45 becomes 45.
        if (*p >= '0' && *p <= '9') m_digits.push_back(*p);
    }
}

void NumberLabel::layout() {
    float x = 0;
    float height = 0;
    if (m_pBatchNode) {
        for (char d : m_digits) {
            // A digit whose picture is missing takes no room.
            eng::Sprite* digit = eng::Sprite::createWithSpriteFrameName(m_strPrefix + d + ".png");
            if (!digit) continue;
            // Anchored at the lower left, so x is the digit's left edge: digits 10 and 12 wide sit
            // at 0 and 10 and give a content width of 22.
            digit->setAnchorPoint(eng::Point(0, 0));
            digit->setPosition(x, 0);
            m_pBatchNode->addChild(digit);
            x += digit->getContentSize().width;
            height = std::max(height, digit->getContentSize().height);
        }
    }
    setContentSize(eng::Size(x, height));
}
