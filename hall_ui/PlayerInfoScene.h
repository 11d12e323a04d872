// The logged-on player's own information: a portrait chosen from three per
// sex, the nick sex (changeable), the user name (changeable once while it is
// one the server made), the user id, the silver with its level, the safe
// box, the game record and win rate, and the VIP state with the buttons to
// the pay centre. The back button or key goes back to a new lobby.
#pragma once

#include <string>

#include "core/Backgrounds.h"
#include "core/BaseScene.h"
#include "engine/ui/EditBox.h"

namespace eng {
class ControlButton;
class Label;
class MenuItem;
class Scene;
class Sprite;
}  // namespace eng
class CCRadioMenu;

// The background strip of one information row: a nine-slice of the size,
// centred on the layer's position.
class TextBG : public StretchedBgLayer {
public:
    static TextBG* create(const eng::Size& size);
    virtual bool init(const eng::Size& size);

private:
    using Layer::init;
};

class PlayerInfoScene : public BaseScene, public eng::EditBoxDelegate {
public:
    enum Tag {
        kTagSafeBoxValue = 4,
        kTagPortrait = 5,
        kTagNameBox = 6,
        kTagManItem = 7,
        kTagVipText = 9,
        kTagArrowMenu = 10,
        kTagLeftArrow = 11,
        kTagRightArrow = 12,
        // Rows, from the first: kTagRow + i.
        kTagRow = 200,
        kTagRowLabel = 300,
        kTagRowValue = 400,
        kTagWinRate = 20,
        kTagDiamond = 21,
        kTagVipButton = 22,
        kTagPayButton = 23,
        kTagTitle = 24,
    };
    static constexpr int kTouchPriority = 10;
    static constexpr int kButtonPriority = -129;
    static constexpr const char* kLevelKey = "localUserLevel";

    ENG_CREATE_FUNC(PlayerInfoScene)
    // A new scene holding one player info screen; null when the scene cannot be made.
    static eng::Scene* scene();
    bool init() override;
    void onEnter() override;
    void onExit() override;

    // ---- hall callbacks
    void onKickedOffPositiveClick() override;
    void onKeyBackClicked() override;
    void onQuerySafeDepositSucceed(int deposit, int passwordFlag) override;
    void onQueryBackDepositSucceed(int deposit) override;
    void onQueryMemberSucceed(int flags, int startDate, int endDate) override;
    void onModifyUserNameSucceed() override;
    void onRegNickInfoSucceed() override;
    void onModifyUserNameObjectExist() override;

    // ---- actions
    void editCallback(eng::Ref* sender, unsigned event);
    void editDoneCallback(eng::Ref* sender, unsigned event);
    void changeSex(eng::Ref* sender);
    void changeSwicthLeft(eng::Ref* sender);
    void changeSwicthRight(eng::Ref* sender);
    void back(eng::Ref* sender);
    void onPayClicked(eng::Ref* sender, unsigned event);
    void onVipPayClicked(eng::Ref* sender, unsigned event);
    void valueCheckAndRequest();
    // Ends editing without a request.
    void onUserNameExit();
    // 1: left disabled, 0: right disabled, 2: both enabled.
    void setSwitchEnable(int state);

    // ---- edit box
    void editBoxEditingDidEnd(eng::EditBox* box) override;
    void editBoxReturn(eng::EditBox*) override {}

    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;

    // ---- read by tests
    eng::EditBox* getNameBox() const { return m_pNameBox; }
    eng::ControlButton* getModifyButton() const { return m_pModifyButton; }
    eng::ControlButton* getFinishButton() const { return m_pFinishButton; }
    eng::Label* getNameLabel() const { return m_pNameLabel; }
    bool isNameChangeable() const { return m_cNameChangeable != 0; }
    int getPortraitLevel() const { return m_nPortraitLevel; }
    int getRowCount() const { return m_nRows; }
    CCRadioMenu* getSexMenu() const { return m_pSexMenu; }
    // "player_man%d%d.png" or "player_woman%d%d.png" of the level and sex.
    static std::string portraitFrame(int level, int sex);

private:
    using BaseScene::init;
    void showPortrait();
    // Whether the check of the typed name passes; its message shown otherwise.
    bool checkTypedName(std::string* gbName);
    void setEditing(bool editing);

    eng::EditBox* m_pNameBox = nullptr;
    eng::ControlButton* m_pFinishButton = nullptr;
    eng::ControlButton* m_pModifyButton = nullptr;
    eng::Label* m_pNameLabel = nullptr;
    char m_cNameChangeable = 0;
    std::string m_strOldName;  // GBK, as the hall client keeps it
    int m_nPortraitLevel = 0;
    int m_nRows = 0;
    CCRadioMenu* m_pSexMenu = nullptr;
};
