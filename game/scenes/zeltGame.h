// The table scene of the 4-seat product variant: the online table with a
// fourth seat opposite the own one, its own top bar sliding in from the
// right, a chat button of its own, a clock that stays in the middle and
// points at the seat to play, and the variant's records and timings.
#pragma once

#include "game/scenes/Game.h"

class zeltGame : public THuziGame<zeltGame, HuziZeltOnline> {
public:
    // Children by tag.
    enum {
        kTagSeatOpposite = 10048,
        kTagReadyOpposite = 10052,
        kTagZeltTopBar = 10079,
        kTagTopClock = 10087,
        kTagTopMenu = 13,
        kTagTrusteeshipItem = 10095,
        kTagSwitchUp = 10083,
        kTagSwitchDown = 10084,
        kTagChatMenu = 10145,
        kTagChatItem = 10085,
        kTagDoubleIcon = 10146,
        kTagDoubleNumber = 10147,
        kTagQuitItem = 12,
    };

    ENG_CREATE_FUNC(zeltGame)
    // A new scene holding one table; the hall runs it for a room.
    static eng::Scene* scene();
    // The live table, or null.
    static zeltGame* sharedGameScene() { return smGameScene; }
    // The table registers itself with the game delegate while it lives.
    zeltGame();
    ~zeltGame() override;

private:
    static zeltGame* smGameScene;
};
