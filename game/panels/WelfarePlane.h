// The in-game welfare (relief money) dialog: a tip, how much one grant gives
// and how many grants are left today, and a get button that asks the table
// to apply for the relief and flies a silver token to the player's seat.
// Every Huzi table opens the same dialog (CZeltWelfarePlane is the 4-seat
// table's name for it).
#pragma once

#include "core/DialogBase.h"

namespace eng {
class Sprite;
}
class TablePanelHost;

class CWelfarePlane : public DialogBase {
public:
    // Children by tag.
    enum { kTagBackground = 0, kTagCounter = 2, kTagToken = 3, kTagMenu = 5, kTagClose = 6, kTagGet = 7 };
    // Where the table puts the dialog.
    static constexpr int kTagOnTable = 10107;
    static constexpr int kZOrderOnTable = 101;
    static constexpr float kFlySeconds = 0.8f;
    static constexpr const char* kSheet = "game_welfare.plist";

    // Null (the half-built dialog destroyed) when the art is missing.
    static CWelfarePlane* create(TablePanelHost* table, int reliefLine, int dailyLimit, int grant);
    using DialogBase::init;
    bool init(TablePanelHost* table, int reliefLine, int dailyLimit, int grant);

    // The counter: the grant and the grants left today.
    void SetUsedCount(int used);
    void onWelfareGet(eng::Ref* sender);
    void OnClose(eng::Ref* sender);
    void showSliverFlyAni();
    bool clickOnBackGround(eng::Touch* touch);

    bool isArmed() const { return m_bArmed; }

    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;

private:
    TablePanelHost* m_pTable = nullptr;
    int m_nGrant = 0;
    int m_nDailyLimit = 0;
    bool m_bArmed = true;
};

using CZeltWelfarePlane = CWelfarePlane;
