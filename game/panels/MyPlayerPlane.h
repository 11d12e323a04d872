// The seat panels of the Huzi tables: the seated player's photo, name,
// deposit level title and silver, the banker mark with its looping
// animation, and a like control with its count and a flying "+1" (kept
// current inside a menu the tables do not show). CMyPlayerPlane serves the
// 3-seat and the offline table, CZeltPlayerPlane the 4-seat table; App is
// the variant's session model.
#pragma once

#include <string>

#include "engine/Menu.h"
#include "framework/PlayerPlane.h"
#include "game/rules/HuziMessages.h"

class CMyGameWinApp;
class CZeltGameWinApp;

template <class App, int Seats>
class TMyPlayerPlane : public CPlayerPlane {
public:
    // Children by tag.
    enum {
        kTagFrame = 0,
        kTagPhoto = 1,
        kTagName = 2,
        kTagBankerMark = 6,
        kTagBankerAni = 7,
        kTagTitle = 8,
        kTagMoneyIcon = 9,
        kTagMinus = 10,
        kTagAmount = 11,
    };
    static constexpr int kMirroredSeat = Seats - 1;
    static constexpr int kTagPlusOneAction = 5;
    static constexpr const char* kSheet = "game_widgets.plist";

    static TMyPlayerPlane* create(const std::string& name, int value, int flag, int drawIndex);
    bool init() override;
    void onExit() override;

    // A seated player: name (UTF-8), sex as the session keeps it, silver,
    // portrait number.
    virtual void updateplayer_(const char* name, int sex, int deposit, int portrait);
    using CPlayerPlane::updateplayer_;
    void clearplayer_() override;

    void SetBanker(bool banker);
    void CreateBankerAni(const eng::Point& at);
    void HideBankerAni();

    void NTF_PlayerUp(tagUpPlayerRes_t* res);
    void UpdataUpButton(tagUpPlayerRes_t* res);
    void menuUpCallback(eng::Ref* sender);
    void plusOneCallback();

    // Where the silver amount is drawn (panel coordinates), (0, 0) without it.
    eng::Point GetUserSliverPos();
    // The photo flips to the base's identity node (none is set here).
    void showIdentity(const char* first = nullptr, const char* second = nullptr);
    // Clears the banker flag only.
    void hideIdentity() { m_bBanker = false; }
    void UpdatePlayer(int) {}

    int getDrawIndex() const { return m_nDrawIndex; }
    bool isMirrored() const { return m_nDrawIndex == kMirroredSeat; }
    bool isBanker() const { return m_bBanker; }
    bool isFilled() const { return m_bFilled; }
    int getUpCount() const { return m_nUpCount; }
    eng::Label* getUpCountLabel() const { return m_pUpCountLabel; }
    eng::Label* getPlusOne() const { return m_pPlusOne; }
    eng::MenuItemSprite* getUpButton() const { return m_pUpButton; }

    // How far the money keeps from the frame's side edges.
    static constexpr float kMoneyInset = 5;

private:
    static bool offline();
    void placeMoney(int deposit);

    int m_nDrawIndex = -1;
    bool m_bBanker = false;
    bool m_bFilled = false;
    int m_nUpCount = 0;
    eng::Label* m_pUpCountLabel = nullptr;
    eng::Label* m_pPlusOne = nullptr;
    eng::MenuItemSprite* m_pUpButton = nullptr;
};

using CMyPlayerPlane = TMyPlayerPlane<CMyGameWinApp, 3>;
using CZeltPlayerPlane = TMyPlayerPlane<CZeltGameWinApp, 4>;
extern template class TMyPlayerPlane<CMyGameWinApp, 3>;
extern template class TMyPlayerPlane<CZeltGameWinApp, 4>;
