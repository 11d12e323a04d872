/*
 * Builds the decorated top of a screen from named sprite frames, placed against the edges of the
 * visible area. Both builders lay two clipped halves side by side as a background, then put a
 * corner at each side; the corner's width decides where the joining lines start and how far they
 * are stretched. init loads its frames before it makes a sprite, while addPlainTop relies on
 * frames that are already in the cache.
 */
#include "core/TopBar.h"

#include "core/VisibleArea.h"
#include "engine/ClippingNode.h"
#include "engine/DrawNode.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"

namespace {

// The corner at the top left and, flipped, at the top right; returns the
// left one (null without the frame).
eng::Sprite* addCorners(eng::Node* to) {
    eng::Sprite* left = eng::Sprite::createWithSpriteFrameName("all_topcorner.png");
    if (left) {
        left->setAnchorPoint(eng::Point(0, 1));
        left->setPosition(visible_area::topLeft());
        to->addChild(left);
    }
    if (eng::Sprite* right = eng::Sprite::createWithSpriteFrameName("all_topcorner.png")) {
        right->setFlipX(true);
        right->setAnchorPoint(eng::Point(1, 1));
        right->setPosition(visible_area::topRight());
        to->addChild(right);
    }
    return left;
}

}  // namespace

// The stencil is a filled rectangle of the clip's own size, so the parts of the picture outside it
// are not drawn. With anchor (1, 1) and a width of 640, the picture's top right corner goes to x =
// 640, the clip's right edge, and a wider picture loses its left part.
eng::Node* CTopBar::createTopBaseHalf(const eng::Size& size, const eng::Point& anchor, const eng::Point& at) {
    eng::DrawNode* stencil = eng::DrawNode::create();
    const eng::Point corners[4] = {{0, 0}, {size.width, 0}, {size.width, size.height}, {0, size.height}};
    const eng::Color4F white(1, 1, 1, 1);
    stencil->drawPolygon(corners, 4, white, 0, white);
    eng::ClippingNode* clip = eng::ClippingNode::create(stencil);
    clip->setContentSize(size);
    clip->setAnchorPoint(anchor);
    clip->setPosition(at);
    if (eng::Sprite* base = eng::Sprite::createWithSpriteFrameName("all_topbase.png")) {
        base->setAnchorPoint(anchor);
        base->setPosition(anchor.x * size.width, size.height);
        clip->addChild(base);
    }
    return clip;
}

// The same screen positions serve as local coordinates in both nodes, so background and corners
// line up only when parent and corners share one origin.
eng::Sprite* CTopBar::addPlainTop(eng::Node* parent, eng::Node* corners, float overlap, int lineTag) {
    if (!corners) corners = parent;
    const eng::Size visible = visible_area::size();
    const eng::Point topLeft = visible_area::topLeft();
    const eng::Point topRight = visible_area::topRight();
    const eng::Size half(visible.width / 2, visible.height);
    parent->addChild(createTopBaseHalf(half, eng::Point(0, 1), topLeft), 0);
    parent->addChild(createTopBaseHalf(half, eng::Point(1, 1), topRight), 0);
    eng::Sprite* left = addCorners(corners);
    // The line's place and length depend on the corner's width, so there is no line without it;
    // the two halves stay on the parent even then.
    if (!left) return nullptr;
    eng::Sprite* line = eng::Sprite::createWithSpriteFrameName("all_topline.png");
    if (!line) return nullptr;
    const float cornerWidth = left->getContentSize().width;
    line->setAnchorPoint(eng::Point(0, 1));
    line->setPosition(topLeft.x + cornerWidth - overlap, topLeft.y);
    const float width = line->getContentSize().width;
    // On a screen from x = 0 to 1280, with corners 100 wide and an overlap of 10, the line starts
    // at 90 and is 1280 - 200 + 20 = 1100 long, so it ends at 1190. The test keeps a frame of zero
    // width from causing a division by zero.
    if (width > 0) line->setScaleX((visible.width - 2 * cornerWidth + 2 * overlap) / width);
    corners->addChild(line, 0, lineTag);
    return line;
}

bool CTopBar::init() {
    if (!Layer::init()) return false;
    if (!eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("base_all.plist")) return false;
    eng::SpriteBatchNode* batch = eng::SpriteBatchNode::create("base_all.pvr.ccz", 29);
    if (!batch) return false;
    addChild(batch, 1);

    const eng::Size visible = visible_area::size();
    const eng::Point topLeft = visible_area::topLeft();
    const eng::Point topRight = visible_area::topRight();
    const float centerX = visible_area::center().x;
    const eng::Size half(visible.width / 2, visible.height);
    // Whatever the screen width, the two halves show the picture's two ends.
    addChild(createTopBaseHalf(half, eng::Point(0, 1), topLeft), 0);
    addChild(createTopBaseHalf(half, eng::Point(1, 1), topRight), 0);

    eng::Sprite* bar = eng::Sprite::createWithSpriteFrameName("all_topbar.png");
    if (bar) {
        bar->setAnchorPoint(eng::Point(0.5f, 1));
        bar->setPosition(centerX, topLeft.y);
        batch->addChild(bar);
    }
    eng::Sprite* leftCorner = addCorners(batch);
    // Both lines use the left corner's width, as the two corners come from one frame.
    if (bar && leftCorner) {
        const float cornerWidth = leftCorner->getContentSize().width;
        const float barHalf = bar->getContentSize().width / 2;
        // Each line joins a corner to the bar.
        if (eng::Sprite* line = eng::Sprite::createWithSpriteFrameName("all_topline.png")) {
            line->setAnchorPoint(eng::Point(0, 1));
            line->setPosition(topLeft.x + cornerWidth, topLeft.y);
            const float width = line->getContentSize().width;
            // With the centre at 640, a corner of 100 and a bar 600 wide, the gap to fill is 640 -
            // 100 - 300 = 240.
            if (width > 0) line->setScaleX((centerX - topLeft.x - cornerWidth - barHalf) / width);
            batch->addChild(line);
        }
        if (eng::Sprite* line = eng::Sprite::createWithSpriteFrameName("all_topline.png")) {
            line->setAnchorPoint(eng::Point(1, 1));
            line->setPosition(topRight.x - cornerWidth, topRight.y);
            const float width = line->getContentSize().width;
            if (width > 0) line->setScaleX((topRight.x - centerX - cornerWidth - barHalf) / width);
            batch->addChild(line);
        }
    }
    return true;
}

// Looks in the frame cache without loading anything, so the result depends on whether other code,
// such as init, has loaded the frames before.
float CTopBar::GetTopBarHeight() {
    eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance()->spriteFrameByName("all_topbase.png");
    return frame ? frame->getRect().size.height : 0;
}
