/*
 * Builds the lobby's cards from room and area objects and turns their numbers into text. A card's
 * init creates the button and labels; setRoom or setArea then fills them, picking a background by
 * id or by the converted name, and for rooms that background also decides how the online number is
 * weighted. ScrollableButton carries one flag through a touch, raised by a drag and read by
 * isTouchInside, so that a scroll does not count as a press.
 */
#include "hall_ui/RoomPanels.h"

#include <climits>
#include <cstring>

#include "core/Charset.h"
#include "core/GameData.h"
#include "core/StringUtils.h"
#include "core/TextFormat.h"
#include "core/TwoPhase.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Touch.h"
#include "engine/TouchDispatcher.h"
#include "engine/ui/Scale9Sprite.h"
#include "hall/HallObjects.h"

namespace {

constexpr int kHundredMillion = 100000000;
constexpr int kTenThousand = 10000;
constexpr int kOfflineId = RoomKinds::kOffline;
constexpr int kFourSeatArea = RoomKinds::kFourSeatArea;
constexpr int kThreeSeatArea = RoomKinds::kThreeSeatArea;
// The room name is centred at x 100 of the card: this width keeps it inside
// the card's inner frame and clear of the limit text centred at x 250.
constexpr float kNameWidth = 140;

// The result of a weighted count, held within an int: a server's online
// number may be anything.
int clampCount(long long n) {
    if (n > INT_MAX) return INT_MAX;
    // 300000000 online times 11 plus 666 is 3300000666, which comes back as 2147483647 instead of
    // wrapping to a negative number.
    if (n < INT_MIN) return INT_MIN;
    return static_cast<int>(n);
}

std::string amountText(int n, bool plainBelowOne) {
    // Zero is tested first because it divides evenly by both units and would come out with one.
    // Then the larger unit is tried: 300000000 gives 3 hundred millions, 120000000 gives 12000 ten
    // thousands, 50000 gives 5 and 12345 stays as digits. With plainBelowOne, -20000 stays as
    // digits too; without it, it becomes -2 ten thousands.
    if (n == 0) return std::to_string(n);
    if (n % kHundredMillion == 0) return formatTextId("HLS_ROOM_UNIT_HUNDRED_MILLION", {n / kHundredMillion});
    if (n % kTenThousand != 0 || (plainBelowOne && n < 1)) return std::to_string(n);
    return formatTextId("HLS_ROOM_UNIT_TEN_THOUSAND", {n / kTenThousand});
}

eng::Label* cardLabel(const std::string& text, float size, const eng::Point& at, const eng::Color3B& color) {
    eng::Label* label = eng::Label::create(text, "Arial", size);
    label->setAnchorPoint(eng::Point(0.5f, 0));
    label->setPosition(at);
    label->setColor(color);
    return label;
}

const GameConfig::RoomConfig& roomConfig() { return GameData::sharedGameData()->getGameConfig()->getRoomConfig(); }

std::string utf8(const std::string& gbk) { return Charset::convertToString(Charset::kGbkToUtf8, gbk); }

void setBothBackgrounds(eng::ControlButton* button, const char* frame) {
    if (!button || !frame) return;
    // Each state gets a sprite of its own, since a node can have only one parent. If no sprite can
    // be made, the present background stays.
    for (unsigned state : {eng::kControlStateNormal, eng::kControlStateHighlighted})
        if (eng::Scale9Sprite* bg = eng::Scale9Sprite::createWithSpriteFrameName(frame))
            button->setBackgroundSpriteForState(bg, state);
}

}  // namespace

std::string FormatPoint(int n) { return amountText(n, false); }
std::string FormatDeposit(int n) { return amountText(n, true); }

// ---- ScrollableButton

ScrollableButton* ScrollableButton::create(eng::Scale9Sprite* background) {
    return createInited<ScrollableButton>(&ScrollableButton::initWithBackgroundSprite, background);
}

void ScrollableButton::registerWithTouchDispatcher() {
    eng::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, getTouchPriority(), false);
}

// The base button asks this to tell a release inside from one outside, so answering false after a
// drag keeps the press from firing.
bool ScrollableButton::isTouchInside(eng::Touch* touch) const {
    return !m_bMoved && eng::ControlButton::isTouchInside(touch);
}

bool ScrollableButton::onTouchBegan(eng::Touch* touch, eng::Event* event) {
    // Must come before the base call, which tests isTouchInside: a flag left up would make the
    // button refuse the new touch.
    m_bMoved = false;
    return eng::ControlButton::onTouchBegan(touch, event);
}

void ScrollableButton::onTouchMoved(eng::Touch* touch, eng::Event* event) {
    // Distance is measured from the start of the touch and must exceed 55: 33 across and 44 up is
    // exactly 55 and still a press, while 36 and 48 make 60 and a drag. The flag stays up even if
    // the finger comes back.
    if (!m_bMoved && touch->getLocation().distance(touch->getStartLocation()) > kDragDistance) m_bMoved = true;
    eng::ControlButton::onTouchMoved(touch, event);
}

void ScrollableButton::onTouchEnded(eng::Touch* touch, eng::Event* event) {
    // The base runs first because it decides on the event while the flag still tells whether this
    // touch was a drag.
    eng::ControlButton::onTouchEnded(touch, event);
    m_bMoved = false;
}

void ScrollableButton::onTouchCancelled(eng::Touch* touch, eng::Event* event) {
    eng::ControlButton::onTouchCancelled(touch, event);
    m_bMoved = false;
}

// ---- NewRoomPanel

NewRoomPanel* NewRoomPanel::create(const char* normal, const char* pressed, eng::Ref* target,
                                   eng::SEL_ControlHandler action, int ignored, unsigned events) {
    return createInited<NewRoomPanel>(normal, pressed, target, action, ignored, events);
}

bool NewRoomPanel::init(const char* normal, const char* pressed, eng::Ref* target, eng::SEL_ControlHandler action, int,
                        unsigned events) {
    if (!eng::Sprite::init()) return false;
    // The frame sprite is hidden; it gives the card its size, and without it the card cannot be
    // made.
    m_pFrame = eng::Sprite::createWithSpriteFrameName("room_frame.png");
    if (!m_pFrame) return false;
    m_pFrame->setVisible(false);
    setContentSize(m_pFrame->getContentSize());
    const eng::Size size = getContentSize();

    eng::Scale9Sprite* up = eng::Scale9Sprite::createWithSpriteFrameName(normal ? normal : "");
    m_pButton = up ? ScrollableButton::create(up) : ScrollableButton::create();
    if (!m_pButton) return false;
    if (eng::Scale9Sprite* down = eng::Scale9Sprite::createWithSpriteFrameName(pressed ? pressed : ""))
        m_pButton->setBackgroundSpriteForState(down, eng::kControlStateHighlighted);
    // User data is an untyped pointer, so a reader must cast it back to RoomPanel*, the very type
    // stored here.
    m_pButton->setUserData(static_cast<RoomPanel*>(this));
    m_pButton->setTouchPriority(kButtonPriority);
    m_pButton->setAdjustBackgroundImage(false);
    m_pButton->addTargetWithActionForControlEvents(target, action, events);
    m_pButton->setAnchorPoint(eng::Point(0.5f, 0));
    m_pButton->setPosition(size.width / 2, 0);
    addChild(m_pButton, 0);

    m_pFrame->setAnchorPoint(eng::Point(0.5f, 0));
    m_pFrame->setPosition(size.width / 2, 0);
    addChild(m_pFrame, 1);

    m_pNameLabel = cardLabel("", 32, eng::Point(100, 40), eng::Color3B(255, 187, 0));
    addChild(m_pNameLabel, 3);
    m_pOnlineLabel = cardLabel("", 18, eng::Point(250, 40), eng::Color3B(95, 210, 15));
    addChild(m_pOnlineLabel, 3);
    m_pLimitLabel = cardLabel("", 18, eng::Point(250, 65), eng::Color3B(250, 220, 190));
    addChild(m_pLimitLabel, 3);

    m_pActivityFlag = eng::Sprite::createWithSpriteFrameName("room_activity_flag.png");
    if (m_pActivityFlag) {
        const eng::Size b = m_pButton->getContentSize();
        m_pActivityFlag->setVisible(false);
        m_pActivityFlag->setAnchorPoint(eng::Point(1, 1));
        m_pActivityFlag->setPosition(b.width - 25, b.height - 5);
        addChild(m_pActivityFlag, 5);
    }
    return true;
}

int NewRoomPanel::shownOnline(const char* background, int online) {
    if (!background) return 0;
    // An online number of 20 shows 20 * 11 + 666 = 886 for this background and 20 * 7 + 333 = 473
    // for the next; other backgrounds give 0. The sum is done in long long so that it cannot
    // overflow before the clamp.
    if (std::strcmp(background, "room_bk_dashijichang.png") == 0)
        return clampCount(static_cast<long long>(online) * 11 + 666);
    if (std::strcmp(background, "room_bk_gaojichang.png") == 0)
        return clampCount(static_cast<long long>(online) * 7 + 333);
    return 0;
}

void NewRoomPanel::setRoom(IRoom* room) {
    if (!room) return;
    m_nRoomId = room->getRoomId();
    const std::string name = utf8(room->getRoomName());
    // The rank image is looked up by the converted name, and the same background string then picks
    // the weighting.
    const std::string background = roomConfig().getRankBgImage(name.c_str());
    setRoomRank(name.c_str(), background.c_str());
    const int shown = shownOnline(background.c_str(), room->getUsersOnline());
    const bool offline = m_nRoomId == kOfflineId;
    // The offline room gets both open ends, which setScoreLimit words as no limit, and its online
    // count is hidden further down.
    if (offline) setScoreLimit(kNoLowerBound, kNoUpperBound);
    else setScoreLimit(room->getMinScore(), room->getMaxScore());
    // Has to follow the score limit: both write the same label, so for a deposit room the deposit
    // text replaces the score text.
    if (room->getOptions() & RoomKinds::kDepositOption) setDepositLimit(room->getMinDeposit());
    m_pOnlineLabel->setString(formatTextId("HLS_ROOM_ONLINE_SUM", {shown}));
    m_pOnlineLabel->setVisible(!offline);
    ShowGifIcon(room->getGifID());
}

void NewRoomPanel::ShowGifIcon(int gifId) {
    if (gifId == 3 && m_pActivityFlag) m_pActivityFlag->setVisible(true);
}

void NewRoomPanel::setRoomRank(const char* name, const char* background) {
    setBothBackgrounds(m_pButton, background);
    m_pNameLabel->setString(name ? name : "");
    // A long name shrinks to stay on the card's left part, clear of its edge
    // and of the limit text beside it.
    const float width = m_pNameLabel->getContentSize().width;
    // The content size leaves out the label's scale, so a second name is measured afresh and
    // shrinking does not add up. A text 200 wide gets 140 / 200 = 0.7.
    m_pNameLabel->setScale(width > kNameWidth ? kNameWidth / width : 1.0f);
}

void NewRoomPanel::setDepositLimit(int minimum) {
    m_pLimitLabel->setString(formatTextId("HLS_ROOM_DEPOSIT_LIMIT", {FormatDeposit(minimum)}));
}

void NewRoomPanel::setScoreLimit(int minimum, int maximum) {
    // An end counts as open only when it equals its constant exactly. A range of 5000 to 50000 is
    // written with 5000 as digits and 50000 as 5 ten thousands.
    const bool low = minimum != kNoLowerBound;
    const bool high = maximum != kNoUpperBound;
    std::string text;
    if (!low && !high) text = StringUtils::getStringById("HLS_LIMIT_NONE");
    else if (!low) text = formatTextId("HLS_ROOM_SCORE_HIGH_LIMIT", {FormatPoint(maximum)});
    else if (!high) text = formatTextId("HLS_ROOM_SCORE_LOW_LIMIT", {FormatPoint(minimum)});
    else text = formatTextId("HLS_ROOM_SCORE_RANGE_LIMIT", {FormatPoint(minimum), FormatPoint(maximum)});
    m_pLimitLabel->setString(text);
}

// ---- RoomAreaPanel

RoomAreaPanel* RoomAreaPanel::create(const char* normal, const char* pressed, const char* name, const char* overlay,
                                     eng::Ref* target, eng::SEL_ControlHandler action, int ignored, unsigned events) {
    return createInited<RoomAreaPanel>(normal, pressed, name, overlay, target, action, ignored, events);
}

// The pressed frame's name is ignored; setRoomRank later gives both states the same picture.
bool RoomAreaPanel::init(const char* normal, const char*, const char* name, const char* overlay, eng::Ref* target,
                         eng::SEL_ControlHandler action, int, unsigned events) {
    if (!eng::Sprite::init()) return false;
    setContentSize(eng::Size(150, 100));
    eng::Scale9Sprite* up = eng::Scale9Sprite::createWithSpriteFrameName(normal ? normal : "");
    m_pButton = up ? ScrollableButton::create(up) : ScrollableButton::create();
    if (!m_pButton) return false;
    // Stored as a RoomAreaPanel*, unlike the RoomPanel* of a room card; the two classes are
    // related only through Sprite, so handlers must not mix them.
    m_pButton->setUserData(this);
    m_pButton->setTouchPriority(kButtonPriority);
    m_pButton->setAdjustBackgroundImage(false);
    m_pButton->addTargetWithActionForControlEvents(target, action, events);
    m_pButton->setAnchorPoint(eng::Point(0.5f, 0.5f));
    m_pButton->setPosition(75, 50);
    addChild(m_pButton, 1);

    m_pOverlay = eng::Sprite::createWithSpriteFrameName(overlay ? overlay : "");
    if (m_pOverlay) {
        m_pOverlay->setAnchorPoint(eng::Point(0, 0));
        m_pOverlay->setPosition(-20, -15);
        // Overlay and labels hang on the button rather than the card, so their positions count
        // from the button's corner and they follow it when it moves or scales.
        m_pButton->addChild(m_pOverlay, 1);
    }
    m_pNameLabel = cardLabel(name ? name : "", 30, eng::Point(94, 42), eng::Color3B(255, 187, 0));
    m_pNameLabel->setVisible(false);
    m_pButton->addChild(m_pNameLabel, 1);
    m_pOnlineLabel = cardLabel("0", 18, eng::Point(175, 5), eng::Color3B(214, 199, 197));
    m_pButton->addChild(m_pOnlineLabel, 3);
    m_pStateLabel = cardLabel("000", 18, eng::Point(250, 65), eng::Color3B(250, 220, 190));
    m_pStateLabel->setVisible(false);
    m_pButton->addChild(m_pStateLabel, 3);
    return true;
}

int RoomAreaPanel::shownOnline(IArea* area) {
    if (!area) return 0;
    const int id = area->getAreaId();
    long long shown = 0;
    for (std::size_t i = 0; i < area->getRoomCount(); ++i) {
        IRoom* room = area->getRoomAt(i);
        // A null room adds nothing but still uses up its index, so the weights stay tied to the
        // first two slots.
        if (!room) continue;
        const long long online = room->getUsersOnline();
        // With 10, 20 and 5 online, the four-seat area shows 776 + 473 + 5 = 1254 and the
        // three-seat area 1089 + 413 + 5 = 1507. In other areas the first two rooms add nothing,
        // which leaves 5.
        if (i >= 2) shown += online;
        else if (id == kFourSeatArea) shown += i == 0 ? online * 11 + 666 : online * 7 + 333;
        else if (id == kThreeSeatArea) shown += i == 0 ? online * 9 + 999 : online * 4 + 333;
    }
    return clampCount(shown);
}

void RoomAreaPanel::setArea(IArea* area) {
    if (!area) return;
    m_nAreaId = area->getAreaId();
    const std::string name = utf8(area->getAreaName());
    std::string background;
    if (m_nAreaId == kOfflineId) background = "room_bk_danjichang.png";
    else if (m_nAreaId == kFourSeatArea) background = "room_bk_zelt.png";
    else if (m_nAreaId == kThreeSeatArea) background = "room_bk_drix.png";
    else background = roomConfig().getRankBgImage(name.c_str());
    setRoomRank(name.c_str(), background.c_str());
    // The offline area passes a marker instead of a count, which setAreaState turns into wording
    // of its own.
    const int number = m_nAreaId == kOfflineId ? kOfflineNumber : shownOnline(area);
    const char* state = roomConfig().getStateName(number);
    setAreaState(state ? state : "", number);
}

void RoomAreaPanel::setRoomRank(const char* name, const char* background) {
    setBothBackgrounds(m_pButton, background);
    m_pNameLabel->setString(name ? name : "");
    // A long name shrinks to stay on the card's left part, clear of its edge
    // and of the limit text beside it.
    const float width = m_pNameLabel->getContentSize().width;
    m_pNameLabel->setScale(width > kNameWidth ? kNameWidth / width : 1.0f);
}

void RoomAreaPanel::setAreaState(const char* state, int number) {
    // Returns before the state label is touched, so an offline area keeps whatever state text that
    // label already had.
    if (number == kOfflineNumber) {
        m_pOnlineLabel->setString(StringUtils::getStringById("HLS_ROOM_OFFLINE_HUMANS"));
        return;
    }
    m_pOnlineLabel->setString(formatTextId("HLS_ROOM_ONLINE_HUMANS", {number}));
    m_pStateLabel->setString(state ? state : "");
}
