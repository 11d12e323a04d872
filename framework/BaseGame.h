// The base of every card-table scene: it owns the table's request object,
// shows the request spinner and the connection dialogs, and receives what
// the notification object decodes. The operations below are the ones the
// game connection calls on its scene; the table screens build the rest of
// the scene on this class.
#pragma once

#include <memory>
#include <string>

#include "core/DialogListeners.h"
#include "core/MobilePayListener.h"
#include "core/SafeBoxListener.h"
#include "engine/Layer.h"
#include "framework/ChatPlane.h"

struct REQUEST;
struct _tagCHAT_FROM_TABLE;
struct _tagCHAT_TO_TABLE;
struct _tagGAME_ABORT;
struct _tagKICKOFF_IDLEPLAYER;
struct _tagUser_DepositEvent;
struct _tagUser_Position;
class AudioEngine;
class CGameConnect;
namespace eng {
class MenuItem;
}
class CGameWinApp;

class BaseGame : public eng::Layer, public SafeBoxListener, public ChatDelegate, public MobilePayListener {
public:
    // Children by tag.
    static constexpr int kTagDialog = 0;
    static constexpr int kTagSetting = 1;
    static constexpr int kTagSafeBox = 2;
    static constexpr int kTagChat = 3;
    static constexpr int kTagSpinnerBoard = 4;
    static constexpr int kTagSpinnerText = 5;
    static constexpr int kTagSpinnerWheel = 6;
    static constexpr int kTagChatTipOwn = 7;
    static constexpr int kTagChatTipRight = 8;
    static constexpr int kTagChatTipLeft = 9;
    static constexpr int kTagTopBar = 10;
    static constexpr int kTagMoneyBoxItem = 11;
    static constexpr int kTagQuitItem = 12;
    static constexpr int kTagTopMenu = 13;
    static constexpr int kTagAutoPlayAni = 14;
    static constexpr int kTagAutoPlayTip = 15;
    static constexpr int kTagTradeWaiting = 18;
    static constexpr int kDialogZOrder = 108;
    static constexpr int kDepositDialogZOrder = 1000;
    static constexpr int kPanelZOrder = 90;
    static constexpr int kSpinnerZOrder = 10000;
    // Seconds before an unanswered request shows the spinner, and before the
    // spinner gives up.
    static constexpr float kSpinnerDelay = 2.0f;
    static constexpr float kSpinnerTimeout = 20.0f;
    static constexpr float kPulseInterval = 60.0f;
    static constexpr float kResyncDelay = 0.4f;
    static constexpr float kTradeTimeout = 15.0f;
    // A quick purchase above this many silver goes to the pay centre.
    static constexpr int kQuickPayLimit = 150000;

    BaseGame();
    ~BaseGame() override;

    bool init() override;

    // ---- the table's session model and connection ----
    virtual CGameWinApp* GetGameWinApp() = 0;
    CGameConnect* getConnect() const { return connect.get(); }
    // Takes ownership of the request object.
    void setConnect(CGameConnect* pConnect);
    // The sound engine of the table (its settings dialog works on it).
    virtual AudioEngine* getAudioEngine();

    // ---- building ----
    virtual void createMenu();
    virtual void createChatTip();
    virtual void createBase();

    // ---- the app goes to the background and comes back ----
    virtual void pause();
    virtual void resume();

    // ---- chat ----
    void chatToTable(const char* text) override;
    virtual int getPlayerTagByChair(int /*nChairNO*/) { return 0; }
    // The bubble tag of a chair's seat: 7 own seat, 9 the left-top seat, 8
    // the right-top seat; kInvalidTag for a seat without a bubble.
    virtual int getChatTagByChair(int nChairNO);

    // ---- top menu ----
    virtual void menuMoneyBoxCallback(eng::Ref* sender);
    virtual void menuSettingCallback(eng::Ref* sender);
    virtual void menuTrusteeshipCallback(eng::Ref* sender);
    virtual void menuQuitCallback(eng::Ref* sender);
    virtual void menuArrowCallback(eng::Ref* sender);
    virtual void menuChatCallback(eng::Ref* sender);
    virtual void darkMenu(bool dark);
    virtual void TgAnimation();
    virtual void removeAutoPlay();
    bool isAutoPlay() const { return autoPlay; }

    // ---- entering the table ----
    virtual void onEnterGameOk();
    virtual void OnEnterGameDXXW();
    virtual void OnEnterGameIDLE();
    virtual void enterGameFailed();
    virtual void OnStartSoloTable() {}

    // ---- players and table ----
    virtual void onUserPosition(_tagUser_Position* pPosition);
    virtual void onUserDepositEvent(_tagUser_DepositEvent* pEvent);
    virtual void updatePlayer(int /*nTag*/, int /*nChairNO*/) {}
    virtual void onGameAbort(_tagGAME_ABORT* pAbort);
    virtual void onGameAbortPositiveClick();
    virtual void onGameKickoffPlayer(_tagKICKOFF_IDLEPLAYER*) {}
    virtual void onPlayerAbort(_tagGAME_ABORT* pAbort);
    virtual void onChatToTable(_tagCHAT_TO_TABLE*) {}
    virtual void onChatFromTable(_tagCHAT_FROM_TABLE* pChat);
    // The GBK text of a table chat line: after any "name>" prefix, up to a
    // carriage return, at most 128 bytes on a character boundary.
    static std::string chatText(const _tagCHAT_FROM_TABLE* pChat);
    // Start refused: the deposit misses or exceeds the room's bounds.
    virtual void onStartFailed(int nMissing, int nExcess);
    // Drawing index of a chair: 0 own seat; -1 for a chair outside the table.
    virtual int RUL_GetDrawIndexByChairNO(int nChairNO);

    // ---- the back key ----
    void keyBackClicked() override;
    virtual void onKeyBackClicked();

    // ---- leaving ----
    // Sends leave (201125) with the own user id and chair; a leave that
    // cannot go out (an operation is pending) gives the quit item back.
    virtual void leaveGame();
    // The leave was answered: back to the lobby.
    virtual void leaveGameOk();
    virtual void leaveGameTooFast(int nSeconds);
    virtual void leaveGameFailed();

    // ---- connection state ----
    virtual void socketConnect();
    virtual void socketError();
    virtual void reconnectionFailed();
    virtual void backToRoom();
    virtual void backToLoginScene();
    virtual void getTableInfoFailed();
    void disconnect();

    // ---- the request spinner ----
    virtual void unexpectCallback(float dt);
    virtual void unexpectionAni();
    virtual void unexpectTimeOver(float dt);
    virtual void stopUnexpectionAni();
    bool isUnexpectionShown() const { return spinnerShown; }

    // ---- safe box ----
    void onQueryDeposit() override;
    void onTransferDeposit(int nAmount) override;
    void onMoveSaveDeposit(int nAmount, int nKeyResult) override;
    void onGetRndKey() override;
    // Redraws the own deposit (the Huzi scenes); 0 here.
    virtual int onUpdateDeposit() { return 0; }
    int onUpdateDeposit(int nAmount, int nDirection) override;
    // The reply's body is zero-filled to at least 64 bytes.
    virtual void onNotify(REQUEST* pRequest, int nOperation);
    // pBody holds at least 64 bytes (zero-filled past the reply), or is null
    // when no reply came.
    virtual void safeBoxFailed(unsigned int nCode, void* pBody);
    // The text a safe-box failure shows; empty when it shows none.
    std::string safeBoxFailureText(unsigned int nCode, const void* pBody);
    void startupMoneyBox(int nMissing, int nExcess);
    void onDepositLimitPositiveClick(int nAmount);

    // ---- welfare ----
    virtual void OnAfterGetWelConfig(int bSuccess, int, void* pData, int nLen);
    virtual void OnAfterApplyWel(int bSuccess, int, int, void* pData, int nLen);

    // ---- quick pay and the pay centre ----
    virtual void onSkyPayNegativeClick();
    virtual void onStartupSkyPay();
    // The quick-pay board picked an amount.
    void startSkyPay(int nAmount);
    // The pay centre over the table (the tabs the configuration offers) at
    // z 101 with that tag; the back key rests until it closes.
    void openPayCentre(int nBouts, int nTag);
    virtual void createTradeSuccess();
    virtual void createTradeFailed(std::string text);
    virtual void skyPayMoveSaveDeposit(std::string text);
    void onSuccess(const char*, bool) override {}
    void onError(int nCode, const char* text) override;
    void onCancel() override {}
    void onLayerRemoved() override;
    void onRequestStart(int nCode) override;
    void onRequestFinish(int nCode) override;
    virtual void Battery(void*) {}
    virtual void Wifi(void*) {}

    // ---- timers ----
    void sendPluse(float dt);
    void getTableInfo(float dt);

    // ---- dialogs and toasts ----
    // Replaces the current message dialog.
    virtual void showDialog(const char* text, OnPositiveClickListener* positive, OnNegativeClickListener* negative);
    // Shows a GBK text in a dialog with a plain OK button; nothing for null.
    virtual void ShowDialogInfo_UTF8(const char* gbText);
    // Shows nLen bytes of a GBK text as a toast for nSeconds; nothing for null.
    virtual void ShowToast_UTF8(const char* gbText, int nLen, int nSeconds);

    // ---- listener targets ----
    virtual void onGameStartedErrorPositiveClick();
    virtual void onSocketGracefullyErrorPositiveClick();
    // The OK of the kicked-off message: to the login scene.
    void onKickedOffPositiveClick();
    void onKickedOffIdlePlayerPositiveClick();

    // ---- what the hall hands to a running table ----
    // Passes the salary state to an open safe-box dialog.
    void updatePlaneSalary(int salary);

    bool isResyncPending() const { return resyncPending; }
    void setResyncPending(bool pending) { resyncPending = pending; }
    bool isSafeBoxLocked() const { return safeBoxLocked; }
    eng::MenuItem* getTopItem(int tag) const;

protected:
    // Clears the pending operation of the session model.
    void clearPending();
    int ownDeposit();
    bool isGameRunning();
    void playPress();

    std::unique_ptr<CGameConnect> connect;
    bool autoPlay = false;
    bool resyncPending = false;
    bool safeBoxLocked = true;
    bool spinnerShown = false;
};

// The dialog-button listeners of a table: each forwards its button to one
// operation of the scene, and does nothing without a scene.
template <class Listener>
class BaseGameListener : public Listener {
public:
    bool init(BaseGame* scene) {
        m_pScene = scene;
        return true;
    }

protected:
    BaseGame* m_pScene = nullptr;
};
using BaseGamePositiveListener = BaseGameListener<OnPositiveClickListener>;
using BaseGameNegativeListener = BaseGameListener<OnNegativeClickListener>;

// Back to the lobby.
class GameStartedErrorListener : public BaseGamePositiveListener {
public:
    static GameStartedErrorListener* create(BaseGame* scene);
    void onPositiveClick() override;
};

// To the login scene.
class SocketGracefullyErrorListener : public BaseGamePositiveListener {
public:
    static SocketGracefullyErrorListener* create(BaseGame* scene);
    void onPositiveClick() override;
};

// Passes the amount still allowed today to the open safe-box dialog.
class GameDepositLimitDaily : public BaseGamePositiveListener {
public:
    static GameDepositLimitDaily* create(BaseGame* scene, int amount);
    bool init(BaseGame* scene, int amount) {
        m_nAmount = amount;
        return BaseGamePositiveListener::init(scene);
    }
    void onPositiveClick() override;
    int getAmount() const { return m_nAmount; }

private:
    int m_nAmount = 0;
};

// Back to the lobby after a game was aborted.
class GameAbortListener : public BaseGamePositiveListener {
public:
    static GameAbortListener* create(BaseGame* scene);
    void onPositiveClick() override;
};

// Disconnects and goes back to the lobby.
class GameKickedOffIdlePlayer : public BaseGamePositiveListener {
public:
    static GameKickedOffIdlePlayer* create(BaseGame* scene);
    void onPositiveClick() override;
};

// Opens the safe box with the missing and the excess amount.
class GameMoveSafeBoxDeposit : public BaseGamePositiveListener {
public:
    static GameMoveSafeBoxDeposit* create(BaseGame* scene, int missing, int excess);
    bool init(BaseGame* scene, int missing, int excess) {
        m_nMissing = missing;
        m_nExcess = excess;
        return BaseGamePositiveListener::init(scene);
    }
    void onPositiveClick() override;

private:
    int m_nMissing = 0;
    int m_nExcess = 0;
};

// Leaves the table.
class GameNegativeSafeBoxDeposit : public BaseGameNegativeListener {
public:
    static GameNegativeSafeBoxDeposit* create(BaseGame* scene);
    void onNegativeClick() override;
};

// The quick purchase.
class GameStartupSkyPay : public BaseGameNegativeListener {
public:
    static GameStartupSkyPay* create(BaseGame* scene);
    void onNegativeClick() override;
};

// To the login scene after the account was kicked off.
class GameKickedOff : public BaseGamePositiveListener {
public:
    static GameKickedOff* create(BaseGame* scene);
    void onPositiveClick() override;
};
