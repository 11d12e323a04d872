// The salary: silver that the hall server keeps for the player and pays
// into the game deposit on request. SalaryDialog is the lobby's dialog for
// it; DepositGetPlane the smaller panel that the safe-box dialog can open
// over itself. Both ask the hall for the waiting salary; the answer reaches
// the lobby, which passes it on.
#pragma once

#include "core/DialogBase.h"
#include "hall_ui/TouchForward.h"

namespace eng {
class ControlButton;
class Label;
class Menu;
class MenuItem;
class Sprite;
}  // namespace eng

class SalaryDialog : public DialogBase {
public:
    static constexpr int kTagBackground = 1;
    static constexpr int kTagInLobby = 4;
    static constexpr int kZInLobby = 102;

    // The unit salary is shown in the explanation. Null when the dialog
    // cannot be built.
    static SalaryDialog* create(int unitSalary);
    virtual bool init(int unitSalary);

    // The waiting salary (a negative one counts as none).
    void setSalaryDeposit(int salary);
    int getSalaryDeposit() const { return m_nSalary; }
    eng::Label* getAmountLabel() const { return m_pAmountLabel; }
    eng::ControlButton* getReceiveButton() const { return m_pReceiveButton; }

    void menuSubmitCallback(eng::Ref* sender, unsigned event);
    void menuCloseCallback(eng::Ref* sender);

    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
    void onTouchCancelled(eng::Touch* touch, eng::Event* event) override;

private:
    using DialogBase::init;
    eng::Menu* m_pCloseMenu = nullptr;
    TouchForward m_touch;
    eng::Label* m_pAmountLabel = nullptr;
    eng::ControlButton* m_pReceiveButton = nullptr;
    int m_nSalary = 0;
};

class DepositGetPlane : public eng::LayerColor {
public:
    static constexpr int kTagPrefix = 1;
    static constexpr int kTagAmount = 2;
    static constexpr int kTagUnit = 3;
    static constexpr int kTagBoard = 4;
    static constexpr int kTagMenu = 5;
    static constexpr int kMenuPriority = -139;
    static constexpr int kHandlerPriority = -138;

    ENG_CREATE_FUNC(DepositGetPlane)
    bool init() override;

    // The waiting salary: the collect item is enabled for 1 or more.
    void setSalaryEnable(int salary);
    int getSalary() const { return m_nSalary; }
    eng::MenuItem* getCollectItem() const { return m_pCollectItem; }
    eng::MenuItem* getChargeItem() const { return m_pChargeItem; }
    eng::Sprite* getAmountRow() const { return m_pAmountRow; }

    void salaryCallback(eng::Ref* sender);
    void chargeCallback(eng::Ref* sender);
    void closeCallback(eng::Ref* sender);

    void onEnter() override;
    void onExit() override;
    void registerWithTouchDispatcher() override;
    bool onTouchBegan(eng::Touch*, eng::Event*) override { return true; }

private:
    void layoutRow();

    eng::MenuItem* m_pCollectItem = nullptr;
    eng::MenuItem* m_pChargeItem = nullptr;
    eng::Sprite* m_pAmountRow = nullptr;
    int m_nSalary = 0;
};
