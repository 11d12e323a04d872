// Two small modal dialogs of the lobby: the relief-money (welfare) dialog,
// which shows one of four situations and, when the player may receive the
// relief, asks its listener to apply for it; and the promotion-gift result.
// The requests and the decisions that open them belong to the lobby.
#pragma once

#include "core/DialogBase.h"

namespace eng {
class ControlButton;
class Menu;
}  // namespace eng

class WelfareListener {
public:
    // The player pressed the receive button of a dialog in state 0.
    virtual void OnApplyWelfare() = 0;

protected:
    ~WelfareListener() = default;
};

class WelfareLayer : public DialogBase {
public:
    // The situations the dialog shows; any other value counts as kUsedUp.
    enum State { kMayReceive = 0, kNotSatisfied = 1, kUsedUp = 2, kTimesOverflow = 3 };
    // Where the lobby puts it.
    static constexpr int kTagInLobby = 14;
    static constexpr int kZInLobby = 4;
    static constexpr int kLobbyTouchPriority = -130;
    static constexpr int kTagButton = 1;
    static constexpr int kTagButtonTitle = 2;
    static constexpr int kTagStateText = 3;
    static constexpr int kTagSecondText = 4;
    static constexpr int kTagCloseMenu = 5;

    // state, lower limit (the deposit below which relief is given), relief
    // amount, the count shown, the floor reward count, the daily limit and
    // the remaining count. Null when the dialog cannot be built.
    static WelfareLayer* create(int state, int lowerLimit, int reliefAmount, int countShown, int floorRewardCount,
                                int dailyLimit, int remainingCount);
    virtual bool init(int state, int lowerLimit, int reliefAmount, int countShown, int floorRewardCount, int dailyLimit,
                      int remainingCount);
    // Removes the dialog from its parent.
    virtual void exitLayer();
    // Asks the listener to apply for the relief.
    virtual void onClickReceiceMoney();

    void setWelfareListener(WelfareListener* listener) { m_pListener = listener; }
    // Whether the close button and the back key close the dialog.
    void setClickable(bool clickable) { m_bClickable = clickable; }
    bool isClickable() const { return m_bClickable; }
    int getState() const { return m_nState; }

    void onButton(eng::Ref* sender, unsigned event);
    void onClose(eng::Ref* sender);
    void keyBackClicked() override;
    void onExit() override;

private:
    using DialogBase::init;
    bool m_bClickable = true;
    int m_nState = 1;
    WelfareListener* m_pListener = nullptr;
};

// The promotion gift's result: granted or not.
class dituiDialog : public DialogBase {
public:
    static constexpr int kTagBackground = 1;
    static constexpr int kTagText = 2;
    static constexpr int kTagInLobby = 125;
    static constexpr int kZInLobby = 104;

    static dituiDialog* create(bool granted);
    virtual bool init(bool granted);

    void onClose(eng::Ref* sender);
    void onExit() override;

private:
    using DialogBase::init;
    eng::Menu* m_pCloseMenu = nullptr;
};
