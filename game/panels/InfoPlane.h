// The player information card of the Huzi tables: name, silver, deposit
// level title, wins, losses, draws and win rate of the player whose seat was
// touched, with a like control the tables keep hidden. Every table has one,
// hidden, and reuses it for whichever seat was touched.
#pragma once

#include <string>

#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "game/rules/HuziMessages.h"

namespace eng {
class Label;
}
class CMyGameWinApp;

class InfoPlane : public eng::Sprite {
public:
    // Children by tag.
    enum {
        kTagName = 8,
        kTagDepositValue = 13,
        kTagLevelValue = 16,
        kTagWinsValue = 10,
        kTagLossesValue = 15,
        kTagDrawsValue = 11,
        kTagRateValue = 9,
        kTagUpCaption = 17,
        kTagUpValue = 18,
    };
    static constexpr const char* kSheet = "game_widgets.plist";

    ENG_CREATE_FUNC(InfoPlane)
    bool init() override;

    // Fills the card for the player with the user id on the chair (the
    // offline players by chair).
    using eng::Sprite::update;
    void update(int userId, int chair);
    // The like state of the shown chair.
    void UpdateUpInfo(tagUpPlayerRes_t* res);
    void menuUpCallback(eng::Ref* sender);

    static CMyGameWinApp* getGameWinApp();
    // "%.2f%%" of 100 x wins / games (0 without games).
    static std::string winRateText(int wins, int losses, int draws);

    int getShownChair() const { return m_nShownChair; }
    eng::MenuItemSprite* getUpButton() const { return m_pUpButton; }
    eng::Label* getUpRatio() const { return m_pUpRatio; }
    eng::MenuItemSprite* getUpedMark() const { return m_pUpedMark; }
    // The text of a child label ("" when missing).
    std::string textOf(int tag) const;

private:
    void setText(int tag, const std::string& text);

    int m_nShownChair = 0;
    eng::MenuItemSprite* m_pUpButton = nullptr;
    eng::Label* m_pUpRatio = nullptr;
    eng::MenuItemSprite* m_pUpedMark = nullptr;
};
