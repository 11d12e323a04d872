// The base of every card-table scene: it owns the table's request object,
// shows the request spinner and the connection dialogs, and receives what
// the notification object decodes. The operations below are the ones the
// game connection calls on its scene; the table screens build the rest of
// the scene on this class.
#pragma once

#include "core/DialogListeners.h"
#include "engine/Layer.h"

struct REQUEST;
struct _tagCHAT_FROM_TABLE;
struct _tagCHAT_TO_TABLE;
struct _tagGAME_ABORT;
struct _tagUser_DepositEvent;
struct _tagUser_Position;
class CGameConnect;
class CGameWinApp;

class BaseGame : public eng::Layer {
public:
    // Children by tag.
    static constexpr int kTagDialog = 0;
    static constexpr int kTagSafeBox = 2;
    static constexpr int kDialogZOrder = 108;
    // Seconds before an unanswered request shows the spinner, and before the
    // spinner gives up.
    static constexpr float kSpinnerDelay = 2.0f;
    static constexpr float kSpinnerTimeout = 20.0f;
    static constexpr float kPulseInterval = 60.0f;
    static constexpr float kResyncDelay = 0.4f;

    BaseGame();
    ~BaseGame() override;

    bool init() override;

    // ---- the table's session model and connection ----
    virtual CGameWinApp* GetGameWinApp() = 0;
    CGameConnect* getConnect() const { return connect; }
    // Takes ownership of the request object.
    void setConnect(CGameConnect* pConnect);

    // ---- the app goes to the background and comes back ----
    virtual void pause();
    virtual void resume();

    // ---- entering the table ----
    virtual void onEnterGameOk();
    virtual void OnEnterGameDXXW();
    virtual void OnEnterGameIDLE();
    virtual void enterGameFailed();
    virtual void OnStartSoloTable() {}

    // ---- players and table ----
    virtual void onUserPosition(_tagUser_Position* pPosition);
    virtual void onUserDepositEvent(_tagUser_DepositEvent*) {}
    virtual void updatePlayer(int /*nTag*/, int /*nChairNO*/) {}
    virtual void onGameAbort(_tagGAME_ABORT*) {}
    virtual void onPlayerAbort(_tagGAME_ABORT*) {}
    virtual void onChatToTable(_tagCHAT_TO_TABLE*) {}
    virtual void onChatFromTable(_tagCHAT_FROM_TABLE*) {}
    // Start refused: the deposit misses or exceeds the room's bounds.
    virtual void onStartFailed(int /*nMissing*/, int /*nExcess*/) {}

    // ---- leaving ----
    // Sends leave (201125) with the own user id and chair.
    virtual void leaveGame();
    // The leave was answered: back to the lobby.
    virtual void leaveGameOk();
    virtual void leaveGameTooFast(int nSeconds);
    virtual void leaveGameFailed() {}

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

    // ---- safe box and welfare replies ----
    // The reply's body is zero-filled to at least 64 bytes.
    virtual void onNotify(REQUEST* pRequest, int nOperation);
    // pBody holds at least 64 bytes (zero-filled past the reply), or is null
    // when no reply came.
    virtual void safeBoxFailed(unsigned int nCode, void* pBody);
    virtual void OnAfterGetWelConfig(int /*bSuccess*/, int, void* /*pData*/, int /*nLen*/) {}
    virtual void OnAfterApplyWel(int /*bSuccess*/, int, int, void* /*pData*/, int /*nLen*/) {}
    void onDepositLimitPositiveClick(int /*nAmount*/) {}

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

    // ---- what the hall hands to a running table ----
    // Passes the salary state to an open safe-box dialog.
    void updatePlaneSalary(int salary);

    bool isResyncPending() const { return resyncPending; }
    void setResyncPending(bool pending) { resyncPending = pending; }
    bool isSafeBoxLocked() const { return safeBoxLocked; }

protected:
    // Clears the pending operation of the session model.
    void clearPending();

    CGameConnect* connect = nullptr;
    bool autoPlay = false;
    bool resyncPending = false;
    bool safeBoxLocked = true;
    bool spinnerShown = false;
};

// The dialog-button listeners of a table: each forwards its button to one
// operation of the scene, and does nothing without a scene.
class BaseGamePositiveListener : public OnPositiveClickListener {
public:
    bool init(BaseGame* scene) {
        m_pScene = scene;
        return true;
    }

protected:
    BaseGame* m_pScene = nullptr;
};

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

// To the login scene after the account was kicked off.
class GameKickedOff : public BaseGamePositiveListener {
public:
    static GameKickedOff* create(BaseGame* scene);
    void onPositiveClick() override;
};
