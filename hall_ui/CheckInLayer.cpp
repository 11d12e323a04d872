/*
 * Builds the check-in dialog over the lobby from the CheckIn state held by HallCore, which has to
 * be filled before the dialog is created. Tapping today's reward sends a signed GET request; the
 * reply is parsed into that same shared state, saved to the record on success, and then handed to
 * the lobby. showSorry turns an open dialog into a plain message with an OK button. Touches pass
 * from the layer through m_touch to the single menu that holds the buttons. The cells and the
 * short success animation at the end are separate nodes that take their amounts and types as
 * arguments.
 */
#include "hall_ui/CheckInLayer.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "core/AudioEngine.h"
#include "core/GameConfig.h"
#include "core/GameData.h"
#include "core/JniUtils.h"
#include "core/NumberLabel.h"
#include "core/StringUtils.h"
#include "core/TextFormat.h"
#include "core/Toast.h"
#include "core/TwoPhase.h"
#include "core/VisibleArea.h"
#include "engine/Action.h"
#include "engine/ActionEase.h"
#include "engine/Animation.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/RefPtr.h"
#include "engine/SpriteFrame.h"
#include "engine/http/HttpClient.h"
#include "engine/http/UrlEscape.h"
#include "hall/HallCore.h"
#include "hall/ICore.h"
#include "hall_ui/RoomScene.h"
#include "network/DeploymentKeys.h"
#include "network/Qem.h"

namespace {

constexpr const char* kSheet = "checkin.plist";
constexpr const char* kAnimationSheet = "checkin_ani.plist";
constexpr const char* kAnimation = "checkin_ani";

void press() { AudioEngine::shareAudioEngine()->playPressEffect(); }

eng::Label* label(const std::string& text, float size, const eng::Color3B& color) {
    eng::Label* l = eng::Label::create(text, "Arial", size);
    l->setColor(color);
    return l;
}

eng::MenuItemImage* item(const char* normal, const char* pressed, eng::Ref* target, eng::SEL_MenuHandler action) {
    return eng::MenuItemImage::createWithFrames(normal, pressed, "", target, action);
}

}  // namespace

// ---- addresses

std::string CheckInLayer::getBaseUrl() {
    std::string base = zq::keys::getSetting(zq::keys::kActivityServer);
    // The paths are appended directly to the base, so it must end with a slash. The empty test
    // comes first because back() on an empty string is undefined.
    if (base.empty() || base.back() != '/') base += '/';
    return base;
}

// Returns "" for an unknown kind. The time is a parameter so that the signature and the query
// carry the same moment; reading the clock twice could make them differ.
std::string CheckInLayer::genCheckInUrl(int kind, long t) {
    if (kind != kPeriodUrl && kind != kReceiveUrl) return "";
    ICore* core = ICore::sharedCore();
    const int uid = core->getUserId();
    const std::string name = eng::urlEscape(core->getLastUtf8Name());
    // Zero-filled, so the text is an empty string if no id is written into it.
    char imei[kJniIdBufferSize] = {};
    JniUtils_getImei(imei);
    const std::string device = eng::urlEscape(imei);
    const std::string ip = eng::urlEscape(zq::keys::getSetting(zq::keys::kCheckInAddress));
    const int act = GameData::sharedGameData()->getGameConfig()->getCheckInActId();
    // The key the activity server checks: activity, user and time only.
    char signed_[96];
    // The literal "000" turns seconds into milliseconds as text, which can't overflow a 32-bit
    // long. With act 5, user 42 and t 1700000000 the signed text is "5|42|1700000000000". The time
    // in the addresses below is built the same way and has to stay identical to this one.
    std::snprintf(signed_, sizeof signed_, "%d|%d|%ld000", act, uid, t);
    const std::string key = QemMD5Hex(signed_);
    char url[2048];
    // The two requests differ in the spelling and order of their parameters, such as UserId and
    // Key against userid and key, so a change to one format string can't simply be copied to the
    // other.
    if (kind == kPeriodUrl)
        std::snprintf(url, sizeof url,
                      "%scheckin/GetCheckInByPeriod?actid=%d&deviceid=%s&ip=%s&Key=%s&IsTrunk=%s&time=%ld000&UserId=%d"
                      "&UserName=%s",
                      getBaseUrl().c_str(), act, device.c_str(), ip.c_str(), key.c_str(), "false", t, uid,
                      name.c_str());
    else
        std::snprintf(url, sizeof url,
                      "%scheckin/addcheckin?actid=%d&userid=%d&username=%s&deviceid=%s&ip=%s&time=%ld000&key=%s"
                      "&IsTrunk=%s",
                      getBaseUrl().c_str(), act, uid, name.c_str(), device.c_str(), ip.c_str(), t, key.c_str(),
                      "false");
    return url;
}

std::string CheckInLayer::genCheckInUrl(int kind) { return genCheckInUrl(kind, static_cast<long>(std::time(nullptr))); }

// ---- the dialog

CheckInLayer* CheckInLayer::create(RoomScene* lobby) { return createInited<CheckInLayer>(lobby); }

// Returns false only when the layer or its background picture can't be made; the title, the cells
// and the buttons are left out singly if their pictures are missing. With no rewards the dialog
// still opens, with its texts and the close button.
bool CheckInLayer::init(RoomScene* lobby) {
    if (!initWithColor(eng::Color4B(0, 0, 0, 127))) return false;
    m_pLobby = lobby;
    eng::SpriteFrameCache* frames = eng::SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile(kSheet);
    frames->addSpriteFramesWithFile("h_info_dialog.plist");
    eng::Sprite* background = eng::Sprite::createWithSpriteFrameName("h_titledialog_bg.png");
    if (!background) return false;
    const eng::Point c = visible_area::center();
    background->setPosition(c);
    addChild(background, 0);
    const eng::Point bg = background->getPosition();
    const eng::Size bgSize = background->getContentSize();
    if (eng::Sprite* title = eng::Sprite::createWithSpriteFrameName("checkin_bg_title.png")) {
        title->setPosition(c.x, c.y + bgSize.height * 5 / 11);
        addChild(title, 1, kTagBatch);
    }

    m_pMenu = eng::Menu::create();
    // At the origin the menu's coordinates match the layer's, so a button can take over a cell's
    // position unchanged.
    m_pMenu->setPosition(0, 0);
    const CheckIn& record = HallCore::sharedHallCore()->getCheckIn();
    const std::vector<CheckIn::Reward>& rewards = record.m_rewards;
    if (!rewards.empty()) {
        const int n = static_cast<int>(rewards.size());
        int firstDay = rewards.front().continueJoinNum;
        int start = 0;
        int shown = n;
        // Shows the week that holds today's reward. With 30 rewards and today at index 9, start is
        // 9 / 7 * 7 = 7, the first day number moves up by 7, and the 23 that remain are cut to 7
        // below. With no reward for today the index is -1 and start is 0. Only the first reward's
        // day number is read; the others are counted on from it, so the period is taken to be
        // consecutive.
        if (n >= 7) {
            start = std::max(0, record.m_nTodayIndex / 7 * 7);
            firstDay += start;
            shown = n - start;
        }
        shown = std::min(shown, 7);
        // Four cells to a row. Seven cells give rows of 4 and 3; with exactly four, the loop
        // reaches a second row but its column count is 0.
        for (int r = 0; r <= shown / 4; ++r) {
            for (int col = 0; col < std::min(shown - 4 * r, 4); ++col) {
                const int slot = 4 * r + col;
                const CheckIn::Reward& reward = rewards[static_cast<std::size_t>(start + slot)];
                // The kind picks the cell's look: 1 for a reward already received, whether or not
                // it is today's, 2 for today's reward still to be received, and 0 for the rest.
                // Kind 3 is kept for the "more" cell.
                const int kind = reward.isCheck ? (reward.isRewarded ? 1 : 2) : (reward.isRewarded ? 1 : 0);
                CCheckInCell* cell = CCheckInCell::create(firstDay + slot, reward.silverNum, reward.type, kind);
                if (!cell) continue;
                // The anchor lies one cell height below the picture, so the cell is drawn with its
                // bottom edge a full height above the position set here.
                cell->setAnchorPoint(eng::Point(0.5f, -1));
                const float cellHeight = cell->getContentSize().height;
                // Columns sit 200 apart around the background's centre, at -300, -100, 100 and
                // 300. Each row is one cell height plus 20 lower than the one before.
                cell->setPosition(bg.x + static_cast<float>(col - 2) * 200 + 100,
                                  bg.y - 160 - static_cast<float>(r) * (cellHeight + 20));
                addChild(cell, 0, kTagFirstCell + slot);
                if (kind == 2) {
                    // The button shares the cell's anchor and position so that it lies over the
                    // cell. It belongs to the menu, because touches are forwarded there and not to
                    // the cells.
                    if (eng::MenuItemImage* receive = item("checkin_receiver.png", "checkin_receiver.png", this,
                                                           menu_selector(CheckInLayer::menuReceiveCallback))) {
                        receive->setAnchorPoint(eng::Point(0.5f, -1));
                        receive->setPosition(cell->getPosition());
                        m_pMenu->addChild(receive, 0, kTagReceiveItem);
                        CreateCheckInAni(eng::Point(receive->getPositionX(), receive->getPositionY() + 55));
                    }
                }
            }
        }
        // Takes the eighth place, the last column of the second row, which stays free because at
        // most seven days are shown. The day, amount and type passed here don't appear, since kind
        // 3 hides the day and has a text of its own.
        if (CCheckInCell* more = CCheckInCell::create(7, 0, 0, 3)) {
            more->setAnchorPoint(eng::Point(0.5f, -1));
            more->setPosition(bg.x + 300, bg.y - 160 - (more->getContentSize().height + 20));
            addChild(more, 0, kTagMoreCell);
            if (eng::MenuItemImage* moreItem = item("checkin_receiver.png", "checkin_receiver.png", this,
                                                    menu_selector(CheckInLayer::menuCheckMoreCallback))) {
                moreItem->setAnchorPoint(eng::Point(0.5f, -1));
                moreItem->setPosition(more->getPosition());
                m_pMenu->addChild(moreItem, 0, kTagMoreItem);
            }
        }
    }

    const eng::Color3B brown(130, 65, 20);
    eng::Label* context = label(StringUtils::getStringById("HLS_CHECKIN_SYSTEM_CONTEXT"), 20, brown);
    context->setAnchorPoint(eng::Point(0.5f, 1));
    context->setPosition(bg.x, bg.y - bgSize.height / 2 + 100);
    addChild(context, 1, kTagContext);
    eng::Label* warning = label(StringUtils::getStringById("HLS_CHECKIN_SYSTEM_WANNING"), 20, brown);
    warning->setAnchorPoint(eng::Point(0.5f, 1));
    warning->setPosition(bg.x, bg.y - bgSize.height / 2 + 70);
    addChild(warning, 1, kTagWarning);

    if (eng::MenuItemImage* close = item("h_dialog_close_normal.png", "h_dialog_close_press.png", this,
                                         menu_selector(CheckInLayer::menuCloseCallback))) {
        close->setAnchorPoint(eng::Point(1, 1));
        close->setPosition(c.x + 470, c.y + 305);
        m_pMenu->addChild(close);
    }
    // The menu is above the cells, which are at order 0, so its buttons are drawn over them.
    addChild(m_pMenu, 1, kTagMenu);
    return true;
}

// Puts the looping animation over the receive button. If the animation can't be loaded, the first
// frame stays as a still picture; without that frame nothing is added.
void CheckInLayer::CreateCheckInAni(const eng::Point& at) {
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet);
    eng::Sprite* sprite = eng::Sprite::createWithSpriteFrameName("checkin_ani00.png");
    if (!sprite) return;
    sprite->setAnchorPoint(eng::Point(0.5f, -0.5f));
    sprite->setPosition(at);
    addChild(sprite, 10, kTagAnimation);
    eng::AnimationCache* animations = eng::AnimationCache::getInstance();
    // Loaded only when the cache lacks it; onExit removes it again, so a dialog opened later loads
    // it afresh.
    if (!animations->animationByName(kAnimation)) animations->addAnimationsWithFile(kAnimationSheet);
    if (eng::Animation* animation = animations->animationByName(kAnimation))
        sprite->runAction(eng::RepeatForever::create(eng::Animate::create(animation)));
}

// Does nothing when no animation is running, so showSorry can call it whether or not there was a
// reward to receive.
void CheckInLayer::HideCheckInAni() {
    if (eng::Node* sprite = getChildByTag(kTagAnimation)) {
        sprite->stopAllActions();
        sprite->removeFromParent();
    }
}

void CheckInLayer::menuCloseCallback(eng::Ref*) {
    press();
    removeFromParent();
}

void CheckInLayer::menuOkCallback(eng::Ref*) {
    press();
    removeFromParent();
}

void CheckInLayer::menuCheckMoreCallback(eng::Ref*) {
    press();
    Toast::show(StringUtils::getStringById("HLS_CHECKIN_SYSTEM_MORE"), 2, this);
}

void CheckInLayer::menuReceiveCallback(eng::Ref*) {
    press();
    HideCheckInAni();
    addCheckIn();
}

void CheckInLayer::addCheckIn() {
    eng::HttpRequest* request = eng::HttpRequest::create();
    request->setUrl(genCheckInUrl(kReceiveUrl));
    request->setRequestType(eng::HttpRequest::Type::GET);
    request->setTag(kRequestTag);
    // The request keeps the dialog and the lobby alive until the reply: the
    // lobby's waiting overlay is hidden even when the dialog went meanwhile.
    eng::RefPtr<CheckInLayer> self(this);
    eng::RefPtr<RoomScene> lobby(m_pLobby);
    request->setResponseCallback([self, lobby](eng::HttpClient* client, eng::HttpResponse* response) {
        // The overlay goes first, because onAddCheckInCompleted returns early on a closed dialog,
        // a failed request or an unreadable reply.
        if (lobby) lobby->hideWaitingProcess();
        self->onAddCheckInCompleted(client, response);
    });
    eng::HttpClient::getInstance()->send(request);
    if (m_pLobby) m_pLobby->showWaitingProcess(1.0f, 15.0f, 0);
}

void CheckInLayer::onAddCheckInCompleted(eng::HttpClient*, eng::HttpResponse* response) {
    // Closed meanwhile: the reply is dropped.
    if (!isRunning() || !m_pLobby) return;
    // A failed or empty reply leaves the shared state, the record file and the stored day as they
    // were, and the lobby isn't told.
    if (!response || !response->isSucceed() || response->getResponseData()->empty()) return;
    const std::vector<char>& data = *response->getResponseData();
    CheckIn& record = HallCore::sharedHallCore()->getCheckIn();
    if (!record.parseAddCheckInData(std::string(data.begin(), data.end()))) return;
    // Only status 1 counts as received. OnAddCheckInSucceeded marks the reward in the record file;
    // SetLastCheckInDay then stamps today and clears the new-day mark, which also covers the case
    // where there was no record file to mark.
    if (record.m_nAddStatus == 1) {
        record.OnAddCheckInSucceeded();
        record.SetLastCheckInDay();
    }
    // The lobby may remove this dialog during the call, so a reference is held until it returns.
    // The call is made for any reply that parsed, not just a successful one, so the lobby has to
    // look at m_nAddStatus.
    const eng::KeepAlive self(this);
    m_pLobby->onCheckInReceived();
}

// Takes out the cells, their buttons, the animation and the two texts, and puts the message in
// their place. The background, the title and the close button stay.
void CheckInLayer::showSorry(const std::string& message) {
    // Day cells are tagged kTagFirstCell plus their slot, 0 to 6, so kTagMoreCell must stay above
    // the last of these, and no other child may have a tag in this range.
    for (int tag = kTagFirstCell; tag <= kTagMoreCell; ++tag) removeChildByTag(tag);
    if (m_pMenu) {
        m_pMenu->removeChildByTag(kTagReceiveItem);
        m_pMenu->removeChildByTag(kTagMoreItem);
    }
    removeChildByTag(kTagContext);
    removeChildByTag(kTagWarning);
    HideCheckInAni();
    const eng::Point c = visible_area::center();
    if (eng::Sprite* sorry = eng::Sprite::createWithSpriteFrameName("checkin_sorry.png")) {
        sorry->setAnchorPoint(eng::Point(0, 1));
        sorry->setPosition(c.x - 81, c.y + 116);
        addChild(sorry, 1, kTagSorryPicture);
    }
    eng::Label* text = label(message, 32, eng::Color3B(247, 255, 191));
    text->setAnchorPoint(eng::Point(0.5f, 1));
    text->setPosition(c.x, c.y - 69);
    addChild(text, 1, kTagSorryText);
    if (eng::MenuItemImage* ok =
            item("checkin_ok_normal.png", "checkin_ok_press.png", this, menu_selector(CheckInLayer::menuOkCallback))) {
        ok->setPosition(c.x, c.y - 220);
        // Added to the existing menu, the one that onTouchBegan forwards to; a menu of its own
        // would get no touches from this layer.
        if (m_pMenu) m_pMenu->addChild(ok);
    }
}

// Claims a touch even when it misses the buttons, so that the later moved, ended and cancelled
// calls arrive here and m_touch sees the whole gesture.
bool CheckInLayer::onTouchBegan(eng::Touch* touch, eng::Event* event) {
    m_touch.began({m_pMenu}, touch, event);
    return true;
}

void CheckInLayer::onTouchMoved(eng::Touch* touch, eng::Event* event) { m_touch.moved(touch, event); }

void CheckInLayer::onTouchEnded(eng::Touch* touch, eng::Event* event) {
    // Ending a touch can run a button's callback, and closing removes this layer from its parent.
    // The reference keeps the layer, and m_touch within it, alive until ended() is done.
    const eng::KeepAlive self(this);
    m_touch.ended(touch, event);
}

void CheckInLayer::onTouchCancelled(eng::Touch* touch, eng::Event* event) { m_touch.cancelled(touch, event); }

void CheckInLayer::onExit() {
    DialogBase::onExit();
    // Forgets a touch that was still in progress, so that it can't carry over if the layer is
    // entered again.
    m_touch.reset();
    eng::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kAnimationSheet);
    eng::AnimationCache::getInstance()->removeAnimationByName(kAnimation);
}

// ---- cells

CCheckInCell* CCheckInCell::create(int day, int amount, int rewardType, int kind) {
    return createInited<CCheckInCell>(day, amount, rewardType, kind);
}

// The kind is an index into kFrames and is checked before it is used: 0 disabled, 1 covered, 2 to
// be received, 3 more. An unknown kind or a missing frame fails the cell, and the dialog then
// leaves that place empty.
bool CCheckInCell::init(int day, int amount, int rewardType, int kind) {
    static const char* const kFrames[] = {"checkin_icon_disable.png", "checkin_cover.png", "checkin_icon_enable.png",
                                          "checkin_icon_more.png"};
    if (kind < 0 || kind > 3) return false;
    if (!initWithSpriteFrameName(kFrames[kind])) return false;
    m_nKind = kind;
    const eng::Size size = getContentSize();
    eng::Label* dayLabel = label(formatTextId("HLS_CHECKIN_DAY", {day}), 24, eng::Color3B(75, 30, 30));
    dayLabel->setAnchorPoint(eng::Point(0.5f, 1));
    dayLabel->setPosition(size.width / 2, 170);
    // The label is hidden, not left out, so a child tagged kTagDay exists in cells of any kind.
    dayLabel->setVisible(kind != 3);
    addChild(dayLabel, 1, kTagDay);
    std::string amountText;
    if (kind == 3) amountText = StringUtils::getStringById("HLS_CHECKIN_DEPOSITEMORE");
    else if (rewardType == 1) amountText = formatTextId("HLS_CHECKIN_DEPOSITE", {amount});
    else if (rewardType == 6) amountText = formatTextId("HLS_CHECKIN_SCORE", {amount});
    // Types 1 and 6 have an amount text, as deposit and score; a reward of another type gets no
    // amount label at all. The condition must follow the cases above, or an empty label would be
    // added.
    if (kind == 3 || rewardType == 1 || rewardType == 6) {
        eng::Label* amountLabel = label(amountText, 24, eng::Color3B(255, 195, 90));
        amountLabel->setAnchorPoint(eng::Point(0.5f, 0));
        amountLabel->setPosition(size.width / 2, 12);
        addChild(amountLabel, 1, kTagAmount);
    }
    if (kind == 2) {
        if (eng::Sprite* mark = eng::Sprite::createWithSpriteFrameName("checkin_icon_tocheck.png")) {
            mark->setAnchorPoint(eng::Point(1, 0));
            mark->setPosition(size.width - 5, 5);
            addChild(mark, 1, kTagMark);
        }
    }
    return true;
}

// ---- success animation

SuccessLabel* SuccessLabel::create(int amount, int rewardType) {
    return createInited<SuccessLabel>(amount, rewardType);
}

// Lays the plus picture, the number and the unit side by side from the left, with x as the right
// edge so far. With widths of 40, 90 and 60 they start at 0, 40 and 130, and the whole is 190
// wide. Only a missing plus picture makes it fail; a missing number or unit is skipped and takes
// no room.
bool SuccessLabel::init(int amount, int rewardType) {
    if (!Sprite::init()) return false;
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet);
    eng::Sprite* add = eng::Sprite::createWithSpriteFrameName("success_add.png");
    if (!add) return false;
    add->setAnchorPoint(eng::Point(0, 0));
    add->setPosition(0, 0);
    addChild(add);
    // A negative amount is shown as 0, so the text consists of digits alone.
    const std::string digits = std::to_string(std::max(0, amount));
    NumberLabel* number =
        NumberLabel::createWithString(digits.c_str(), "success_number.plist", "success_number.png", "success_");
    float x = add->getContentSize().width;
    float height = add->getContentSize().height;
    if (number) {
        number->setAnchorPoint(eng::Point(0, 0));
        number->setPosition(x, 0);
        addChild(number);
        x += number->getContentSize().width;
        height = number->getContentSize().height;
    }
    // Any type other than 6 gets the deposit unit, while the dialog's cells show an amount only
    // for types 1 and 6.
    const char* unitFrame = rewardType == 6 ? "success_score.png" : "success_deposit.png";
    if (eng::Sprite* unit = eng::Sprite::createWithSpriteFrameName(unitFrame)) {
        unit->setAnchorPoint(eng::Point(0, 0));
        unit->setPosition(x, 0);
        addChild(unit);
        x += unit->getContentSize().width;
    }
    // The sprite has no picture of its own, so its size must be set by hand. CheckinSuccessLayer
    // centres it by its middle anchor, which depends on this size.
    setContentSize(eng::Size(x, height));
    return true;
}

CheckinSuccessLayer* CheckinSuccessLayer::create(int amount, int rewardType) {
    return createInited<CheckinSuccessLayer>(amount, rewardType);
}

bool CheckinSuccessLayer::init(int amount, int rewardType) {
    if (!Layer::init()) return false;
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("h_info_dialog.plist");
    SuccessLabel* success = SuccessLabel::create(amount, rewardType);
    if (!success) return false;
    success->setAnchorPoint(eng::Point(0.5f, 0.5f));
    success->setPosition(visible_area::center());
    // ScaleTo starts from the current scale, so without this the label would begin at full size
    // and not grow.
    success->setScale(0);
    addChild(success);
    success->runAction(eng::EaseBackOut::create(eng::ScaleTo::create(kGrowSeconds, 1)));
    // The layer waits as long as the label grows and then removes itself, so whoever adds it need
    // not take it away. A longer stay on screen needs a longer delay here, not a change to the
    // growth.
    runAction(eng::Sequence::createWithTwoActions(eng::DelayTime::create(kGrowSeconds), eng::RemoveSelf::create()));
    return true;
}

// The sound starts on entering and not in init, so a layer that is created but never added stays
// silent. The id is kept so that onExit can stop this very sound, also when the layer is taken
// away early.
void CheckinSuccessLayer::onEnter() {
    Layer::onEnter();
    m_nEffect = AudioEngine::shareAudioEngine()->playHallEffect("chouma", true);
}

void CheckinSuccessLayer::onExit() {
    AudioEngine::shareAudioEngine()->stopEffect(m_nEffect);
    Layer::onExit();
}
