/*
 * Runs the parts of a table scene that surround the play itself: the top bar, chat, the waiting
 * spinner, the safe box, payment and dialogs. Requests go out through connect; the handlers here
 * take results by operation or error code, update the player's record in the app object and redraw
 * the seat. Panels and dialogs are found again by tag instead of by stored pointers, so an old one
 * is removed before its successor is added under the same tag. Dialog buttons come back through
 * the small listener classes at the end, which forward the click to a scene method.
 */
#include "framework/BaseGame.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/AudioEngine.h"
#include "core/BgLayer.h"
#include "core/Charset.h"
#include "core/DepositPackages.h"
#include "core/GameConfig.h"
#include "core/GameData.h"
#include "core/HallInterface.h"
#include "core/InfoDialog.h"
#include "core/StringUtils.h"
#include "core/TextFormat.h"
#include "core/Toast.h"
#include "core/TwoPhase.h"
#include "core/UnexpectionLayer.h"
#include "core/VisibleArea.h"
#include "engine/Action.h"
#include "engine/Animation.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Objects.h"
#include "engine/RefPtr.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"
#include "framework/ChatPlane.h"
#include "framework/GameConnect.h"
#include "framework/GameProtocol.h"
#include "framework/GameWinApp.h"
#include "framework/SettingUpPlane.h"
#include "framework/SkyPayPlane.h"
#include "hall_ui/MoneyBoxPlane.h"
#include "network/Request.h"
#include "pay/OqaMobilePay.h"

namespace {

eng::Scheduler* scheduler() { return eng::Director::getInstance()->getScheduler(); }

std::string toUtf8(const std::string& gbk) { return Charset::convertToString(Charset::kGbkToUtf8, gbk); }

// Copies four bytes from a byte offset with memcpy, since the body need not be aligned for an int.
// A null body gives 0. The caller must know that the body reaches at + 4 bytes.
int32_t readInt(const void* body, std::size_t at) {
    int32_t v = 0;
    if (body) std::memcpy(&v, static_cast<const char*>(body) + at, sizeof v);
    return v;
}

// Like readInt, but the body must reach at + 8 bytes.
int64_t readInt64(const void* body, std::size_t at) {
    int64_t v = 0;
    if (body) std::memcpy(&v, static_cast<const char*>(body) + at, sizeof v);
    return v;
}

// The safe-box failures that show one text of the table as it stands.
struct FailureText {
    unsigned int code;
    const char* id;
};
// Codes whose text needs no value from the body or the pending operation. safeBoxFailureText
// searches this table before its switch, so a code listed here never reaches a case there.
const FailureText kSafeBoxTexts[] = {
    {1011, "G_SAFEBOX_SECUREPWD_KEY_ERROR"},     {60017, "G_SAFEBOX_NO_THIS_FUNCTION"},
    {60019, "G_SAFEBOX_SYSTEM_LOCKED"},          {60023, "G_SAFEBOX_TOKENID_MISMATCH"},
    {60027, "G_SAFEBOX_HARDID_MISMATCHEX"},      {60029, "G_SAFEBOX_CONTINUE_SECUREPWDERROR_TAKEDEPOSIT"},
    {60038, "G_SAFEBOX_PWDLEN_INVALID"},         {60039, "G_SAFEBOX_NEED_LOGON"},
    {60040, "G_SAFEBOX_ROOM_NOT_EXIST"},         {60050, "G_SAFEBOX_ROOM_CLOSED"},
    {60078, "G_SAFEBOX_ROOM_NOT_OPENED"},        {60087, "G_SAFEBOX_SERVICE_BUSY"},
    {60101, "G_SAFEBOX_USER_FORBIDDEN"},         {229600, "G_SAFEBOX_GAME_USER_START"},
    {229601, "G_SAFEBOX_PLAYING_GAME_NOTTRANS"},
};

}  // namespace

BaseGame::BaseGame() = default;

// The pulse, the resync request and the spinner timeout are scheduled with this object as target,
// so they must be gone before it is.
BaseGame::~BaseGame() { scheduler()->unscheduleAllForTarget(this); }

bool BaseGame::init() {
    if (!eng::Layer::init()) return false;
    setKeypadEnabled(true);
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("game_widgets.plist");
    eng::Texture2D::setPVRImagesHavePremultipliedAlpha(true);
    createBase();
    createMenu();

    const eng::Point centre = visible_area::center();
    eng::Sprite* board = eng::Sprite::createWithSpriteFrameName("loading_board.png");
    // Without the board frame the size stays zero, and the text and wheel are placed around the
    // bare centre.
    const eng::Size bs = board ? board->getContentSize() : eng::Size();
    if (board) {
        board->setPosition(centre);
        // The spinner parts are made once and stay hidden; unexpectionAni and stopUnexpectionAni
        // find them by tag and only switch their visibility.
        board->setVisible(false);
        addChild(board, kSpinnerZOrder, kTagSpinnerBoard);
    }
    eng::Label* tip = eng::Label::create(StringUtils::getStringById("G_UNEXPECTION_TIP"), "Arial", 30);
    // Dark brown on the light board, as the hall's waiting overlay writes it.
    tip->setColor(eng::Color3B(50, 30, 0));
    tip->setAnchorPoint(eng::Point(0, 0.5f));
    // The text starts 70 in from the board's left edge and, anchored at its left middle, grows to
    // the right. A board 400 wide puts it at centre.x - 130.
    tip->setPosition(centre.x + 70 - bs.width / 2, centre.y);
    tip->setVisible(false);
    addChild(tip, kSpinnerZOrder, kTagSpinnerText);
    if (eng::Sprite* wheel = eng::Sprite::createWithSpriteFrameName("loading_1.png")) {
        const eng::Size ws = wheel->getContentSize();
        // Measured from the board's right and bottom edges. With a board of 400 by 300 and a wheel
        // 60 wide this is centre.x + 91, centre.y - 43.
        wheel->setPosition(centre.x + bs.width / 2 - 139 + ws.width / 2, centre.y + 107 - bs.height / 2);
        wheel->setVisible(false);
        addChild(wheel, kSpinnerZOrder + 1, kTagSpinnerWheel);
    }

    createChatTip();
    // The waiting overlay for payments. It stays on the scene for good; startSkyPay and
    // onRequestStart show it, createTradeSuccess hides it.
    if (UnexpectionLayer* trade = UnexpectionLayer::create(nullptr)) {
        trade->setLabelString(StringUtils::getStringById("G_CREATE_TRADE"));
        trade->setVisible(false);
        addChild(trade, 10, kTagTradeWaiting);
    }
    return true;
}

// Hands the connection to connect, which lets go of the one held before. Passing the same pointer
// again must do nothing, or the live connection would be let go and then used. Null just drops the
// connection, and the methods here then skip their requests.
void BaseGame::setConnect(CGameConnect* pConnect) {
    if (pConnect == connect.get()) return;
    connect.reset(pConnect);
    if (connect) connect->setScene(this);
}

AudioEngine* BaseGame::getAudioEngine() { return AudioEngine::shareAudioEngine(); }

// Forgets the operation recorded in the app object. unexpectCallback checks that record before it
// shows the spinner, and safeBoxFailureText uses it to choose a text.
void BaseGame::clearPending() {
    if (CGameWinApp* app = GetGameWinApp()) app->ClearPending();
}

// Gives 0 both for an empty balance and when the player has no record yet, so 0 does not prove
// that the player is known.
int BaseGame::ownDeposit() {
    CGameWinApp* app = GetGameWinApp();
    _tagGAMEPLAYER* me = app ? app->GetGamePlayerByUserID(app->GetUserID()) : nullptr;
    return me ? me->nDeposit : 0;
}

// Without the app object no game counts as running, so menuQuitCallback then goes on to leaveGame.
bool BaseGame::isGameRunning() {
    CGameWinApp* app = GetGameWinApp();
    return app && app->IsGameRunning();
}

void BaseGame::playPress() {
    if (AudioEngine* audio = getAudioEngine()) audio->playPressEffect();
}

// ---- building ----

void BaseGame::createBase() {
    if (BgLayer* bg = BgLayer::create()) {
        bg->setPosition(0, 0);
        addChild(bg);
    }
    if (eng::Sprite* base = eng::Sprite::createWithSpriteFrameName("game_topbase.png")) {
        base->setAnchorPoint(eng::Point(0.5f, 0));
        const eng::Point top = visible_area::topLeft();
        // The anchor is the bottom middle, so taking off the height puts the upper edge on the top
        // of the visible area.
        base->setPosition(visible_area::center().x, top.y - base->getContentSize().height);
        addChild(base);
    }
}

void BaseGame::createMenu() {
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("game_widgets.plist");
    eng::Sprite* bar = eng::Sprite::createWithSpriteFrameName("game_top.png");
    // Without the bar there is no menu either; getTopItem then gives null, which its callers
    // check.
    if (!bar) return;
    bar->setAnchorPoint(eng::Point(0.5f, 0));
    bar->setPosition(visible_area::center().x, visible_area::topLeft().y - bar->getContentSize().height);
    addChild(bar, 3, kTagTopBar);
    eng::Menu* menu = eng::Menu::create();
    menu->setPosition(0, 0);
    bar->addChild(menu, 0, kTagTopMenu);
    // One row per button, with x as its left edge inside the bar. Only the two items that are
    // looked up later carry a tag of their own; getTopItem cannot tell the others apart.
    const struct {
        const char* normal;
        const char* selected;
        const char* disabled;
        float x;
        int tag;
        eng::SEL_MenuHandler action;
    } items[] = {
        {"game_moneybox.png", "game_moneyboxlight.png", "game_moneyboxdark.png", 199, kTagMoneyBoxItem,
         menu_selector(BaseGame::menuMoneyBoxCallback)},
        {"game_trusteeship.png", "game_trusteeshiplight.png", "", 321, eng::Node::kInvalidTag,
         menu_selector(BaseGame::menuTrusteeshipCallback)},
        {"game_setting.png", "game_settinglight.png", "", 441, eng::Node::kInvalidTag,
         menu_selector(BaseGame::menuSettingCallback)},
        {"game_quit.png", "game_quitlight.png", "game_quitdark.png", 563, kTagQuitItem,
         menu_selector(BaseGame::menuQuitCallback)},
        {"game_chat.png", "game_chatlight.png", "", 78, eng::Node::kInvalidTag,
         menu_selector(BaseGame::menuChatCallback)},
    };
    float y = 0;
    bool first = true;
    for (const auto& spec : items) {
        eng::MenuItemImage* item =
            eng::MenuItemImage::createWithFrames(spec.normal, spec.selected, spec.disabled, this, spec.action);
        if (!item) continue;
        // The first item that could be made sets one height for the whole row. With a bar 100 high
        // and an item 60 high, y is 29.
        if (first) y = bar->getContentSize().height - 11 - item->getContentSize().height;
        first = false;
        item->setAnchorPoint(eng::Point(0, 0));
        item->setPosition(spec.x, y);
        menu->addChild(item, 0, spec.tag);
    }
}

void BaseGame::createChatTip() {
    const eng::Point lt = visible_area::topLeft();
    const eng::Point rt = visible_area::topRight();
    // One bubble for each of the three drawn seats, anchored at its top left corner so that it
    // hangs down from the point. getChatTagByChair must return these same tags.
    const struct {
        int tag;
        eng::Point at;
    } tips[] = {{kTagChatTipOwn, eng::Point(lt.x + 100, lt.y - 316)},
                {kTagChatTipRight, eng::Point(rt.x - 398, rt.y - 201)},
                {kTagChatTipLeft, eng::Point(lt.x + 100, lt.y - 201)}};
    for (const auto& spec : tips) {
        ChatTip* tip = ChatTip::create("game_chatTip.png");
        if (!tip) continue;
        tip->setAnchorPoint(eng::Point(0, 1));
        tip->setPosition(spec.at);
        addChild(tip, kSpinnerZOrder, spec.tag);
    }
}

// Goes from the scene to the bar, to the menu, to the item, and gives null as soon as a step is
// missing or the tagged child is not a menu item.
eng::MenuItem* BaseGame::getTopItem(int tag) const {
    eng::Node* bar = getChildByTag(kTagTopBar);
    eng::Node* menu = bar ? bar->getChildByTag(kTagTopMenu) : nullptr;
    return menu ? dynamic_cast<eng::MenuItem*>(menu->getChildByTag(tag)) : nullptr;
}

// ---- background and foreground ----

void BaseGame::pause() {
    if (connect) connect->pause();
}

// Wakes the connection, then asks for the state of the table after kResyncDelay. A socket error
// before that cancels the timer. resyncPending stays set until the game is entered, the socket
// connects or a game abort clears it.
void BaseGame::resume() {
    if (connect) connect->resume();
    resyncPending = true;
    scheduler()->scheduleOnce(schedule_selector(BaseGame::getTableInfo), this, kResyncDelay);
}

// ---- chat ----

void BaseGame::chatToTable(const char* text) {
    if (connect) connect->GC_ChatToTableEx(text);
}

// Only three seats are drawn: own, left and right. A chair that is invalid or further round the
// table gets kInvalidTag, which stands for no bubble.
int BaseGame::getChatTagByChair(int nChairNO) {
    switch (RUL_GetDrawIndexByChairNO(nChairNO)) {
    case 0: return kTagChatTipOwn;
    case 1: return kTagChatTipLeft;
    case 2: return kTagChatTipRight;
    default: return eng::Node::kInvalidTag;
    }
}

// Counts seats from the player's own chair, which is always 0. With 3 chairs and own chair 2,
// chair 0 gives (0 - 2) % 3 = -2, and adding 3 and taking the remainder again gives 1. The second
// step is needed because the remainder of a negative number is negative in C++. A missing app
// object or a chair out of range gives -1.
int BaseGame::RUL_GetDrawIndexByChairNO(int nChairNO) {
    CGameWinApp* app = GetGameWinApp();
    const int count = app ? app->GetTableChairCount() : 0;
    if (count <= 0 || nChairNO < 0 || nChairNO >= count) return -1;
    return ((nChairNO - app->GetChairNO()) % count + count) % count;
}

// Cuts the spoken text out of the fixed field: what follows the first '>', up to the first
// carriage return, at most 128 bytes. A field holding "<b>hi\r\n" gives "hi". The result is still
// GBK, and the caller converts it.
std::string BaseGame::chatText(const _tagCHAT_FROM_TABLE* pChat) {
    const char* text = pChat->szChatMsg;
    const std::size_t field = sizeof pChat->szChatMsg;
    // The field may be full to its last byte with no terminator, so the length search is bounded
    // by its size.
    std::size_t length = strnlen(text, field);
    // A byte search works on GBK text too: the second byte of a double-byte character is 0x40 or
    // higher, above both '>' (0x3E) and the carriage return (0x0D) looked for below.
    if (const void* mark = std::memchr(text, '>', length)) {
        const std::size_t skip = static_cast<const char*>(mark) - text + 1;
        text += skip;
        length -= skip;
    }
    if (const void* cr = std::memchr(text, '\r', length)) length = static_cast<const char*>(cr) - text;
    length = Charset::gbkPrefixLength(text, length, 128);
    return std::string(text, length);
}

void BaseGame::onChatFromTable(_tagCHAT_FROM_TABLE* pChat) {
    if (!pChat) return;
    const std::string gb = chatText(pChat);
    const std::string utf8 = Charset::convertToString(Charset::kGbkToUtf8, gb.data(), static_cast<long>(gb.size()));
    // The flags are compared as a whole, not bit by bit: exactly 2 is shown as a toast, exactly 8
    // in a bubble at the sender's seat, and other values are dropped.
    if (pChat->dwFlags == 2) {
        Toast::show(utf8.c_str(), Toast::kShort, this);
        return;
    }
    if (pChat->dwFlags != 8) return;
    CGameWinApp* app = GetGameWinApp();
    if (!app || !app->IsTablePlayer(pChat->nUserID)) return;
    const int tag = pChat->nUserID == app->GetUserID() ? kTagChatTipOwn
                                                       : getChatTagByChair(app->GetChairNOByUserID(pChat->nUserID));
    if (auto* tip = dynamic_cast<ChatTip*>(getChildByTag(tag))) tip->show(utf8.c_str());
}

// ---- top menu ----

void BaseGame::menuMoneyBoxCallback(eng::Ref*) {
    // Opening the box ends auto play. The panel starts with the player's balance and no missing or
    // excess amount; what the safe holds follows through onNotify, which looks the panel up by
    // tag, so the panel is added before the request is sent.
    removeAutoPlay();
    removeChildByTag(kTagSafeBox);
    if (MoneyBoxPlane* box = MoneyBoxPlane::create(0, ownDeposit(), 0, 0, this)) {
        box->setPosition(0, 0);
        addChild(box, kPanelZOrder, kTagSafeBox);
    }
    if (connect) connect->GC_LookSafeDeposit();
    playPress();
}

void BaseGame::menuSettingCallback(eng::Ref*) {
    removeAutoPlay();
    // Taken away first, so a second tap leaves one settings panel instead of two on top of each
    // other.
    removeChildByTag(kTagSetting);
    if (SettingUpPlane* plane = SettingUpPlane::create(getAudioEngine(), 1)) {
        plane->setPosition(0, 0);
        addChild(plane, kPanelZOrder, kTagSetting);
    }
    playPress();
}

// Switches auto play over and shows the new state on screen. Unlike removeAutoPlay, which can only
// end it, this also starts it.
void BaseGame::menuTrusteeshipCallback(eng::Ref*) {
    autoPlay = !autoPlay;
    if (autoPlay) {
        TgAnimation();
    } else {
        for (int tag : {kTagAutoPlayAni, kTagAutoPlayTip}) {
            if (eng::Node* node = getChildByTag(tag)) node->stopAllActions();
            removeChildByTag(tag);
        }
    }
    playPress();
}

// Refused with a toast while a game is running. The back key also ends up here, with a null
// sender; the cast then gives null and no item is disabled.
void BaseGame::menuQuitCallback(eng::Ref* sender) {
    playPress();
    if (isGameRunning()) {
        Toast::show(StringUtils::getStringById("G_DISABLE_BACKTOROOM"), 2, this);
        return;
    }
    // Disabled so that a second tap cannot send another leave request; leaveGameFailed enables it
    // again.
    if (auto* item = dynamic_cast<eng::MenuItem*>(sender)) item->setEnabled(false);
    leaveGame();
}

void BaseGame::menuArrowCallback(eng::Ref* sender) {
    eng::Node* bar = getChildByTag(kTagTopBar);
    if (!bar) return;
    auto* item = dynamic_cast<eng::MenuItem*>(sender);
    const float top = visible_area::topLeft().y;
    // The bar is anchored at its bottom edge, so a y of top puts it just above the visible area,
    // and top less its height brings it fully into view. A sender that is no menu item counts as
    // not selected.
    const float y = item && item->isSelected() ? top : top - bar->getContentSize().height;
    bar->runAction(eng::MoveTo::create(0.5f, eng::Point(visible_area::center().x - 75, y)));
}

void BaseGame::menuChatCallback(eng::Ref*) {
    CGameWinApp* app = GetGameWinApp();
    const int me = app ? app->GetUserID() : 0;
    removeChildByTag(kTagChat);
    // Without the app object both the admin and the member flag are false.
    if (ChatPlane* chat = ChatPlane::create(app && app->IsAdmin(me), app && app->IsMember(me), 9)) {
        chat->setPosition(0, 0);
        chat->setDelegate(this);
        addChild(chat, kPanelZOrder, kTagChat);
    }
}

// Covers just the two items that createMenu gives a disabled picture; the rest of the bar stays
// usable.
void BaseGame::darkMenu(bool dark) {
    for (int tag : {kTagMoneyBoxItem, kTagQuitItem})
        if (eng::MenuItem* item = getTopItem(tag)) item->setEnabled(!dark);
}

void BaseGame::TgAnimation() {
    eng::SpriteFrameCache* frames = eng::SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile("game_tg.plist");
    eng::Sprite* tip = eng::Sprite::createWithSpriteFrameName("game_tg_tip.png");
    eng::Sprite* sprite = eng::Sprite::createWithSpriteFrameName("game_tg_1.png");
    // Checked before the old pair is removed, so a missing frame leaves the screen as it was.
    if (!tip || !sprite) return;
    const eng::Point o = visible_area::origin();
    const float right = o.x + visible_area::size().width;
    tip->setAnchorPoint(eng::Point(1, 0));
    tip->setPosition(right - 50, o.y + 203);
    sprite->setAnchorPoint(eng::Point(1, 0));
    // Stands on top of the tip and shares its right edge: a tip 40 high puts the sprite at o.y +
    // 243.
    sprite->setPosition(right - 50, tip->getPositionY() + tip->getContentSize().height);
    removeChildByTag(kTagAutoPlayAni);
    removeChildByTag(kTagAutoPlayTip);
    addChild(sprite, 3, kTagAutoPlayAni);
    addChild(tip, 3, kTagAutoPlayTip);
    eng::AnimationCache::getInstance()->addAnimationsWithFile("game_tg_animation.plist");
    // If the cache has no animation by this name, the sprite stays on its first frame.
    if (eng::Animation* animation = eng::AnimationCache::getInstance()->animationByName("game_tg_animaion"))
        sprite->runAction(eng::RepeatForever::create(eng::Animate::create(animation)));
}

// The sprite on the scene is the sign that auto play is showing. Without it nothing happens, so
// panels can call this each time they open.
void BaseGame::removeAutoPlay() {
    if (!getChildByTag(kTagAutoPlayAni)) return;
    autoPlay = false;
    for (int tag : {kTagAutoPlayAni, kTagAutoPlayTip}) {
        if (eng::Node* node = getChildByTag(tag)) node->stopAllActions();
        removeChildByTag(tag);
    }
}

// ---- entering ----

void BaseGame::onEnterGameOk() {
    resyncPending = false;
    // Repeats at kPulseInterval for as long as the scene lives. sendPluse checks connect on each
    // tick, so the timer may outlast the connection.
    scheduler()->schedule(schedule_selector(BaseGame::sendPluse), this, kPulseInterval, false);
}

// The qualified name calls this class's version even where a derived scene overrides
// onEnterGameOk. The same holds for OnEnterGameIDLE.
void BaseGame::OnEnterGameDXXW() { BaseGame::onEnterGameOk(); }

void BaseGame::OnEnterGameIDLE() { BaseGame::onEnterGameOk(); }

// Closes the connection before asking, so the dialog's single button has only to open the room
// scene. The text depends on whether a game was running.
void BaseGame::enterGameFailed() {
    disconnect();
    stopUnexpectionAni();
    showDialog(StringUtils::getStringById(isGameRunning() ? "G_ENTERGAME_FAILED_PLAYING" : "G_ENTERGAME_FAILED"),
               GameStartedErrorListener::create(this), nullptr);
}

void BaseGame::onUserPosition(_tagUser_Position* pPosition) {
    stopUnexpectionAni();
    if (!pPosition) return;
    // Tables are counted from 0 in the message and from 1 on screen, so nTableNO 4 is shown as 5.
    // The spinner has stopped by now even when the message was null.
    Toast::show(formatTextId("G_CHANGETABLE_OK", {pPosition->nTableNO + 1}).c_str(), Toast::kShort, this);
}

// Takes over a new balance for a player whose seat is entered and whose record is known. The
// figure replaces the old one instead of being added, so the same event twice gives the same
// balance. An event with bApply at 0 changes nothing.
void BaseGame::onUserDepositEvent(_tagUser_DepositEvent* pEvent) {
    CGameWinApp* app = GetGameWinApp();
    if (!pEvent || !app || pEvent->bApply == 0) return;
    if (!app->IsPlayerEnter(pEvent->nChairNO)) return;
    _tagGAMEPLAYER* player = app->GetGamePlayerByUserID(pEvent->nUserID);
    if (!player) return;
    player->nDeposit = pEvent->nDeposit;
    updatePlayer(getPlayerTagByChair(pEvent->nChairNO), pEvent->nChairNO);
}

void BaseGame::onGameAbort(_tagGAME_ABORT* pAbort) {
    CGameWinApp* app = GetGameWinApp();
    if (!pAbort || !app) return;
    app->GameStop();
    resyncPending = false;
    // Names are held in GBK while the text table and labels work in UTF-8, so the name is
    // converted before it is formatted.
    const std::string name = toUtf8(app->GetPlayerNameByUserID(pAbort->nUserID));
    // Penalties come as negative changes and are turned round for the text: -500 is shown as 500.
    // Only a forced abort mentions them.
    const std::string text =
        pAbort->bForce ? formatTextId("G_GAMEABORT_FORCE", {name, -pAbort->nScorePenalty, -pAbort->nDepositPenalty})
                       : formatTextId("G_GAMEABORT", {name});
    showDialog(text.c_str(), GameAbortListener::create(this), nullptr);
}

void BaseGame::onGameAbortPositiveClick() { HallInterface::startRoomScene(); }

// Matters only before a game starts and to someone who is playing, not looking on. The toast is
// left out for the player's own abort and in random rooms, but resyncPending has been cleared by
// then.
void BaseGame::onPlayerAbort(_tagGAME_ABORT* pAbort) {
    CGameWinApp* app = GetGameWinApp();
    if (!pAbort || !app || app->IsLookOn() || app->IsGameRunning()) return;
    resyncPending = false;
    if (pAbort->nUserID == app->GetUserID() || app->IsRandomRoom()) return;
    const std::string name = toUtf8(app->GetPlayerNameByUserID(pAbort->nUserID));
    Toast::show(formatTextId("G_PLAYER_ABORT", {name, app->GetTableNO() + 1}).c_str(), 1, this);
}

// Chooses the dialog by nMissing. With 0 missing and 300 in excess the player may move money or
// leave the game; with 500 missing the choice is to take money out of the safe or to buy some. The
// positive button opens the safe box with both amounts in either case.
void BaseGame::onStartFailed(int nMissing, int nExcess) {
    GameMoveSafeBoxDeposit* positive = GameMoveSafeBoxDeposit::create(this, nMissing, nExcess);
    if (nMissing < 1) {
        showDialog(formatTextId("G_MOVEDEPOSIT_TOOHIGHT", {nExcess}).c_str(), positive,
                   GameNegativeSafeBoxDeposit::create(this));
        return;
    }
    // This dialog does not go through showDialog, so it has to clear the shared tag itself.
    removeChildByTag(kTagDialog);
    if (DepositNotDlg* dialog = DepositNotDlg::create(formatTextId("G_MOVEDEPOSIT_NOTENOUGH", {nMissing}).c_str(),
                                                      positive, GameStartupSkyPay::create(this))) {
        dialog->setPosition(0, 0);
        addChild(dialog, kDepositDialogZOrder, kTagDialog);
    }
}

// ---- the back key ----

void BaseGame::keyBackClicked() {
    if (auto* dialog = dynamic_cast<InfoDialog*>(getChildByTag(kTagDialog))) {
        OnNegativeClickListener* negative = dialog->getNegativeListener();
        OnPositiveClickListener* positive = dialog->getPositiveListener();
        if (negative || positive) {
            // The listener may remove this dialog, for example by showing another under the same
            // tag, and getParent is still read afterwards. The extra hold keeps the object alive
            // until then.
            eng::KeepAlive keep(dialog);
            if (negative) negative->onNegativeClick();
            else positive->onPositiveClick();
            if (dialog->getParent()) dialog->removeFromParent();
            return;
        }
    }
    onKeyBackClicked();
}

void BaseGame::onKeyBackClicked() {
    // One press closes one panel, the first found in this order. Quitting is tried only when none
    // of the four is open.
    for (int tag : {OqaMobilePay::kTagQuickPay, kTagSetting, kTagSafeBox, kTagChat}) {
        if (eng::Node* panel = getChildByTag(tag)) {
            // Holds the panel until the autorelease pool is drained, so that removeChild does not
            // destroy it in the middle of the key event.
            panel->retain();
            panel->autorelease();
            removeChild(panel);
            return;
        }
    }
    menuQuitCallback(nullptr);
}

// ---- leaving ----

void BaseGame::leaveGame() {
    CGameWinApp* app = GetGameWinApp();
    std::string ignored;
    if (!connect || !app || connect->GC_LeaveGameEx(ignored, app->GetUserID(), app->GetChairNO()) <= 0)
        leaveGameFailed();
}

void BaseGame::leaveGameOk() {
    stopUnexpectionAni();
    HallInterface::startRoomScene();
}

// The server's wait is over nSeconds; until the player tries again nothing is pending, so the quit
// item is released before the dialog opens.
void BaseGame::leaveGameTooFast(int nSeconds) {
    leaveGameFailed();
    showDialog(formatTextId("G_NEED_WAIT_FOR_RANDOM", {nSeconds}).c_str(), OnPositiveClickListener::create(), nullptr);
}

void BaseGame::leaveGameFailed() {
    if (eng::MenuItem* quit = getTopItem(kTagQuitItem)) quit->setEnabled(true);
}

// ---- connection state ----

void BaseGame::socketConnect() {
    resyncPending = false;
    clearPending();
    stopUnexpectionAni();
}

// The delayed table request is cancelled because the connection it would use is down. The
// spinner's timeout now limits how long the player waits.
void BaseGame::socketError() {
    scheduler()->unschedule(schedule_selector(BaseGame::getTableInfo), this);
    unexpectionAni();
}

void BaseGame::reconnectionFailed() {
    stopUnexpectionAni();
    showDialog(StringUtils::getStringById("G_RECONNECTION_FAIELD"), SocketGracefullyErrorListener::create(this),
               nullptr);
}

void BaseGame::backToRoom() {
    showDialog(StringUtils::getStringById("G_DISCONNECTION_NOPLAYING"), GameStartedErrorListener::create(this),
               nullptr);
}

// Like reconnectionFailed this leads to the login scene, but it also cancels a table request that
// resume may have scheduled.
void BaseGame::backToLoginScene() {
    stopUnexpectionAni();
    scheduler()->unschedule(schedule_selector(BaseGame::getTableInfo), this);
    showDialog(StringUtils::getStringById("G_DISCONNECTION_SERVER"), SocketGracefullyErrorListener::create(this),
               nullptr);
}

void BaseGame::getTableInfoFailed() {
    showDialog(StringUtils::getStringById("G_NETWORKSPEED_SLOW"), GameStartedErrorListener::create(this), nullptr);
}

void BaseGame::disconnect() {
    if (connect) connect->disconnect();
}

// ---- the request spinner ----

void BaseGame::unexpectCallback(float) {
    CGameWinApp* app = GetGameWinApp();
    if (app && app->GetPendingOp() != gamemsg::kOpNone) unexpectionAni();
}

// May be called while the spinner is already up: the old timeout and rotation are stopped first,
// so the time starts again and two rotations never run on one wheel.
void BaseGame::unexpectionAni() {
    eng::Node* wheel = getChildByTag(kTagSpinnerWheel);
    if (spinnerShown) {
        scheduler()->unschedule(schedule_selector(BaseGame::unexpectTimeOver), this);
        if (wheel) wheel->stopAllActions();
    }
    spinnerShown = true;
    for (int tag : {kTagSpinnerBoard, kTagSpinnerText, kTagSpinnerWheel})
        if (eng::Node* node = getChildByTag(tag)) node->setVisible(true);
    // Each step waits a tenth of a second and then turns 30 degrees at once, so twelve steps,
    // about 1.2 seconds, make a full round.
    if (wheel)
        wheel->runAction(eng::RepeatForever::create(
            eng::Sequence::create(eng::DelayTime::create(0.1f), eng::RotateBy::create(0, -30), nullptr)));
    scheduler()->scheduleOnce(schedule_selector(BaseGame::unexpectTimeOver), this, kSpinnerTimeout);
}

// Harmless when the spinner is not up, which is why handlers call it without checking. It cancels
// the delayed check as well, so the spinner cannot appear after its reason has gone.
void BaseGame::stopUnexpectionAni() {
    scheduler()->unschedule(schedule_selector(BaseGame::unexpectTimeOver), this);
    scheduler()->unschedule(schedule_selector(BaseGame::unexpectCallback), this);
    spinnerShown = false;
    if (eng::Node* wheel = getChildByTag(kTagSpinnerWheel)) wheel->stopAllActions();
    for (int tag : {kTagSpinnerBoard, kTagSpinnerText, kTagSpinnerWheel})
        if (eng::Node* node = getChildByTag(tag)) node->setVisible(false);
}

// Gives up on the reply. The spinner goes first and the connection is closed, so the dialog that
// follows can only lead to the room scene.
void BaseGame::unexpectTimeOver(float) {
    stopUnexpectionAni();
    disconnect();
    showDialog(StringUtils::getStringById("G_NETWORKSPEED_SLOW"), GameStartedErrorListener::create(this), nullptr);
}

// ---- safe box ----

void BaseGame::onQueryDeposit() {
    if (connect) connect->GC_LookSafeDeposit();
}

// Moves money into the safe. The balance on screen is not touched here; it changes when onNotify
// handles the save operation.
void BaseGame::onTransferDeposit(int nAmount) {
    if (connect) connect->GC_SaveDeposit(nAmount);
}

// The opposite of onTransferDeposit: takes money out of the safe, with the key result passed along
// unchanged.
void BaseGame::onMoveSaveDeposit(int nAmount, int nKeyResult) {
    if (connect) connect->GC_TakeSafeDeposit(nAmount, nKeyResult);
}

void BaseGame::onGetRndKey() {
    if (connect) connect->GC_TakeRndKey();
}

// Changes the local record only and returns the new balance, or 0 without a record. Direction 0
// adds and 1 subtracts, so 200 in direction 1 turns 1000 into 800; another direction just reads
// the balance.
int BaseGame::onUpdateDeposit(int nAmount, int nDirection) {
    CGameWinApp* app = GetGameWinApp();
    _tagGAMEPLAYER* me = app ? app->GetGamePlayerByUserID(app->GetUserID()) : nullptr;
    if (!me) return 0;
    if (nDirection == 0) me->nDeposit += nAmount;
    else if (nDirection == 1) me->nDeposit -= nAmount;
    return me->nDeposit;
}

// Finishes a safe box operation that succeeded. The panel may have been closed while the request
// was on its way, so each case also works without it. The pending operation is cleared in every
// known case, and the seat is redrawn only after the balance has been dealt with.
void BaseGame::onNotify(REQUEST* pRequest, int nOperation) {
    auto* box = dynamic_cast<MoneyBoxPlane*>(getChildByTag(kTagSafeBox));
    const void* body = pRequest ? pRequest->body : nullptr;
    CGameWinApp* app = GetGameWinApp();
    auto redrawOwnSeat = [this, app] {
        if (app) updatePlayer(getPlayerTagByChair(app->GetChairNO()), app->GetChairNO());
    };
    switch (nOperation) {
    case gamemsg::kOpLookSafeDeposit:
    case gamemsg::kOpLookBackDeposit:
        if (box) box->updateBoxDeposit(readInt(body, 4), readInt(body, 8));
        // The same integer the panel gets as its second value; anything but 0 means locked. A null
        // body reads as 0 and so as not locked.
        safeBoxLocked = readInt(body, 8) != 0;
        clearPending();
        break;
    case gamemsg::kOpTakeSafeDepositEx:
    case gamemsg::kOpTakeSafeDeposit:
    case gamemsg::kOpTakeBackDeposit:
        // An open panel deals with the new amount itself. Without one, onUpdateDeposit runs with
        // its default arguments.
        if (box) box->updateMoveDeposit();
        else onUpdateDeposit();
        clearPending();
        redrawOwnSeat();
        break;
    case gamemsg::kOpSaveDeposit:
    case gamemsg::kOpSaveBackDeposit:
        if (box) box->updateTransferDeposit();
        clearPending();
        redrawOwnSeat();
        break;
    case gamemsg::kOpTakeRndKey:
        // Cleared before the panel is told, because moveDeposit may go on to send the next
        // request; clearing afterwards could wipe that request's record.
        clearPending();
        if (box) box->moveDeposit(readInt(body, 4));
        break;
    default: break;
    }
}

// Returns the text for a failure code, or an empty string when nothing is to be shown. It reads
// the pending operation, so it has to run before clearPending.
std::string BaseGame::safeBoxFailureText(unsigned int nCode, const void* pBody) {
    for (const FailureText& entry : kSafeBoxTexts)
        if (entry.code == nCode) return StringUtils::getStringById(entry.id);
    CGameWinApp* app = GetGameWinApp();
    const int op = app ? app->GetPendingOp() : 0;
    switch (nCode) {
    // One code serves both directions, so the pending operation decides which text fits. For other
    // operations the text is empty and safeBoxFailed opens no dialog.
    case 60005:
        if (op == gamemsg::kOpSaveDeposit || op == gamemsg::kOpSaveBackDeposit)
            return StringUtils::getStringById("G_SAFEBOX_TRANSFER_NOTENOUGH");
        if (op == gamemsg::kOpTakeSafeDeposit || op == gamemsg::kOpTakeBackDeposit)
            return StringUtils::getStringById("G_SAFEBOX_MOVESAFEDEPOSIT_NOTENOUGH");
        return "";
    case 60042: return formatTextId("G_SAFEBOX_NODEPOSIT_GAME", {app ? app->GetGameName() : std::string()});
    case 60070: return formatTextId("G_SAFEBOX_OUTPUT_BOUT_NOTENOUGH", {readInt(pBody, 0)});
    case 60071: return formatTextId("G_SAFEBOX_OUTPUT_TIMECOST_NOTENOUGH", {readInt(pBody, 0)});
    // The body holds the total and then the part that must stay: 5000 and 2000 give 3000 that may
    // be moved and 2000 to keep.
    case 60092:
        return formatText("很抱歉，由于您在初次进入游戏房间时获赠了银两,系统只允许你转出%d两。(至少保留%d两)",
                          {readInt(pBody, 0) - readInt(pBody, 4), readInt(pBody, 4)});
    case 60095: {
        // 64-bit amounts, printed with the portable conversion.
        const int64_t given = readInt64(pBody, 0);
        const int64_t limit = readInt64(pBody, 8);
        const int64_t remaining = limit - given;
        char text[256];
        if (remaining > 0)
            std::snprintf(text, sizeof text,
                          "系统限定每月划入游戏总额不能超过%" PRId64 "两，\r\n本月您最多还可以划入%" PRId64 "两。",
                          limit, remaining);
        else
            std::snprintf(text, sizeof text,
                          "系统限定每月划入游戏不能超过%" PRId64 "两，\r\n本月您已经超限，到下个月才能划银。", limit);
        return text;
    }
    case 229603: return formatTextId("G_SAFEBOX_MIN_DEPOSIT", {GameData::sharedGameData()->getRoomMinDeposit()});
    case 229604: return formatTextId("G_SAFEBOX_MAX_DEPOSIT", {GameData::sharedGameData()->getRoomMaxDeposit()});
    default: return StringUtils::getStringById("G_SAFEBOX_OPERATE_FAILD");
    }
}

void BaseGame::safeBoxFailed(unsigned int nCode, void* pBody) {
    const std::string text = safeBoxFailureText(nCode, pBody);
    if (!text.empty()) showDialog(text.c_str(), OnPositiveClickListener::create(), nullptr);
}

// The way into the safe box from the dialog of onStartFailed. It differs from menuMoneyBoxCallback
// in passing on the missing or excess amount, and it also stops the spinner.
void BaseGame::startupMoneyBox(int nMissing, int nExcess) {
    stopUnexpectionAni();
    removeChildByTag(kTagSafeBox);
    if (MoneyBoxPlane* box = MoneyBoxPlane::create(0, ownDeposit(), nMissing, nExcess, this)) {
        box->setPosition(0, 0);
        addChild(box, kPanelZOrder, kTagSafeBox);
    }
    if (connect) connect->GC_LookSafeDeposit();
}

// Does nothing if the panel was closed while the dialog was open.
void BaseGame::onDepositLimitPositiveClick(int nAmount) {
    if (auto* box = dynamic_cast<MoneyBoxPlane*>(getChildByTag(kTagSafeBox))) box->updateEditDeposit(nAmount);
}

// ---- welfare ----

void BaseGame::OnAfterGetWelConfig(int bSuccess, int, void* pData, int nLen) {
    if (bSuccess) return;
    if (nLen > 0 && pData) {
        const auto* text = static_cast<const char*>(pData);
        // The data need not end in a zero byte, so the search stops at nLen. The length is then
        // cut to at most 255 bytes without splitting a GBK character.
        ShowToast_UTF8(
            text, static_cast<int>(Charset::gbkPrefixLength(text, strnlen(text, static_cast<std::size_t>(nLen)), 255)),
            2);
        return;
    }
    Toast::show("获取低保活动配置失败!", 2, this);
}

void BaseGame::OnAfterApplyWel(int bSuccess, int, int, void* pData, int nLen) {
    if (bSuccess) {
        // A success must also bring an amount in its first four bytes. A shorter body counts as 0,
        // and 0 or less is shown as a failure; 500 is added to the player's record and the seat is
        // redrawn.
        const int amount = nLen >= 4 ? readInt(pData, 0) : 0;
        if (amount > 0) {
            onUpdateDeposit(amount, 0);
            CGameWinApp* app = GetGameWinApp();
            if (app) updatePlayer(getPlayerTagByChair(app->GetChairNO()), app->GetChairNO());
        } else {
            Toast::show("领取银子失败!", 2, this);
        }
        return;
    }
    if (nLen > 0 && pData) {
        const auto* text = static_cast<const char*>(pData);
        ShowToast_UTF8(
            text, static_cast<int>(Charset::gbkPrefixLength(text, strnlen(text, static_cast<std::size_t>(nLen)), 255)),
            2);
        return;
    }
    Toast::show("领取银子失败!", 2, this);
}

// ---- quick pay and the pay centre ----

void BaseGame::onSkyPayNegativeClick() {
    CGameWinApp* app = GetGameWinApp();
    _tagGAMEPLAYER* me = app ? app->GetGamePlayerByUserID(app->GetUserID()) : nullptr;
    // A room minimum of 10000 and a balance of 4000 give 6000. Without a player record the need
    // counts as 0, which leads to the quick-pay board.
    const int needed = me ? GameData::sharedGameData()->getRoomMinDeposit() - me->nDeposit : 0;
    if (needed > kQuickPayLimit) {
        // More than the quick-pay board sells: the pay centre opens at the
        // package that covers the shortfall.
        startSkyPay(depositpackages::priceCovering(needed));
        return;
    }
    onStartupSkyPay();
}

void BaseGame::onStartupSkyPay() {
    if (SkyPayPlane* board = SkyPayPlane::create(this)) {
        board->setPosition(0, 0);
        addChild(board, 10);
    }
}

void BaseGame::openPayCentre(int nBouts, int nTag) {
    GameConfig* cfg = GameData::sharedGameData()->getGameConfig();
    CGameWinApp* app = GetGameWinApp();
    if (!cfg || !app) return;
    // The tabs form a bit mask, 1 for deposits and 2 for membership, so both together give 3 and
    // neither gives 0.
    const int tabs = (cfg->isDepositSupport() ? 1 : 0) + (cfg->isMemberSupport() ? 2 : 0);
    eng::Layer* pay =
        OqaMobilePay::sharedOqaMobilePay()->payLayer(app->GetUserID(), nBouts, cfg->getAppClientId(), this, tabs, -1);
    // When no layer was made, the scene keeps its old layer and its keypad setting.
    if (!pay) return;
    removeChildByTag(nTag);
    pay->setPosition(0, 0);
    addChild(pay, 101, nTag);
    pay->setTouchPriority(-129);
    // While the pay layer is open the back key must not reach the scene beneath it; onLayerRemoved
    // turns the keypad on again.
    setKeypadEnabled(false);
}

void BaseGame::startSkyPay(int nAmount) {
    if (auto* trade = dynamic_cast<UnexpectionLayer*>(getChildByTag(kTagTradeWaiting))) {
        // Shown before the payment starts, so that an error reported from inside startQuickPay
        // finds the overlay up and can hide it. Shown afterwards, it would stay on the screen.
        trade->setVisible(true);
        trade->startUnexpectionAni(0, kTradeTimeout);
    }
    // The pay centre opens over the table at that price; a payment that
    // cannot start is reported as an error rather than left waiting.
    if (OqaMobilePay::sharedOqaMobilePay()->startQuickPay(nAmount, this)) createTradeSuccess();
}

// Only hides the waiting overlay. createTradeFailed and onRequestFinish use it as well, so nothing
// that depends on a completed payment may be added here.
void BaseGame::createTradeSuccess() {
    if (auto* trade = dynamic_cast<UnexpectionLayer*>(getChildByTag(kTagTradeWaiting))) {
        trade->stopUnexpectionAni();
        trade->setVisible(false);
    }
}

void BaseGame::createTradeFailed(std::string text) {
    createTradeSuccess();
    showDialog(text.c_str(), OnPositiveClickListener::create(), nullptr);
}

void BaseGame::skyPayMoveSaveDeposit(std::string text) { Toast::show(text.c_str(), 2, this); }

void BaseGame::onError(int nCode, const char* text) {
    // Only a missing pay channel is reported; other codes end here without a message. A null text
    // becomes an empty one, since a std::string cannot be built from null.
    if (nCode == OqaMobilePay::kNoPayChannel) createTradeFailed(text ? text : "");
}

void BaseGame::onLayerRemoved() { setKeypadEnabled(true); }

void BaseGame::onRequestStart(int nCode) {
    // These two codes run without the overlay. onRequestFinish skips the same pair, and the two
    // lists must stay alike, or a request without an overlay could hide the one that another
    // request is showing.
    if (nCode == 4 || nCode == 5) return;
    if (auto* trade = dynamic_cast<UnexpectionLayer*>(getChildByTag(kTagTradeWaiting))) {
        trade->setVisible(true);
        trade->startUnexpectionAni(0, kTradeTimeout);
    }
}

void BaseGame::onRequestFinish(int nCode) {
    if (nCode == 4 || nCode == 5) return;
    createTradeSuccess();
}

// ---- timers ----

void BaseGame::sendPluse(float) {
    if (connect) connect->GC_SendGamePulse();
}

// Runs once after resume, unless socketError or backToLoginScene cancels it first.
void BaseGame::getTableInfo(float) {
    if (connect) connect->GC_GetTableInfo();
}

// ---- dialogs and toasts ----

void BaseGame::showDialog(const char* text, OnPositiveClickListener* positive, OnNegativeClickListener* negative) {
    removeChildByTag(kTagDialog);
    if (InfoDialog* dialog = InfoDialog::create(text, positive, negative)) addChild(dialog, kDialogZOrder, kTagDialog);
}

// The input is GBK and must end in a zero byte; the suffix describes what is shown, not what is
// passed in.
void BaseGame::ShowDialogInfo_UTF8(const char* gbText) {
    if (!gbText) return;
    std::string text = Charset::convertToString(Charset::kGbkToUtf8, gbText, static_cast<long>(strlen(gbText)));
    showDialog(text.c_str(), OnPositiveClickListener::create(), nullptr);
}

// nLen counts bytes of GBK text, which needs no terminator. It should end on a whole character,
// which the callers here get from gbkPrefixLength.
void BaseGame::ShowToast_UTF8(const char* gbText, int nLen, int nSeconds) {
    if (!gbText || nLen < 0) return;
    std::string text = Charset::convertToString(Charset::kGbkToUtf8, gbText, nLen);
    Toast::show(text.c_str(), nSeconds, this);
}

// ---- listener targets ----

void BaseGame::onGameStartedErrorPositiveClick() { HallInterface::startRoomScene(); }

void BaseGame::onSocketGracefullyErrorPositiveClick() { HallInterface::startLoginScene(); }

void BaseGame::onKickedOffPositiveClick() { HallInterface::startLoginScene(); }

// An idle player keeps the login and returns to the room scene, while onKickedOffPositiveClick
// goes back to the login scene. The connection to the table is closed first.
void BaseGame::onKickedOffIdlePlayerPositiveClick() {
    disconnect();
    HallInterface::startRoomScene();
}

void BaseGame::updatePlaneSalary(int salary) {
    if (auto* box = dynamic_cast<MoneyBoxPlane*>(getChildByTag(kTagSafeBox))) box->updatePlaneSalary(salary);
}

// The listeners below follow one pattern: createInited passes the arguments on, and the click does
// nothing when the scene is null.
GameStartedErrorListener* GameStartedErrorListener::create(BaseGame* scene) {
    return createInited<GameStartedErrorListener>(scene);
}
void GameStartedErrorListener::onPositiveClick() {
    if (m_pScene) m_pScene->onGameStartedErrorPositiveClick();
}

SocketGracefullyErrorListener* SocketGracefullyErrorListener::create(BaseGame* scene) {
    return createInited<SocketGracefullyErrorListener>(scene);
}
void SocketGracefullyErrorListener::onPositiveClick() {
    if (m_pScene) m_pScene->onSocketGracefullyErrorPositiveClick();
}

// Carries the amount from the moment the dialog is built, so that the click can write it into the
// safe box panel's edit field.
GameDepositLimitDaily* GameDepositLimitDaily::create(BaseGame* scene, int amount) {
    return createInited<GameDepositLimitDaily>(scene, amount);
}
void GameDepositLimitDaily::onPositiveClick() {
    if (m_pScene) m_pScene->onDepositLimitPositiveClick(m_nAmount);
}

GameKickedOff* GameKickedOff::create(BaseGame* scene) { return createInited<GameKickedOff>(scene); }
void GameKickedOff::onPositiveClick() {
    if (m_pScene) m_pScene->onKickedOffPositiveClick();
}

GameAbortListener* GameAbortListener::create(BaseGame* scene) { return createInited<GameAbortListener>(scene); }
void GameAbortListener::onPositiveClick() {
    if (m_pScene) m_pScene->onGameAbortPositiveClick();
}

GameKickedOffIdlePlayer* GameKickedOffIdlePlayer::create(BaseGame* scene) {
    return createInited<GameKickedOffIdlePlayer>(scene);
}
void GameKickedOffIdlePlayer::onPositiveClick() {
    if (m_pScene) m_pScene->onKickedOffIdlePlayerPositiveClick();
}

// Keeps both amounts of the failed start, because the safe box panel is created only when the
// button is pressed.
GameMoveSafeBoxDeposit* GameMoveSafeBoxDeposit::create(BaseGame* scene, int missing, int excess) {
    return createInited<GameMoveSafeBoxDeposit>(scene, missing, excess);
}
void GameMoveSafeBoxDeposit::onPositiveClick() {
    if (m_pScene) m_pScene->startupMoneyBox(m_nMissing, m_nExcess);
}

GameNegativeSafeBoxDeposit* GameNegativeSafeBoxDeposit::create(BaseGame* scene) {
    return createInited<GameNegativeSafeBoxDeposit>(scene);
}
// Turning down the transfer of the excess means leaving the table, by the same request as the quit
// button.
void GameNegativeSafeBoxDeposit::onNegativeClick() {
    if (m_pScene) m_pScene->leaveGame();
}

GameStartupSkyPay* GameStartupSkyPay::create(BaseGame* scene) { return createInited<GameStartupSkyPay>(scene); }
// Here the negative button is not a refusal: it leads to buying the missing amount.
void GameStartupSkyPay::onNegativeClick() {
    if (m_pScene) m_pScene->onSkyPayNegativeClick();
}
