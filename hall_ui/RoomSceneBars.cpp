// The lobby's two button rows and the start button, what each button does,
// the action gate that makes an action wait for a logged-on player, the
// blinking share animation, and the silence switch with the host's volume
// entry point.
#include <cstdio>
#include <ctime>
#include <string>

#include "core/AudioEngine.h"
#include "core/GameData.h"
#include "core/HallInterface.h"
#include "core/JniUtils.h"
#include "core/StandardButton.h"
#include "core/StringUtils.h"
#include "core/VisibleArea.h"
#include "engine/Animation.h"
#include "engine/Director.h"
#include "engine/Menu.h"
#include "engine/Objects.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/UserDefault.h"
#include "engine/audio/SoundEngine.h"
#include "engine/ui/Scale9Sprite.h"
#include "framework/GameDelegate.h"
#include "hall/HallCore.h"
#include "hall/ICore.h"
#include "hall_ui/ActivityScene.h"
#include "hall_ui/CheckIn.h"
#include "hall_ui/CustomHelpScene.h"
#include "hall_ui/ErweimaDialog.h"
#include "hall_ui/HelpScene.h"
#include "hall_ui/PlayerInfoScene.h"
#include "hall_ui/RoomScene.h"
#include "hall_ui/UnTouchedLayer.h"
#include "host/JniTypes.h"

namespace {

// Keys in the UserDefault store. kLastOpenDate holds the day text of the last press on the share
// button, and kFirstOpen is 1 while the share animation is still due. For kAwardTaken, 0 (also the
// default) means the present button is shown.
constexpr const char* kLastOpenDate = "lastopendate";
constexpr const char* kFirstOpen = "firstopen";
constexpr const char* kAwardTaken = "lingjiang";
constexpr float kGameCentreDelay = 0.1f;

void press() { AudioEngine::shareAudioEngine()->playPressEffect(); }

GameConfig* config() { return GameData::sharedGameData()->getGameConfig(); }

// The share button keeps its day as the check-in does.
std::string todayText() { return CheckIn::todayText(); }

// Volumes back to the stored ones (on) or both 0 (off), the silence state
// with them, and the settings saved.
void applySilence(bool silent) {
    // Going silent leaves backgroundVolume and effectVolume in setData untouched; only the
    // engine's volumes drop to 0. That is why the other branch can restore the earlier levels.
    eng::SoundEngine* sound = eng::SoundEngine::getInstance();
    if (silent) {
        sound->setBackgroundMusicVolume(0);
        sound->setEffectsVolume(0);
        AudioEngine::setData.silence = 1;
    } else {
        sound->setBackgroundMusicVolume(static_cast<float>(AudioEngine::setData.backgroundVolume));
        sound->setEffectsVolume(static_cast<float>(AudioEngine::setData.effectVolume));
        AudioEngine::setData.silence = 0;
    }
    // Saved last, so that what is stored already has the new silence value.
    AudioEngine::shareAudioEngine()->saveSetting();
}

// The callers below check the delegate for null and skip their action or fall back, so a new
// caller should do the same.
GameDelegate* games() { return HallCore::sharedHallCore()->getGameDelegate(); }

}  // namespace

// Builds a button with this scene as the target, firing on a touch released inside it. A null
// pressed frame reuses the normal one, which is what the whole bottom bar does.
eng::ControlButton* RoomScene::rowButton(const char* normal, const char* pressed, eng::SEL_ControlHandler action) {
    return standardButtonWithTitle(normal, pressed ? pressed : normal, nullptr, this, action,
                                   eng::kControlEventTouchUpInside, -129);
}

// Builds both rows in one pass from the config switches. w scales the horizontal layout of the
// bottom bar; the second float is ignored. The pass order matters: the share button must exist
// before its animation, and the check-in button before the present button decides which of the two
// is visible.
void RoomScene::bottomMenuTactics(float w, float) {
    GameConfig* c = config();
    const eng::Point origin = visible_area::origin();
    const eng::Size visible = visible_area::size();

    // ---- the bottom bar
    const bool switches[] = {c->isSalarySupport(), c->isSafeBoxSupport(),  c->isActivitySupport(),
                             c->isTaskSupport(),   c->isRanklistSupport(), c->isGameCenterSupport()};
    // Starts at 1 for the help button, which has no switch. The array above must list the same six
    // switches as the bar table below, or n no longer matches the number of buttons placed and the
    // spacing goes wrong.
    int n = 1;
    for (bool on : switches) n += on ? 1 : 0;
    const bool more = n > 4;
    const float free = w * (1280 - 292 - 527);
    // Spreads the buttons over a fixed span so that the last one ends at the same x. With w = 1
    // the span is 461 and slot 0 is 107: three buttons get d = 230.5 and stand at 107, 337.5 and
    // 568. From five buttons on, the span is divided by 3, leaving three buttons and the "more"
    // button at slot 3, again 568.
    const float d = n < 5 ? (n > 1 ? free / static_cast<float>(n - 1) : free) : free / 3;
    float slot[5];
    slot[0] = w * 120 / 2 + w * 47;
    for (int i = 1; i < 5; ++i) slot[i] = slot[0] + static_cast<float>(i) * d;
    // Two buttons would stand at the far ends of the span, so the first is pulled to 150 left of
    // the second: 418 and 568 at w = 1. A single button moves to the right end, 568.
    if (n == 2) slot[0] = slot[1] - 150;
    else if (n == 1) slot[0] += free;

    m_pBottomBar = eng::Layer::create();
    // The slots are relative to this layer, so the bar's x offset is added here once. Its y is 0,
    // which is why the buttons add origin.y themselves.
    m_pBottomBar->setPosition(origin.x + 425 * w, 0);
    addChild(m_pBottomBar, 2);

    float panelLeft = 0;
    if (more) {
        if (eng::ControlButton* moreButton =
                rowButton("room_more_normal.png", nullptr, control_selector(RoomScene::onMoreButtonClicked))) {
            // One below the -129 that rowButton passes for the others, so it has to be set after
            // the button is made.
            moreButton->setTouchPriority(-130);
            moreButton->setAnchorPoint(eng::Point(0.5f, 0));
            moreButton->setPosition(slot[3], origin.y + 5);
            m_pBottomBar->addChild(moreButton, 5);
        }
        m_pMorePanel = CUnTouchedLayer::create();
        m_pMorePanel->setPosition(0, 130);
        addChild(m_pMorePanel, 3);
        if (eng::Scale9Sprite* bg = eng::Scale9Sprite::createWithSpriteFrameName("room_more_bg1.png")) {
            // The panel takes the n - 3 buttons that don't fit the bar, one d of width for each
            // plus 47. At w = 1, five buttons give 2 * 153.67 + 47, about 354; seven give about
            // 662.
            bg->setPreferredSize(eng::Size(static_cast<float>(n - 3) * d + 47, 160));
            bg->setAnchorPoint(eng::Point(1, 0));
            bg->setPosition(origin.x + visible.width - 210, 0);
            m_pMorePanel->addChild(bg, 0);
            m_pMorePanel->setBackground(bg);
            // The background is anchored at its right edge, so its left edge is the position minus
            // the width, cut to a whole number. With origin.x 0 and a visible width of 1280 the
            // right edge is 1070, and five buttons give 715.
            panelLeft = static_cast<float>(static_cast<int>(bg->getPositionX() - bg->getContentSize().width));
            if (eng::Sprite* tip = eng::Sprite::createWithSpriteFrameName("room_more_bg2.png")) {
                tip->setAnchorPoint(eng::Point(1, 1));
                tip->setPosition(bg->getPositionX() - 60, bg->getPositionY() + 5);
                m_pMorePanel->addChild(tip, 1);
            }
        }
        // The panel starts closed; onMoreButtonClicked toggles it and hideMorePlanet closes it.
        m_pMorePanel->setVisible(false);
    }

    struct BarButton {
        bool on;
        const char* frame;
        eng::SEL_ControlHandler action;
        int panelRule;  // 0: may go to the panel, 1: only at slot 3, 2: never
        int tag;
    };
    // The row order is the order on screen, and it also decides who goes to the panel, since a
    // button's index counts only the enabled rows before it. Help is last and always on. Activity
    // can reach index 2 at most, so it stays on the bar.
    const BarButton bar[] = {
        {c->isSalarySupport(), "room_salary_normal.png", control_selector(RoomScene::onSalaryClicked), 0, -1},
        {c->isSafeBoxSupport(), "room_safebox_normal.png", control_selector(RoomScene::onSafeboxClicked), 0, -1},
        {c->isActivitySupport(), "room_activity_normal.png", control_selector(RoomScene::onActivityClicked), 2, -1},
        {c->isTaskSupport(), "room_task_normal.png", control_selector(RoomScene::onTaskClicked), 1, -1},
        {c->isRanklistSupport(), "room_ranklist_normal.png", control_selector(RoomScene::onRanklistClicked), 0, -1},
        {c->isGameCenterSupport(), "room_gamecenter_normal.png", control_selector(RoomScene::onMoreClicked), 0, -1},
        {true, "room_help_normal.png", control_selector(RoomScene::onHelpClicked), 0, kTagHelpButton},
    };
    int k = 0;
    for (const BarButton& b : bar) {
        // Skipped rows don't use up an index, so the bar has no gaps.
        if (!b.on) continue;
        const int index = k++;
        eng::ControlButton* button = rowButton(b.frame, nullptr, b.action);
        // The index is already taken here, so a button that could not be made leaves its slot
        // empty and doesn't shift the later ones.
        if (!button) continue;
        if (b.tag != -1) button->setTag(b.tag);
        const bool toPanel =
            more && m_pMorePanel && index >= 3 && (b.panelRule == 0 || (b.panelRule == 1 && index == 3));
        if (toPanel) {
            // Panel buttons reuse the bar's slots from the start, measured from the panel's left
            // edge. In the five-button example above, index 3 lands at 715 + 107 = 822 and index 4
            // at about 975.7.
            button->setPosition(panelLeft + slot[index - 3], 80);
            m_pMorePanel->addButton(button, 2);
            continue;
        }
        button->setAnchorPoint(eng::Point(0.5f, 0));
        // The clamp keeps the read inside the five-entry slot array.
        button->setPosition(slot[index < 5 ? index : 4], origin.y + 5);
        m_pBottomBar->addChild(button, 1);
        // The badge is placed from the button's position, so this must follow setPosition. It
        // starts hidden.
        if (b.action == control_selector(RoomScene::onActivityClicked)) {
            m_pActivityBadge = eng::Sprite::createWithSpriteFrameName("room_n.png");
            if (m_pActivityBadge) {
                m_pActivityBadge->setAnchorPoint(eng::Point(0, 0));
                m_pActivityBadge->setPosition(button->getPositionX() + 15, origin.y + 69);
                m_pActivityBadge->setVisible(false);
                m_pBottomBar->addChild(m_pActivityBadge, 7);
            }
        }
    }

    // ---- the top corners
    eng::MenuItemImage* unsilent =
        eng::MenuItemImage::createWithFrames("room_unsilence_normal.png", "room_unsilence_press.png");
    eng::MenuItemImage* silent =
        eng::MenuItemImage::createWithFrames("room_silence_normal.png", "room_silence_press.png");
    // Fallback spacing for when the toggle's images can't be made; otherwise the spacing follows
    // the real image width plus 60.
    float step = 72 + 60;
    const float top = origin.y + visible.height - 18;
    const eng::Point leftBase(origin.x + 60, top);
    const eng::Point rightBase(origin.x + visible.width - 60, top);
    // Counts the left corner places in use. The silence toggle, share, welfare and check-in
    // buttons each take the next number, so their order here is their order on screen.
    int placed = 0;
    if (unsilent && silent) {
        step = unsilent->getContentSize().width + 60;
        // The item order fixes the meaning of the index: 0 is sound on, 1 is silent. onQuite and
        // syncSilenceToggle rely on it.
        eng::MenuItemToggle* toggle =
            eng::MenuItemToggle::create(this, menu_selector(RoomScene::onQuite), {unsilent, silent});
        toggle->setTag(kTagSilenceToggle);
        toggle->setSelectedIndex(AudioEngine::setData.silence == 1 ? 1 : 0);
        toggle->setAnchorPoint(eng::Point(0.5f, 1));
        toggle->setPosition(leftBase);
        eng::Menu* menu = eng::Menu::create(toggle, nullptr);
        menu->setPosition(0, 0);
        menu->setVisible(false);
        // The menu is added even when the silence switch isn't supported, but then it stays hidden
        // and takes no corner place. The tags on the menu and the toggle are how syncSilenceToggle
        // finds them.
        addChild(menu, 2, kTagSilenceMenu);
        if (c->isSilenceSupport()) {
            menu->setVisible(true);
            placed = 1;
        }
    }
    // Total used to split the corner buttons: the left side holds up to (m + 1) / 2 of them, in
    // integer division. With all three options on, m is 6 and the left side holds 3.
    const int m =
        3 + (c->isQrcodeSupport() ? 1 : 0) + (c->isCheckinSupport() ? 1 : 0) + (c->isWelfareSupport() ? 1 : 0);
    auto corner = [&](const char* normal, const char* pressed, eng::SEL_ControlHandler action,
                      const eng::Point& at) -> eng::ControlButton* {
        // Corner buttons hang from their top centre, so the given point is the middle of the upper
        // edge. The result can be null, and callers that keep or tag it check for that.
        eng::ControlButton* button = rowButton(normal, pressed, action);
        if (!button) return nullptr;
        button->setAnchorPoint(eng::Point(0.5f, 1));
        button->setZoomOnTouchDown(false);
        button->setPosition(at);
        addChild(button, 1);
        return button;
    };
    // Both helpers count from the outer edge inwards, index 0 being nearest the screen's side.
    auto leftAt = [&](int i) { return eng::Point(leftBase.x + static_cast<float>(i) * step, leftBase.y); };
    auto rightAt = [&](int i) { return eng::Point(rightBase.x - static_cast<float>(i) * step, rightBase.y); };

    if (c->isQrcodeSupport()) {
        if (eng::ControlButton* share = corner("room_share_normal.png", "room_share_press.png",
                                               control_selector(RoomScene::onShareClicked), leftAt(placed)))
            share->setTag(kTagShareButton);
        eng::UserDefault* store = eng::UserDefault::getInstance();
        // A day other than the stored one turns the animation on again. Only a press on the share
        // button stores today, so until then each build of the lobby shows it.
        if (store->getStringForKey(kLastOpenDate, "00000000") != todayText()) {
            store->setIntegerForKey(kFirstOpen, 1);
            store->flush();
        }
        // Needs the share button in the scene with its tag already set, because the animation
        // looks it up by that tag.
        if (store->getIntegerForKey(kFirstOpen, 1) == 1) QRCodeBlingAnimation();
        ++placed;
    }
    if (c->isWelfareSupport()) {
        m_pWelfareButton = corner("room_welfare_button_up.png", "room_welfare_button_down.png",
                                  control_selector(RoomScene::onWelfareClicked),
                                  placed < (m + 1) / 2 ? leftAt(placed) : rightAt(m - 3));
        ++placed;
    }
    if (c->isCheckinSupport()) {
        eng::ControlButton* checkIn =
            corner("room_qiandao_normal.png", "room_qiandao_press.png", control_selector(RoomScene::onCheckIn),
                   placed < (m + 1) / 2 ? leftAt(placed) : rightAt(m - placed - 1));
        // In this case check-in shares right index 2 with the present button below. It is
        // remembered and hidden so that the present block can show one of the two.
        if (checkIn && placed == 3 && c->isDituiSupport()) {
            m_pCheckInButton = checkIn;
            checkIn->setVisible(false);
        }
    }
    if (c->isDituiSupport()) {
        m_pPresentButton =
            corner("present_nomal.png", "present_press.png", control_selector(RoomScene::onPresent), rightAt(2));
        if (m_pPresentButton) {
            m_pPresentButton->setVisible(false);
            // While the stored value is 0 the present button wins the shared place; once it is
            // anything else, check-in is shown instead.
            if (eng::UserDefault::getInstance()->getIntegerForKey(kAwardTaken, 0) == 0) {
                m_pPresentButton->setVisible(true);
                if (m_pCheckInButton) m_pCheckInButton->setVisible(false);
            } else if (m_pCheckInButton) {
                m_pCheckInButton->setVisible(true);
            }
        }
    }
    int j = 3;
    if (c->isPostLoginSupport() && !c->isNolauncherSupport()) {
        corner("room_switchuser_normal.png", "room_switchuser_press.png",
               control_selector(RoomScene::onSwitchUserClicked), rightAt(2));
        j = 4;
    }
    m_pServiceButton = corner("room_custom_normal.png", "room_custom_press.png",
                              control_selector(RoomScene::onCustomClicked), rightAt(5 - j));
    if (m_pServiceButton) m_pServiceButton->setTag(kTagServiceButton);
    corner("room_setting_normal.png", "room_setting_press.png", control_selector(RoomScene::onSettingClicked),
           rightAt(4 - j));

    m_pStartButton = rowButton("room_startgame_normal.png", "room_startgame_press.png",
                               control_selector(RoomScene::onStartGameClicked));
    if (m_pStartButton) {
        m_pStartButton->setZoomOnTouchDown(false);
        m_pStartButton->setAnchorPoint(eng::Point(1, 0));
        m_pStartButton->setPosition(origin.x + visible.width - 35, origin.y + 27);
        addChild(m_pStartButton, 1, kTagStartButton);
    }
}

// Returns true only if it closed an open panel, so a caller can tell whether anything changed.
bool RoomScene::hideMorePlanet() {
    if (!m_pMorePanel || !m_pMorePanel->isVisible()) return false;
    m_pMorePanel->setVisible(false);
    return true;
}

// ---- the share animation

void RoomScene::QRCodeBlingAnimation() {
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("room_button_blingbling.plist");
    eng::Node* share = getChildByTag(kTagShareButton);
    if (!share) return;
    eng::Sprite* bling = eng::Sprite::createWithSpriteFrameName("room_qrcode0.png");
    if (!bling) return;
    const eng::Size s = share->getContentSize();
    // The share button is anchored at its top, so half its height is taken off to reach the
    // centre. For a height of 72 and a y of 700 the sprite sits at 700 - 36 + 1 = 665.
    bling->setPosition(share->getPositionX() + 2, share->getPositionY() - s.height / 2 + 1);
    addChild(bling, 10, kTagShareAnimation);
    eng::AnimationCache* animations = eng::AnimationCache::getInstance();
    // The cache is asked first, so the animation file is loaded only when the name isn't there
    // yet. If it is still missing afterwards, the sprite stays as a still picture.
    if (!animations->animationByName("room_qrcode_ani")) animations->addAnimationsWithFile("room_qrcode_ani.plist");
    if (eng::Animation* animation = animations->animationByName("room_qrcode_ani"))
        bling->runAction(eng::RepeatForever::create(eng::Animate::create(animation)));
}

void RoomScene::HideQRCodeBlingAnimation() {
    if (eng::Node* bling = getChildByTag(kTagShareAnimation)) {
        bling->stopAllActions();
        bling->removeFromParent();
    }
}

// ---- the action gate

bool RoomScene::versionCanGoHead() {
    if (!m_pCore->needWaitVersion()) return true;
    showDialog(StringUtils::getStringById("HLS_VERSION_UPDATING"), nullptr, nullptr);
    return false;
}

// Passes only when the rooms are fetched, the player is logged on and the hall connection hasn't
// failed. Otherwise it starts the step that is lacking, the login or the fetching of areas, and
// returns false at once without waiting for the outcome.
bool RoomScene::networkCanGoHead() {
    if (m_pHallCore->areRoomsFetched()) {
        if (m_pHallCore->hasFlag(HallCore::kFlagHallConnectionFailed) ||
            !m_pHallCore->hasFlag(HallCore::kFlagLoggedOn)) {
            startLogin(false);
            return false;
        }
        return true;
    }
    m_pCore->getAreas();
    return false;
}

// The gate in front of the lobby's actions. The checks run in order: hall update, version,
// network. Only a network refusal stores the id and its argument for onWaitingButton, and a later
// one overwrites it, so at most one action waits. Passing the gate clears whatever was waiting.
bool RoomScene::buttonClickable(int id, int arg) {
    if (m_pHallCore->needUpdateHall()) {
        m_pHallCore->gotoUpdate();
        return false;
    }
    if (!versionCanGoHead()) return false;
    if (!networkCanGoHead()) {
        m_nPendingButton = id;
        m_nPendingArg = arg;
        return false;
    }
    m_nPendingButton = kGateNone;
    return true;
}

// Runs the action that buttonClickable put aside. It calls the show functions directly, so the
// gate isn't asked again and no press sound or event is repeated.
void RoomScene::onWaitingButton() {
    const int pending = m_nPendingButton;
    // Cleared before the action runs, so a second call doesn't run it twice.
    m_nPendingButton = kGateNone;
    switch (pending) {
    case kGateHead: return showPlayerInfo();
    case kGateSalary: return showSalary();
    case kGateSafeBox: return showSafeBox();
    case kGateActivity: return showActivity();
    case kGatePay: return showPayCentre();
    // The one case that uses the stored argument, as the room id.
    case kGateEnterRoom: return enterRoom(m_nPendingArg);
    case kGateTask: return showTask();
    case kGateRankList: return showRankList();
    default: return;
    }
}

// ---- the buttons

void RoomScene::onHeaderClicked(eng::Ref*, unsigned) {
    press();
    HallInterface::recordHallEvent(15);
    if (buttonClickable(kGateHead, 0)) showPlayerInfo();
}

void RoomScene::onSalaryClicked(eng::Ref*, unsigned) {
    press();
    if (!buttonClickable(kGateSalary, 0)) return;
    // The panel closes only once the gate has let the press through; a refused press leaves it
    // open. The handlers below follow the same order.
    hideMorePlanet();
    showSalary();
}

void RoomScene::onSafeboxClicked(eng::Ref*, unsigned) {
    press();
    HallInterface::recordHallEvent(42);
    if (!buttonClickable(kGateSafeBox, 0)) return;
    hideMorePlanet();
    showSafeBox();
}

void RoomScene::onActivityClicked(eng::Ref*, unsigned) {
    press();
    HallInterface::recordHallEvent(35);
    if (!buttonClickable(kGateActivity, 0)) return;
    hideMorePlanet();
    showActivity();
}

void RoomScene::onPayClicked(eng::Ref*, unsigned) {
    HallInterface::recordHallEvent(46);
    if (!buttonClickable(kGatePay, 0)) return;
    hideMorePlanet();
    showPayCentre();
}

void RoomScene::onTaskClicked(eng::Ref*, unsigned) {
    press();
    HallInterface::recordHallEvent(41);
    if (!buttonClickable(kGateTask, 0)) return;
    hideMorePlanet();
    showTask();
}

void RoomScene::onRanklistClicked(eng::Ref*, unsigned) {
    press();
    if (!buttonClickable(kGateRankList, 0)) return;
    hideMorePlanet();
    showRankList();
}

void RoomScene::onWelfareClicked(eng::Ref*, unsigned) {
    press();
    if (!buttonClickable(kGateWelfare, 0)) return;
    hideMorePlanet();
    queryWelfare();
}

void RoomScene::onCheckIn(eng::Ref*, unsigned) {
    press();
    HallInterface::recordHallEvent(20);
    if (buttonClickable(kGateCheckIn, 0)) checkIn();
}

// Handles the game centre button, not the "more" button, whose handler is onMoreButtonClicked. It
// doesn't ask the gate. The start is left to the scheduler, 0.1 seconds later, outside the touch
// handler.
void RoomScene::onMoreClicked(eng::Ref*, unsigned) {
    press();
    HallInterface::recordHallEvent(40);
    hideMorePlanet();
    scheduleOnce(schedule_selector(RoomScene::startGameCenter), kGameCentreDelay);
}

// The user id is read when the timer fires, not when the button is pressed.
void RoomScene::startGameCenter(float) { JniUtils_startGameCenter(m_pCore->getUserId(), JniUtils_getRecommenderID()); }

void RoomScene::onHelpClicked(eng::Ref*, unsigned) {
    HallInterface::recordHallEvent(36);
    if (eng::Scene* help = HelpScene::scene(-1)) eng::Director::getInstance()->replaceScene(help);
}

void RoomScene::onCustomClicked(eng::Ref*, unsigned) {
    HallInterface::recordHallEvent(83);
    if (eng::Scene* custom = CustomHelpScene::scene(-1)) eng::Director::getInstance()->replaceScene(custom);
}

void RoomScene::onSettingClicked(eng::Ref*, unsigned) {
    press();
    HallInterface::recordHallEvent(19);
    GameDelegate* delegate = games();
    eng::Layer* settings = delegate ? delegate->getSettingLayer() : nullptr;
    if (!settings) return;
    // Removes an earlier settings layer first, so repeated presses don't stack them. When the
    // delegate gives no layer, the function has already returned and an open one stays.
    removeChildByTag(kTagSettings);
    settings->setPosition(0, 0);
    addChild(settings, 90, kTagSettings);
}

void RoomScene::onShareClicked(eng::Ref*, unsigned) {
    press();
    HallInterface::recordHallEvent(22);
    hideMorePlanet();
    if (ErweimaDialog* dialog = ErweimaDialog::create()) {
        removeChildByTag(kTagQrDialog);
        dialog->setPosition(0, 0);
        addChild(dialog, 90, kTagQrDialog);
    }
    // Stored whether or not the dialog could be made. Today's date together with 0 keeps the
    // animation off for the rest of the day; on the next day the dates differ and
    // bottomMenuTactics sets it to 1 again.
    eng::UserDefault* store = eng::UserDefault::getInstance();
    store->setStringForKey(kLastOpenDate, todayText());
    store->setIntegerForKey(kFirstOpen, 0);
    store->flush();
    HideQRCodeBlingAnimation();
}

void RoomScene::onSwitchUserClicked(eng::Ref*, unsigned) {
    press();
    HallInterface::recordHallEvent(6);
    switchUser();
}

void RoomScene::onMoreButtonClicked(eng::Ref*, unsigned) {
    press();
    if (m_pMorePanel) m_pMorePanel->setVisible(!m_pMorePanel->isVisible());
}

void RoomScene::onStartGameClicked(eng::Ref*, unsigned) {
    HallInterface::recordHallEvent(5);
    press();
    GameDelegate* delegate = games();
    // Without a delegate the offline id is used, so the button still leads to enterOfflineRoom.
    // The delegate can pick the same path by returning that id.
    const int id = delegate ? delegate->GetQuickStartRoomID(m_pHallCore->getRooms()) : kOfflineRoomId;
    if (id == kOfflineRoomId) enterOfflineRoom(id);
    else enterRoom(id);
}

void RoomScene::QuitButtonCallback(eng::Ref* sender, unsigned event) { backtoAreasForArea(sender, event); }

void RoomScene::onQuite(eng::Ref* sender) {
    AudioEngine::shareAudioEngine()->startBackgroundMusic();
    press();
    auto* toggle = dynamic_cast<eng::MenuItemToggle*>(sender);
    // The toggle's index is taken as the state the player has just chosen, 1 being silent. A
    // sender that isn't a toggle counts as sound on.
    applySilence(toggle && toggle->getSelectedIndex() == 1);
}

// Brings the picture in line with setData.silence and changes no volume, so it must run after
// applySilence. It does nothing if the menu was never built.
void RoomScene::syncSilenceToggle() {
    if (eng::Node* menu = getChildByTag(kTagSilenceMenu))
        if (auto* toggle = dynamic_cast<eng::MenuItemToggle*>(menu->getChildByTag(kTagSilenceToggle)))
            toggle->setSelectedIndex(AudioEngine::setData.silence == 1 ? 1 : 0);
}

// ---- what the gated actions open

void RoomScene::showPlayerInfo() {
    if (eng::Scene* info = PlayerInfoScene::scene()) eng::Director::getInstance()->replaceScene(info);
}

void RoomScene::showActivity() {
    if (eng::Scene* activity = ActivityScene::scene()) eng::Director::getInstance()->replaceScene(activity);
}

// Pushed, so the lobby stays beneath and comes back when the task scene is popped. The rank list
// does the same, while player info and activity replace the lobby.
void RoomScene::showTask() {
    GameDelegate* delegate = games();
    if (eng::Scene* task = delegate ? delegate->getTaskScene() : nullptr) eng::Director::getInstance()->pushScene(task);
}

void RoomScene::showRankList() {
    GameDelegate* delegate = games();
    if (eng::Scene* ranks = delegate ? delegate->getRankListScene() : nullptr)
        eng::Director::getInstance()->pushScene(ranks);
}

// ---- entering a room

void RoomScene::enterRoom(int roomId) {
    m_bEnterAfterMove = false;
    // The room is made current first, because the address and port for the connection are then
    // read from the hall core.
    m_pHallCore->setCurrentRoomById(roomId);
    m_pCore->connectRoom(m_pHallCore->getRoomIp().c_str(), m_pHallCore->getRoomPort().c_str());
    // Marks that a room is being entered. startGameScene does nothing but record the request
    // unless this is set.
    m_bRoomEntering = true;
    m_bGameStartRequested = false;
}

// Takes the same flags as enterRoom but opens no connection: the delegate's offline scene replaces
// the lobby directly.
void RoomScene::enterOfflineRoom(int roomId) {
    m_bRoomEntering = true;
    m_bGameStartRequested = false;
    m_bEnterAfterMove = false;
    m_pHallCore->setCurrentRoomById(roomId);
    GameDelegate* delegate = games();
    if (eng::Scene* offline = delegate ? delegate->getOfflineScene() : nullptr)
        eng::Director::getInstance()->replaceScene(offline);
}

// Common end of the three success callbacks below. The request is recorded even when no room is
// being entered; the game itself starts, and the lobby music stops, only when m_bRoomEntering is
// set.
void RoomScene::startGameScene() {
    m_bGameStartRequested = true;
    if (!m_bRoomEntering) return;
    if (GameDelegate* delegate = games()) delegate->onStart(m_pHallCore->getGamePort().c_str());
    AudioEngine::shareAudioEngine()->stopBackgroundMusic();
}

void RoomScene::onEnterRoomOk() { startGameScene(); }
void RoomScene::onEnterCloakingRoomOk() { startGameScene(); }
void RoomScene::onGetNewTableSucceed() { startGameScene(); }

// ---- the host's volume switch

extern "C" void Java_com_ruvex_mobile_common_CommonActivity_setVolumeEnable(JNIEnv*, jobject, jboolean enable) {
    // Called on the host's thread: the volumes, the settings and the lobby
    // belong to the main thread, so the change is handed to it.
    const bool on = enable != 0;
    // The flag is captured by value, because this function may have returned before the lambda
    // runs.
    eng::Director::getInstance()->getScheduler()->performFunctionInMainThread([on] {
        // The host passes "volume enabled" while applySilence takes "silent", hence the negation.
        applySilence(!on);
        // The cast gives null when another scene is current, and then there is no toggle to
        // correct. The lobby reads setData.silence when it builds its bars, so it shows the right
        // picture later.
        if (auto* lobby = dynamic_cast<RoomScene*>(HallCore::sharedHallCore()->getCurrentScene()))
            lobby->syncSilenceToggle();
    });
}
