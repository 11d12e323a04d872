// The lobby's room and area cards, the number texts they show, and the
// button that sits in scrolling lists: it does not fire when the finger has
// dragged, and it lets the list under it see the drag.
#pragma once

#include <string>

#include "engine/Sprite.h"
#include "engine/ui/ControlButton.h"

class IArea;
class IRoom;
namespace eng {
class Label;
}

// Ids and option bits the cards and the lobby tell rooms and areas by.
struct RoomKinds {
    // The offline room and its area.
    static constexpr int kOffline = -2000;
    // A room whose limit is a deposit.
    static constexpr int kDepositOption = 0x4;
    // Areas with their own art and weighting of the shown count.
    static constexpr int kFourSeatArea = 2282;
    static constexpr int kThreeSeatArea = 2213;
};

// Texts of amounts: a whole number of hundred millions or ten thousands in
// those units, anything else as a plain number. FormatDeposit also shows
// every amount below 1 as a plain number.
std::string FormatPoint(int n);
std::string FormatDeposit(int n);

class ScrollableButton : public eng::ControlButton {
public:
    // A finger that travels further than this from where it went down has
    // dragged: releasing it does not fire the button.
    static constexpr float kDragDistance = 55.0f;

    ENG_CREATE_FUNC(ScrollableButton)
    // A button over the background (normal state), autoreleased.
    static ScrollableButton* create(eng::Scale9Sprite* background);
    using eng::ControlButton::create;

    bool isMoved() const { return m_bMoved; }

    // Registered without swallowing, so a scroll view below still scrolls.
    void registerWithTouchDispatcher() override;
    bool isTouchInside(eng::Touch* touch) const override;
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
    void onTouchCancelled(eng::Touch* touch, eng::Event* event) override;

private:
    bool m_bMoved = false;
};

// The base of the room cards.
class RoomPanel : public eng::Sprite {
public:
    ENG_CREATE_FUNC(RoomPanel)
    virtual void setRoom(IRoom*) {}
    virtual void ShowGifIcon(int) {}
    int getRoomId() const { return m_nRoomId; }

protected:
    int m_nRoomId = -1;
    eng::Sprite* m_pActivityFlag = nullptr;
};

// A room's card: a big button with the room's background, name, limit and a
// shown online count.
class NewRoomPanel : public RoomPanel {
public:
    static constexpr int kButtonPriority = -129;
    // Unbounded ends of a score range.
    static constexpr int kNoLowerBound = -2000000000;
    static constexpr int kNoUpperBound = 2000000000;

    // The card over the normal and pressed frames; the target's action runs
    // for the events (the lobby passes touch up inside). Null without the
    // card frame.
    static NewRoomPanel* create(const char* normal, const char* pressed, eng::Ref* target,
                                eng::SEL_ControlHandler action, int ignored, unsigned events);
    bool init(const char* normal, const char* pressed, eng::Ref* target, eng::SEL_ControlHandler action, int ignored,
              unsigned events);
    using RoomPanel::init;

    void setRoom(IRoom* room) override;
    void ShowGifIcon(int gifId) override;
    void setRoomRank(const char* name, const char* background);
    void setRoomState(const char*) {}
    void setDepositLimit(int minimum);
    void setScoreLimit(int minimum, int maximum);

    // The count a room's card shows for its background and online number.
    static int shownOnline(const char* background, int online);

    ScrollableButton* getButton() const { return m_pButton; }
    eng::Label* getNameLabel() const { return m_pNameLabel; }
    eng::Label* getLimitLabel() const { return m_pLimitLabel; }
    eng::Label* getOnlineLabel() const { return m_pOnlineLabel; }
    eng::Sprite* getActivityFlag() const { return m_pActivityFlag; }

private:
    ScrollableButton* m_pButton = nullptr;
    eng::Sprite* m_pFrame = nullptr;
    eng::Label* m_pNameLabel = nullptr;
    eng::Label* m_pLimitLabel = nullptr;
    eng::Label* m_pOnlineLabel = nullptr;
};

// An area's card: the area's picture with its shown online count.
class RoomAreaPanel : public eng::Sprite {
public:
    static constexpr int kButtonPriority = -127;
    static constexpr int kOfflineNumber = -2000;

    static RoomAreaPanel* create(const char* normal, const char* pressed, const char* name, const char* overlay,
                                 eng::Ref* target, eng::SEL_ControlHandler action, int ignored, unsigned events);
    virtual bool init(const char* normal, const char* pressed, const char* name, const char* overlay, eng::Ref* target,
                      eng::SEL_ControlHandler action, int ignored, unsigned events);
    using eng::Sprite::init;
    virtual void setRoom(IRoom*) {}

    void setArea(IArea* area);
    void setRoomRank(const char* name, const char* background);
    void setAreaState(const char* state, int number);

    // The count an area's card shows: the first two rooms of the two known
    // areas weighted, every later room as it stands.
    static int shownOnline(IArea* area);

    int getAreaId() const { return m_nAreaId; }
    ScrollableButton* getButton() const { return m_pButton; }
    eng::Label* getOnlineLabel() const { return m_pOnlineLabel; }
    eng::Label* getNameLabel() const { return m_pNameLabel; }

private:
    ScrollableButton* m_pButton = nullptr;
    eng::Sprite* m_pOverlay = nullptr;
    eng::Label* m_pNameLabel = nullptr;
    eng::Label* m_pOnlineLabel = nullptr;
    eng::Label* m_pStateLabel = nullptr;
    int m_nAreaId = 0;
};
