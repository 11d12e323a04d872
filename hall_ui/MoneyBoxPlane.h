// The modal safe-box dialog: moves silver between the game deposit and the
// safe box. It sends nothing itself: its SafeBoxListener carries out each
// request and the owner, which hears the replies, calls the update
// operations. PasswordPlane is the prompt it opens before a take from a
// password-protected box.
#pragma once

#include "core/SafeBoxListener.h"
#include "engine/Layer.h"
#include "engine/ui/EditBox.h"

namespace eng {
class Menu;
}

class MoneyBoxPlane : public eng::LayerColor, public eng::EditBoxDelegate, public PasswordListener {
public:
    static constexpr int kTagSafeBoxSum = 3;
    static constexpr int kTagGameSum = 4;
    static constexpr int kTagBackground = 5;
    static constexpr int kTagAmountBox = 6;
    static constexpr int kTagPasswordPrompt = 10;
    static constexpr int kTagDepositGift = 11;
    static constexpr int kTagMenu = 12;
    static constexpr int kTagSaveItem = 13;
    static constexpr int kTagTakeItem = 14;
    static constexpr int kTouchPriority = -10128;
    // Where the dialog's own touch handler sits.
    static constexpr int kHandlerPriority = -10001;
    // What a save must leave in the game deposit.
    static constexpr int kMinGameDeposit = 5000;
    static constexpr int kPasswordSize = 16;
    // How long a button stays disabled after its request.
    static constexpr float kButtonPauseSeconds = 2.0f;

    MoneyBoxPlane();
    ~MoneyBoxPlane() override;
    // The amount box starts with the take amount when above 0, else with
    // the save amount (cut to the game deposit) when above 0. Null when the
    // dialog cannot be built.
    static MoneyBoxPlane* create(int safeBoxDeposit, int gameDeposit, int takeAmount, int saveAmount,
                                 SafeBoxListener* listener);
    virtual bool init(int safeBoxDeposit, int gameDeposit, int takeAmount, int saveAmount, SafeBoxListener* listener);

    // ---- the owner's updates
    void updateBoxDeposit(int deposit, long passwordFlag);
    void moveDeposit(int randomKey);
    void updateMoveDeposit();
    void updateTransferDeposit();
    void updateEditDeposit(int amount);
    void updateTransferDeposit(int amount);
    void updatePlaneSalary(int amount);
    void queryMoneybox();

    // ---- buttons
    void sureSave(eng::Ref* sender);
    void sureDeposit(eng::Ref* sender);
    void closeBox(eng::Ref* sender);
    // Opens the deposit-gift panel over the dialog.
    void getDeposit(eng::Ref* sender);
    void gotoCharge(eng::Ref*) {}
    void setSaveButtonEnable(bool enabled);
    void setDepositButtonEnable(bool enabled);
    void changeSaveButtonEnable(float);
    void changeDepositButtonEnable(float);
    void changeSaveButtonNoEnable(float);
    void changeDepositButtonNoEnable(float);

    void onPasswordListener(const char* password) override;
    void editBoxEditingDidEnd(eng::EditBox* box) override;
    void editBoxReturn(eng::EditBox*) override {}

    int getTouchPriority() const override { return kTouchPriority; }
    void registerWithTouchDispatcher() override;
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
    void onExit() override;

    int getSafeBoxSum() const { return m_nSafeBoxSum; }
    int getGameSum() const { return m_nGameSum; }
    long getPasswordFlag() const { return m_nPasswordFlag; }
    eng::EditBox* getAmountBox() const;

private:
    using LayerColor::init;
    // The amount box's value as an int (0 when empty), clamped to int.
    int amountValue() const;
    void setAmountText(int amount);
    // The box's amount for a request; false (and the box corrected) for a
    // negative one.
    bool takeAmountFromBox(int& amount);
    void showSums(int gameSum);
    void enableItem(int tag, bool enabled);
    // Both successful moves: the sums move, the toast shows on the owner.
    void finishMove(int itemTag, int safeBoxChange, int amount, int direction);
    // Closed by the player: the owner is told, the dialog goes.
    void dismiss();
    // A handed-over password may be handed over again.
    void endKeyWait(float);

    SafeBoxListener* m_pListener = nullptr;
    long m_nPasswordFlag = 0;
    int m_nSaveAmount = 0;
    int m_nTakeAmount = 0;
    int m_nSafeBoxSum = 0;
    char m_szPassword[kPasswordSize + 1] = {};
    int m_nGameSum = 0;
    // A password was handed over and may not be again yet (its key is
    // awaited, or the pause after its take runs); a key answer may send a take.
    bool m_bKeyAsked = false;
    bool m_bKeyAwaited = false;
};

class PasswordPlane : public eng::LayerColor, public eng::EditBoxDelegate {
public:
    static constexpr int kTagBackground = 1;
    static constexpr int kTagPasswordBox = 123;
    static constexpr int kTouchPriority = -10128;

    static PasswordPlane* create(PasswordListener* listener);
    virtual bool init(PasswordListener* listener);

    void onSure(eng::Ref* sender);
    void onCancel(eng::Ref* sender);
    void editBoxReturn(eng::EditBox*) override {}

    int getTouchPriority() const override { return kTouchPriority; }
    void registerWithTouchDispatcher() override;
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;

private:
    using LayerColor::init;
    PasswordListener* m_pListener = nullptr;
};
