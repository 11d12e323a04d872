/*
 * Shows a dialog that offers a grant of the table's currency and lets the player claim it. init
 * builds the picture, texts and two buttons and leaves the counter text empty until SetUsedCount
 * fills it. Pressing the claim button clears m_bArmed, applies through the table and sends a token
 * with the amount flying to the player's currency display. From then on a tap beside the
 * background closes the dialog too, while the close button works at any time.
 */
#include "game/panels/WelfarePlane.h"

#include "core/HallInterface.h"
#include "core/NumberLabel.h"
#include "core/StringUtils.h"
#include "core/TextFormat.h"
#include "core/TwoPhase.h"
#include "core/VisibleArea.h"
#include "engine/Action.h"
#include "engine/ActionEase.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/ui/Scale9Sprite.h"
#include "framework/CocoUtil.h"
#include "game/panels/GameAudio.h"
#include "game/panels/TablePanelHost.h"

CWelfarePlane* CWelfarePlane::create(TablePanelHost* table, int reliefLine, int dailyLimit, int grant) {
    return createInited<CWelfarePlane>(table, reliefLine, dailyLimit, grant);
}

// The second argument, the relief line, is ignored. A missing background or title picture makes
// init fail, while a missing band or button picture only leaves that part out.
bool CWelfarePlane::init(TablePanelHost* table, int, int dailyLimit, int grant) {
    m_pTable = table;
    m_nDailyLimit = dailyLimit;
    m_nGrant = grant;
    if (!initWithColor(eng::Color4B(0, 0, 0, 50))) return false;
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet);
    const eng::Point v = visible_area::center();
    eng::Sprite* background = eng::Sprite::createWithSpriteFrameName("welfare_dialog.png");
    if (!background) return false;
    background->setPosition(v.x, v.y + 40);
    addChild(background, 0, kTagBackground);

    // The node becomes a child of the dialog, not of the background, but is placed relative to the
    // background, so the layout follows when the background's position is changed here.
    auto place = [&](eng::Node* node, float dx, float dy, int z = 0, int tag = eng::Node::kInvalidTag) {
        addChild(node, z, tag);
        CCocoUtil::placeNodeOnCenterToAnother(node, background, eng::Point(dx, dy));
    };
    // The band first, so that the texts stand on it.
    if (eng::Scale9Sprite* bottom = eng::Scale9Sprite::createWithSpriteFrameName("walfale_bottom.png")) {
        bottom->setAnchorPoint(eng::Point(0, 0));
        bottom->setPreferredSize(eng::Size(600, 210));
        place(bottom, 0, 0);
    }
    eng::Label* tip = eng::Label::create(formatText("%s", {StringUtils::getStringById("G_WELFARE_TIP")}), "Arial", 40,
                                         eng::Size(420, 320), eng::TextHAlignment::Center, eng::TextVAlignment::Center);
    tip->setColor(eng::Color3B(255, 210, 65));
    place(tip, 10, 40);
    eng::Label* counter = eng::Label::create("", "Arial", 24);
    counter->setColor(eng::Color3B(255, 255, 255));
    place(counter, 10, -45, 1, kTagCounter);
    eng::Label* luck = eng::Label::create(StringUtils::getStringById("G_WELFARE_GOODLUCK"), "Arial", 24);
    luck->setColor(eng::Color3B(255, 255, 255));
    place(luck, 10, 3);

    eng::Sprite* title = eng::Sprite::createWithSpriteFrameName("walfare_title.png");
    if (!title) return false;
    const eng::Size size = getContentSize();
    title->setAnchorPoint(eng::Point(0, 0.5f));
    // Measured down from the top of the dialog: with a height of 720 and a title 60 high, the
    // title's middle stands at y 540.
    title->setPosition(size.width / 2 - 80, size.height - title->getContentSize().height - 120);
    addChild(title);

    eng::Menu* menu = eng::Menu::create();
    menu->setPosition(0, 0);
    menu->setEnabled(true);
    // One below the dialog's own priority, so that the buttons and the dialog do not compete for a
    // touch on equal terms.
    menu->setTouchPriority(getTouchPriority() - 1);
    addChild(menu, 0, kTagMenu);
    eng::MenuItemSprite* get =
        CCocoUtil::createMenuItem(this, menu_selector(CWelfarePlane::onWelfareGet), "welfare_sure.png",
                                  "welfare_surelight.png", "welfare_suredark.png");
    eng::MenuItemSprite* close =
        CCocoUtil::createMenuItem(this, menu_selector(CWelfarePlane::OnClose), "welfare_close.png",
                                  "welfare_closelight.png", "welfare_closedark.png");
    if (get) {
        menu->addChild(get, 0, kTagGet);
        CCocoUtil::placeNodeOnCenterToAnother(get, background, eng::Point(10, -194));
    }
    if (close) {
        menu->addChild(close, 0, kTagClose);
        CCocoUtil::placeNodeOnCenterToAnother(close, background, eng::Point(375, 195));
    }
    return true;
}

// Writes the grant and the claims left today: a limit of 3 with 1 used shows 2. The difference is
// not clamped, so used should not exceed the limit.
void CWelfarePlane::SetUsedCount(int used) {
    auto* counter = dynamic_cast<eng::Label*>(getChildByTag(kTagCounter));
    if (!counter) return;
    counter->setString(formatTextId("G_WELFARE_WANNING", {m_nGrant, m_nDailyLimit - used}));
}

void CWelfarePlane::onWelfareGet(eng::Ref*) {
    if (!m_bArmed) return;
    // Cleared before the table is called, so a second press cannot apply again. The animation
    // starts at once and does not wait for the table's answer.
    m_bArmed = false;
    GameAudio::shareGameAudio()->playEffect("welfare", GameAudio::kVoiceNone, false);
    if (m_pTable) m_pTable->OnApplyWelfare();
    HallInterface::logEvent("Game_Welfare_Count", nullptr);
    showSliverFlyAni();
}

void CWelfarePlane::OnClose(eng::Ref*) {
    GameAudio::shareGameAudio()->playPressEffect();
    removeFromParent();
}

void CWelfarePlane::showSliverFlyAni() {
    // Keeps at most one token under the tag; an older one still in flight is stopped and removed
    // first.
    if (eng::Node* old = getChildByTag(kTagToken)) {
        old->stopAllActions();
        removeChild(old, true);
    }
    eng::Sprite* token = eng::Sprite::createWithSpriteFrameName("welfare_trans.png");
    if (!token) return;
    const eng::Point v = visible_area::center();
    token->setPosition(v.x + 170, v.y - 190);
    addChild(token, 1, kTagToken);
    // The amount is a child of the token, so it flies along and goes away with it. Without the
    // number pictures the token flies bare.
    if (NumberLabel* amount = NumberLabel::create(kSheet, "game_welfare.png", "welfare_number_")) {
        amount->setString(std::to_string(m_nGrant).c_str());
        amount->setAnchorPoint(eng::Point(0.5f, 0.5f));
        const eng::Size ts = token->getContentSize();
        amount->setPosition(ts.width / 2, ts.height / 2);
        token->addChild(amount);
    }
    // The target is read once, at the start of the flight. Without a table the token heads for the
    // dialog's origin.
    const eng::Point target = m_pTable ? m_pTable->GetUserSliverPos() : eng::Point(0, 0);
    token->runAction(eng::Sequence::createWithTwoActions(
        eng::EaseSineInOut::create(eng::MoveTo::create(kFlySeconds, target)), eng::RemoveSelf::create()));
}

bool CWelfarePlane::clickOnBackGround(eng::Touch* touch) {
    eng::Node* background = getChildByTag(kTagBackground);
    return background && CCocoUtil::NodeContainTouch(background, touch);
}

void CWelfarePlane::onTouchEnded(eng::Touch* touch, eng::Event*) {
    // While the claim is still open, a stray tap outside must not close the dialog, so m_bArmed is
    // tested first.
    if (!m_bArmed && !clickOnBackGround(touch)) removeFromParent();
}
