/*
 * Builds the panel backgrounds from named sprite frames, each with fixed cap insets: the inset
 * rectangle marks the part that stretches, while the corners around it keep their size. The layer
 * kinds share initWithFrame and still succeed, empty, when their frame is missing; the sprite
 * kinds fail their init instead.
 */
#include "core/Backgrounds.h"

#include "core/TwoPhase.h"
#include "engine/SpriteFrame.h"

bool StretchedBgLayer::initWithFrame(const char* frame, const eng::Rect& capInsets, const eng::Size& size) {
    if (!Layer::init()) return false;
    if (eng::Scale9Sprite* background = eng::Scale9Sprite::createWithSpriteFrameName(frame, capInsets)) {
        background->setPreferredSize(size);
        addChild(background);
    }
    return true;
}

// Looks only at the first child and checks its type, so a child of another kind in front of the
// background makes this return null.
eng::Scale9Sprite* StretchedBgLayer::getBackground() const {
    return children_.empty() ? nullptr : dynamic_cast<eng::Scale9Sprite*>(children_.front());
}

CDialogBG* CDialogBG::Create(const eng::Size& size) { return createInited<CDialogBG>(size); }
bool CDialogBG::init(const eng::Size& size) {
    // The stretching part runs from 29.985 to 29.985 + 44.978 = 74.963 on both axes.
    return initWithFrame("base_bg2.png", eng::Rect(29.985f, 29.985f, 44.978f, 44.978f), size);
}

RectBG* RectBG::Create(const eng::Size& size) { return createInited<RectBG>(size); }
bool RectBG::init(const eng::Size& size) {
    return initWithFrame("base_bg3.png", eng::Rect(38.981f, 38.981f, 41.979f, 41.979f), size);
}

InRectBG* InRectBG::Create(const eng::Size& size) { return createInited<InRectBG>(size); }
bool InRectBG::init(const eng::Size& size) {
    return initWithFrame("all_box.png", eng::Rect(20.990f, 20.990f, 107.946f, 107.946f), size);
}

RoundRectBG* RoundRectBG::Create(const eng::Size& size) { return createInited<RoundRectBG>(size); }
bool RoundRectBG::init(const eng::Size& size) {
    // The sheet is loaded first because the next step finds its frame by name in the cache. The
    // other panels here load no sheet, so their frames must be in the cache beforehand.
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("base_all.plist");
    if (!initWithSpriteFrameName("all_dialog2.png", eng::Rect(21, 21, 156, 156))) return false;
    setPreferredSize(size);
    return true;
}

FeedbackMsgGB* FeedbackMsgGB::Create(const eng::Size& size) { return createInited<FeedbackMsgGB>(size); }
bool FeedbackMsgGB::init(const eng::Size& size) {
    if (!initWithSpriteFrameName("feedback_msg_bk.png", eng::Rect(14.993f, 14.993f, 59.970f, 59.970f))) return false;
    setPreferredSize(size);
    return true;
}
