// The base of every hall screen. It registers itself with the hall
// controller while it is on screen, so the controller can forward each hall
// result to it through the virtual operations below (kept in this order);
// it owns the waiting overlay (child tag 1) and shows the standard message
// box (child tag 2), one at a time; and it handles a lost connection, the
// overlay's time-out and the back key.
#pragma once

#include "core/UnexpectionLayer.h"
#include "engine/Layer.h"

class HallCore;
class ICore;
class OnNegativeClickListener;
class OnPositiveClickListener;

class BaseScene : public eng::Layer, public UnexpectionListener {
public:
    static constexpr int kTagUnexpectionLayer = 1;
    static constexpr int kZUnexpectionLayer = 10000;
    static constexpr int kTagMessageBox = 2;
    static constexpr int kZMessageBox = 1000;

    BaseScene();
    ~BaseScene() override;

    bool init() override;
    void onEnter() override;
    void onExit() override;
    // The device's back key: ignored while the overlay waits, else closes
    // the message box, else runs the scene's own back action.
    void keyBackClicked() override;

    // ---- hall callbacks, in slot order
    virtual void showDialog(const char* text, OnPositiveClickListener* positive, OnNegativeClickListener* negative);
    virtual void showDepositNotEnoughDialog(int, int) {}
    virtual void showDepositNotEnoughDialog(const char* /*text*/, OnPositiveClickListener*, OnNegativeClickListener*) {}
    virtual void showWaitingProcess(float delay, float timeout, int operation);
    virtual void hideWaitingProcess();
    virtual void onConnectErrorPositiveClick();
    virtual void onHardidMismatchPositiveClick() {}
    virtual void onLogonHardidMismatchPositiveClick() {}
    virtual void onActivePositiveClick() {}
    virtual void onUpdatePositiveClick() {}
    virtual void onMoveDepositPositiveClick(int /*amount*/) {}
    virtual void onStartupSkyPayPositiveClick(int /*amount*/) {}
    virtual void onTransferDepositPositiveClick(int /*amount*/) {}
    virtual void onSignupOkPositiveClick() {}
    virtual void onQuickSignupOkPositiveClick() {}
    virtual void onNeedDXXWPositiveClick(int /*roomId*/) {}
    void onUnexpectionListener() override;
    virtual void onKickedOffPositiveClick() {}
    virtual void onDepositLimitPositiveClick(int /*amount*/) {}
    virtual void onKeepDepositPositiveClick(int /*amount*/) {}
    virtual bool isUnexpectionLayerVisible();
    virtual void onKeyBackClicked() {}
    virtual void processConnectError();
    virtual void onGetRoomsFinished() {}
    virtual void onUpdateSpecifyUserInfoDataError() {}
    virtual void onUpdateSpecifyUserInfoSucceed() {}
    virtual void onQueryMemberSucceed(int, int, int) {}
    virtual void onBuyVipResultFailed() {}
    virtual const char* getConnectErrorMsg() const;
    virtual void onLogonSucceed() {}
    virtual void onGetAreasSucceed() {}
    virtual void onQuerySafeDepositSucceed(int, int) {}
    virtual void onQueryBackDepositSucceed(int) {}
    virtual void onQuerySalaryDepositSucceed(int) {}
    virtual void onMoveSafeDepositSucceed() {}
    virtual void onMoveBackDepositSucceed() {}
    virtual void onTransferSafeDepositSucceed() {}
    virtual void onTransferBackDepositSucceed() {}
    virtual void onTakeSalaryDepositSucceed() {}
    virtual void onGetRndKeySucceed(int /*key*/) {}
    virtual void onCheckVersionSucceed() {}
    virtual void onQueryUserNameSucceed() {}
    virtual void onModifyUserNameSucceed() {}
    virtual void onQueryUserGameInfoSucceed() {}
    virtual void onGetNewTableSucceed() {}
    virtual void onResetPasswordSucceed() {}
    virtual void onRegNickInfoSucceed() {}
    virtual void onEnterRoomOk() {}
    virtual void onEnterCloakingRoomOk() {}
    virtual void onRegUserOk() {}
    virtual void onQueryUserNameObjectNotExsit() {}
    virtual void onSignUpObjectExist() {}
    virtual void onModifyUserNameObjectExist() {}
    virtual void onQueryWelfareConfigComplete(int, int) {}
    virtual void onQueryWelfarePresentCountComplete() {}
    virtual void onQueryApplyWelfareComplete(int) {}
    virtual void onGameExitButtonClick() {}
    virtual void onGameContinueButtonClick() {}
    virtual void onLoginObjectNotExsit() {}
    virtual void onCloseLoginErrBoxButtonClick() {}
    virtual void onLoginPasswordWrong() {}
    virtual void onContinueReg();
    virtual void updateApk(const char*, const char*, int, bool, const char*) {}
    virtual void onResume() {}

    // Ends the overlay's wait.
    void stopUnexpectionAni();
    UnexpectionLayer* getUnexpectionLayer() const { return m_pUnexpectionLayer; }

protected:
    // The standard connection-error box, whose OK leads to onConnectErrorPositiveClick.
    void showConnectErrorDialog();

    UnexpectionLayer* m_pUnexpectionLayer = nullptr;
    // Hall operation code of a request a derived scene repeats after a
    // successful version check.
    int m_nResumeOperation = 0;
    ICore* m_pCore;
    HallCore* m_pHallCore;
};
