// The table scene of the 4-seat product variant: the online table with a
// fourth seat opposite the own one, its own top bar sliding in from the
// right edge, a chat button of its own, a clock that stays beside the middle
// and points at the seat to play, and the variant's records and timings.
#pragma once

#include "game/scenes/Game.h"

class zeltGame : public THuziGame<zeltGame, HuziZeltOnline> {
public:
    // Children by tag.
    enum {
        kTagSeatOpposite = 10048,
        kTagReadyOpposite = 10052,
        kTagZeltTopBar = 10079,
        kTagSwitchIn = 10083,
        kTagSwitchOut = 10084,
        kTagChatMenu = 10145,
        kTagDoubleIcon = 10146,
        kTagDoubleNumber = 10147,
        kTagChatTipOpposite = 10094,
    };
    // Seconds the top bar stays in view while a game runs.
    static constexpr float kTopBarStays = 5.0f;

    ENG_CREATE_FUNC(zeltGame)
    // A new scene holding one table; the hall runs it for a room.
    static eng::Scene* scene();
    // The live table, or null.
    static zeltGame* sharedGameScene() { return smGameScene; }
    // The table registers itself with the game delegate while it lives.
    zeltGame();
    ~zeltGame() override;
    bool init() override;

    // ---- building ----
    // The top bar at the right edge: the time, trusteeship and settings.
    void createMenu() override;
    // The local time in the top bar, every minute.
    void CreateSkillMenu() override;
    void CreateChatIcon() override;
    void createButton() override;
    eng::Point seatAt(int nDrawIndex, const eng::Size& size) override;
    // Shows or hides the chat button.
    void OPE_ChatShow(bool show);
    // The doubling seal with the enter reply's doubling count.
    void createDoubleIcon();

    // ---- game flow ----
    void onEnterGameOk() override;
    // true slides the bar out to the right (after 0.3 s), false into view
    // (and, brought in from outside while a game runs, out again 5 s later).
    void OPE_ShowTopBase(bool out) override;
    void autoHideTopBase(float dt);
    void menuSwitchMenuCallback(eng::Ref* sender);
    bool isTopBaseOut() const { return topBaseOut; }
    bool isTopBaseMoving() const { return topBaseMoving; }
    void placeClock(Clock* clock, int nChairNO) override;
    void resultCallback(float dt) override;
    void restartGameEx() override;
    void restartGame() override;

    // ---- player actions and services ----
    // Trusteeship plays on every autoPlayEvery-th clock tick.
    void opeAutoPlay(Clock* clock) override;
    // The quit item lives in the skill menu here.
    void darkMenu(bool dark) override;
    void leaveGameFailed() override;

private:
    void topBarSlid(bool out);
    static float topBarX(bool out, const eng::Node* bar);
    // The stock icon and count beside the middle (hidden between games).
    void placeStock(bool hide);

    static zeltGame* smGameScene;
    // The bar is out at the right (where it starts), or sliding.
    bool topBaseOut = true;
    bool topBaseMoving = false;
};
