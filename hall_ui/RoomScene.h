// The lobby: the hall scene between start-up and a card table, and the hub
// of every other hall screen. It logs the player on by itself, lays out the
// player block and the two button rows, gates the actions that need a
// logged-on player, and keeps the back key, exit and error dialogs.
#pragma once

#include <string>

#include "core/BaseScene.h"
#include "core/DialogListeners.h"
#include "core/MobilePayListener.h"
#include "engine/RefPtr.h"
#include "engine/ui/TableView.h"
#include "hall_ui/FeedbackClient.h"
#include "hall_ui/LoginLayer.h"
#include "hall_ui/MyScrollView.h"
#include "hall_ui/TaskDepositMove.h"
#include "hall_ui/UpdateLayer.h"
#include "hall_ui/WelfareLayer.h"

namespace eng {
class Array;
class ControlButton;
class Label;
class Layer;
class Node;
class MenuItemToggle;
class HttpClient;
class HttpResponse;
class LayerColor;
class Scene;
class Sprite;
class SpriteBatchNode;
}  // namespace eng
class CUnTouchedLayer;
class IArea;

class RoomScene : public BaseScene,
                  public eng::TableViewDataSource,
                  public eng::TableViewDelegate,
                  public MyScrollViewDelegate,
                  public OnLoginLayerListener,
                  public UpdateLayerListener,
                  public FeedbackUIDesign,
                  public MobilePayListener,
                  public WelfareListener {
public:
    // Child tags of the lobby layer (other screens find them by these).
    enum Tag {
        kTagSalary = 4,
        kTagSafeBox = 5,
        kTagNameLabel = 6,
        kTagStale = 7,
        kTagSettings = 8,
        kTagQrDialog = 9,
        kTagCheckIn = 10,
        kTagCheckInSuccess = 13,
        kTagWelfareDialog = 14,
        kTagLoginLayer = 103,
        kTagCards = 104,
        kTagAreaChoice = 108,
        kTagPayCentre = 107,
        kTagSilenceMenu = 114,
        kTagSilenceToggle = 115,
        kTagHelpButton = 116,
        kTagServiceButton = 117,
        kTagFeedbackBadge = 118,
        kTagShareButton = 119,
        kTagShareAnimation = 120,
        kTagFullBackground = 121,
        kTagTopLogo = 122,
        kTagOfficialBanner = 123,
        kTagOfficialLabel = 124,
        kTagPresentDialog = 125,
        kTagUpdateDialog = 126,
        kTagExitDialog = 127,
        kTagUpdateErrorDialog = 128,
        kTagQuickSignupResult = 129,
        kTagBackToAreas = 130,
        kTagStartButton = 132,
        kTagThreeSeatTitle = 133,
        kTagFourSeatTitle = 134,
        kTagAreaBackButton = 1231,
    };
    // Action-gate ids of the buttons that need a logged-on player.
    enum GateId {
        kGateNone = 0,
        kGateHead = 1,
        kGateSalary = 2,
        kGateSafeBox = 3,
        kGateActivity = 4,
        kGatePay = 5,
        kGateEnterRoom = 6,
        kGateTask = 7,
        kGateRankList = 8,
        kGateWelfare = 9,
        kGateCheckIn = 11,
    };
    static constexpr int kLoginLayerPriority = -130;
    static constexpr float kQuitTipSeconds = 3.0f;
    static constexpr float kRoomUsersSeconds = 120.0f;
    static constexpr int kMinPassword = 6;
    static constexpr int kMaxPassword = 16;
    // The room id of the offline table (and the id of its area).
    static constexpr int kOfflineRoomId = -2000;
    // Welfare states (welfareState).
    enum WelfareState {
        kWelfareMayReceive = 0,
        kWelfareNotEligible = 1,
        kWelfareUsedUp = 2,
        kWelfareInitial = 3,
        kWelfareAsked = 5,
    };
    static constexpr float kFeedbackStateSeconds = 2400.0f;
    static constexpr int kAnnouncementHeight = 40;
    // Tag of the card inside a list cell.
    static constexpr int kTagCellCard = 111;
    // Width of a list cell of cards.
    static constexpr float kCellWidth = 355.0f;
    // An area's room list is reopened this long after a rebuilt lobby is made.
    static constexpr float kReopenAreaSeconds = 0.05f;

    RoomScene() = default;
    ~RoomScene() override;
    // The web services' time-outs of the lobby (the HTTP client runs one
    // request at a time, so each request's time-outs hold the others too).
    static constexpr int kHttpConnectSeconds = 10;
    static constexpr int kHttpReadSeconds = 15;
    static void useHttpTimeouts();

    static RoomScene* create(bool flag);
    // A new scene holding one lobby made with the flag; null when the scene
    // cannot be made.
    static eng::Scene* scene(bool flag);
    // Removes the lobby's sheet and texture from the engine caches.
    static void pugeScene();
    virtual bool init(bool flag);

    void onEnter() override;
    void onExit() override;
    // The entering work, also run after the update dialog closes.
    void EnterRoomScene();

    // ---- BaseScene
    void showDialog(const char* text, OnPositiveClickListener* positive, OnNegativeClickListener* negative) override;
    void showWaitingProcess(float delay, float timeout, int operation) override;
    void onConnectErrorPositiveClick() override;
    void onHardidMismatchPositiveClick() override {}
    void onLogonHardidMismatchPositiveClick() override;
    void onUpdatePositiveClick() override;
    void onUnexpectionListener() override;
    void onKickedOffPositiveClick() override {}
    void onKeyBackClicked() override;
    void processConnectError() override;
    void onGetRoomsFinished() override;
    void onLogonSucceed() override;
    void onCheckVersionSucceed() override;
    void onQueryUserGameInfoSucceed() override;
    void onQueryWelfareConfigComplete(int status, int lowerLimit) override;
    void onQueryWelfarePresentCountComplete() override;
    void onQueryApplyWelfareComplete(int status) override;
    void onRegUserOk() override;
    void onGameExitButtonClick() override;
    void onLoginObjectNotExsit() override;
    void onCloseLoginErrBoxButtonClick() override;
    void onLoginPasswordWrong() override;
    void updateApk(const char* url, const char* version, int way, bool maySkip, const char* description) override;
    void onResume() override;

    // ---- OnLoginLayerListener
    void onLoginClicked(const char* name, const char* password) override;
    void onSignUpClicked() override;
    void onQuickSignUpClicked() override;
    void onLostPwdClicked(const char* name) override;

    // ---- update dialog listener
    void LoadUpdateLayerFinished() override {}
    void OnCloseUpdateLayer() override;
    void OnCloseLayerWithError(const char* text) override;
    void OnQuitGame() override;

    // Removes the message box (tag 2): 1, or 0 when there was none.
    int dismissDialog();
    bool getIsSwitching() const { return m_bIsSwitching; }
    void setIsSwitching(bool switching) { m_bIsSwitching = switching; }

    // ---- login flow
    void startLogin(bool afterSignup) { startLoginNormal(afterSignup); }
    void startLoginNormal(bool afterSignup);
    void login(const char* name, const char* password) { loginNormal(name, password); }
    void loginNormal(const char* name, const char* password);
    void createLoginLayer();
    void switchUser() { createLoginLayer(); }
    void loginSucess(int userId);
    void updateLoginedScene(float dt);
    void onQueryUserGameInfo();
    void onSignupResult();

    // ---- web services (RoomSceneWeb.cpp)
    // Welfare: present count, then configuration, then (service open) the
    // safe-box sum, then the decision.
    void OnGetWelfareConfig();
    void queryWelfarePresentCount();
    void queryWelfareConfig();
    // The safe-box sum of the welfare check arrived.
    void onQueryWelfareConfigSucceed(int safeSum);
    // The welfare dialog's receive button.
    void OnApplyWelfare() override;
    void createWelfareLayer();
    // The promotion present's result dialog.
    void createPresentDialog(bool granted);
    void createWelfareNotice();
    void hideWelfareNotice();
    // Today's welfare receipts of the logged-on user, and one more.
    int GetWelfareCount();
    void AddWelfareCount();
    std::string getWelfareUrlParas();
    // The welfare service's address of the path with the query.
    std::string getWelfareUrl(const char* path, const std::string& params);
    // Reports the paid task to the task service.
    void SaveTaskData();
    void getAnnouncement();
    void showAnnouncement();
    void announcementUpdate(float dt);
    void getPayActivity(float dt);
    void checkPayActivity();
    void showActivityN();
    void hideActivitN();
    void obtainFeedbackState(float dt);
    void obtainFeedbackStatePeriodically(float interval);
    void markNewFeedbackReply();
    void dismissNewFeedbackReply();

    // ---- FeedbackUIDesign
    bool isDebug() override;
    void onSubmitFeedbackOk(bool, const std::string&) override {}
    void onObtainFeedbackMsgListOk(bool, const Json::Value&, const std::string&) override {}
    void onObtainFeedbackStateOk(bool ok, int state, const std::string& text) override;

    // ---- reply handlers of the web services
    void onQueryWelfarePresentCountCompleted(eng::HttpClient* client, eng::HttpResponse* response);
    void onQueryWelfareConfigCompleted(eng::HttpClient* client, eng::HttpResponse* response);
    void onQueryApplyWelfareCompleted(eng::HttpClient* client, eng::HttpResponse* response);
    void onCheckPresentCompleted(eng::HttpClient* client, eng::HttpResponse* response);
    void onSaveTaskDataCompleted(eng::HttpClient*, eng::HttpResponse*) {}
    void onAnnouncementCompleted(eng::HttpClient* client, eng::HttpResponse* response);
    void onGetPayActivityCompleted(eng::HttpClient* client, eng::HttpResponse* response);

    // ---- frame
    void initLocalConfig();
    void OnExitDialogShow();
    void OnErrorDialogShow(const char* text);
    void CreateUpdateLayer(const char* url, const char* version, int way, bool maySkip, const char* description);
    void CloseOtherPlane();
    void DealGameUpdate();
    void checkversion();
    void autoCloseQuitTip(float dt);
    void updateRoomUserNumbers(float dt);

    // ---- areas and rooms
    // Room mode: the cards of the playable rooms (a scrolling list past three).
    void createRoomPanels();
    void createNewRoomPanels(int ignored, float w, float h);
    void setNewRoomPanels();
    void insertOfflineArea();
    void insertOfflineRoom();
    void insertPractiseAreaForArea();
    void onRoomPanelClicked(eng::Ref* sender, unsigned event);
    void onRoomPanelClickedForArea(eng::Ref* sender, unsigned event);
    // Area mode: the area cards, and an area's rooms behind its card.
    void createAreaPanels();
    void delayedCreatingRoomPanelForArea(float dt);
    void createRoomAreasForArea();
    void onAreaPanelClickedForArea(eng::Ref* sender, unsigned event);
    void onAreaPanelClickedForArea(int areaId);
    void areasOutCallBackForArea(eng::Node* node, IArea* area);
    void createRoomPanelsMenuForArea(IArea* area);
    void createRoomPanelsExForArea(IArea* area);
    void backtoAreasForArea(eng::Ref* sender, unsigned event);
    void clearRoomPanelsForArea();

    // ---- the lists' data source and delegates
    eng::Size cellSizeForTable(eng::TableView* table) override;
    eng::TableViewCell* tableCellAtIndex(eng::TableView* table, unsigned idx) override;
    unsigned numberOfCellsInTableView(eng::TableView* table) override;
    void tableCellTouched(eng::TableView*, eng::TableViewCell*) override {}
    void scrollViewDidScroll(eng::ScrollView*) override {}
    void scrollViewDidZoom(eng::ScrollView*) override {}
    void myScrollViewDidScroll(MyScrollView* view, bool atRest) override;
    void myScrollViewDidZoom(MyScrollView*) override {}

    // ---- button rows and the action gate
    void bottomMenuTactics(float w, float h);
    bool hideMorePlanet();
    bool buttonClickable(int id, int arg);
    bool versionCanGoHead();
    bool networkCanGoHead();
    void onWaitingButton();
    void QRCodeBlingAnimation();
    void HideQRCodeBlingAnimation();
    // Sets the silence toggle to the audio engine's silence state.
    void syncSilenceToggle();

    void onSalaryClicked(eng::Ref* sender, unsigned event);
    void onSafeboxClicked(eng::Ref* sender, unsigned event);
    void onActivityClicked(eng::Ref* sender, unsigned event);
    void onTaskClicked(eng::Ref* sender, unsigned event);
    void onRanklistClicked(eng::Ref* sender, unsigned event);
    void onMoreClicked(eng::Ref* sender, unsigned event);
    void onHelpClicked(eng::Ref* sender, unsigned event);
    void onMoreButtonClicked(eng::Ref* sender, unsigned event);
    void onShareClicked(eng::Ref* sender, unsigned event);
    void onWelfareClicked(eng::Ref* sender, unsigned event);
    void onCheckIn(eng::Ref* sender, unsigned event);
    void onPresent(eng::Ref* sender, unsigned event);
    void onSwitchUserClicked(eng::Ref* sender, unsigned event);
    void onCustomClicked(eng::Ref* sender, unsigned event);
    void onSettingClicked(eng::Ref* sender, unsigned event);
    void onStartGameClicked(eng::Ref* sender, unsigned event);
    void onHeaderClicked(eng::Ref* sender, unsigned event);
    void onPayClicked(eng::Ref* sender, unsigned event);
    void QuitButtonCallback(eng::Ref* sender, unsigned event);
    void onQuite(eng::Ref* toggle);

    // ---- what the actions open (the gate has let them through)
    void showPlayerInfo();
    void showSalary();
    void showSafeBox();
    void showActivity();
    void showPayCentre();
    void showTask();
    void showRankList();
    void queryWelfare();
    void checkIn();
    void enterRoom(int roomId);
    void enterOfflineRoom(int roomId);
    // The enter-room, hidden-room and new-table successes: the table scene
    // of the room's game port.
    void startGameScene();
    void onEnterRoomOk() override;
    void onEnterCloakingRoomOk() override;
    void onGetNewTableSucceed() override;
    void startGameCenter(float dt);

    // ---- silver: safe box, deposit offers, salary, pay centre
    // The silver a deposit package of that price puts in the safe box; any
    // other price leaves amount as it is.
    static void calcSafeDeposit(int price, int& amount);
    // Seconds between the pay-task move's tries and the ticks it runs at most.
    static constexpr float kMoveTickSeconds = 1.0f;
    static constexpr int kMoveTickLimit = TaskDepositMove::kTicks;
    static constexpr int kZSafeBox = 101;
    static constexpr int kZSalary = 102;
    static constexpr int kZPayCentre = 10;
    static constexpr int kPayCentrePriority = -138;
    void popupSaveBox(int safeBoxSum, int gameDeposit, int take, int save);
    void showDepositNotEnoughDialog(int a, int b) override;
    void showDepositNotEnoughDialog(const char* text, OnPositiveClickListener* positive,
                                    OnNegativeClickListener* negative) override;
    bool bIsShowDepositNotEnoughDialog();
    void onMoveDepositPositiveClick(int shortfall) override;
    void onStartupSkyPayPositiveClick(int amount) override;
    void onTransferDepositPositiveClick(int surplus) override;
    void onNeedDXXWPositiveClick(int roomId) override;
    void onDepositLimitPositiveClick(int amount) override;
    void onKeepDepositPositiveClick(int amount) override;
    void onQuerySafeDepositSucceed(int sum, int passwordFlag) override;
    void onQueryBackDepositSucceed(int sum) override;
    void onQuerySalaryDepositSucceed(int salary) override;
    void onMoveSafeDepositSucceed() override;
    void onMoveBackDepositSucceed() override;
    void onTransferSafeDepositSucceed() override;
    void onTransferBackDepositSucceed() override;
    void onTakeSalaryDepositSucceed() override;
    void onGetRndKeySucceed(int key) override;
    void onBuyVipResultFailed() override;
    void createPayLayer();
    void setPayWantedTab(int tab) { m_nPayWantedTab = tab; }
    // One tick of the pay-task move.
    void moveSafeDeposit(float dt);
    void payNotify() {}
    void showDepositOverFlowForArea(int, int);
    void onTransferDepositPositiveClickForArea(int amount, int deposit);
    // A quiet web request holds the lobby until its reply.
    void onRequestStartQuiet(int);
    void onRequestFinishQuiet(int);
    // ---- MobilePayListener
    void onSuccess(const char* price, bool exchange) override;
    void onError(int, const char*) override {}
    void onCancel() override {}
    void onLayerRemoved() override;
    void onRequestStart(int code) override;
    void onRequestFinish(int code) override;
    // ---- daily check-in
    // Opens the check-in dialog from the user's record of today, or fetches
    // the period; afterLogin opens it only when today's reward waits.
    void openCheckIn(bool afterLogin);
    void onGetCheckInCompleted(bool succeeded, const std::string& body, bool afterLogin);
    // The dialog's receive reply was parsed into the hall's record.
    void onCheckInReceived();

    // ---- read by tests and the other lobby pieces
    eng::ControlButton* getHeadButton() const { return m_pHeadButton; }
    eng::ControlButton* getStartButton() const { return m_pStartButton; }
    eng::ControlButton* getServiceButton() const { return m_pServiceButton; }
    eng::ControlButton* getWelfareButton() const { return m_pWelfareButton; }
    eng::ControlButton* getCheckInButton() const { return m_pCheckInButton; }
    eng::ControlButton* getPresentButton() const { return m_pPresentButton; }
    eng::Layer* getBottomBar() const { return m_pBottomBar; }
    CUnTouchedLayer* getMorePanel() const { return m_pMorePanel; }
    eng::Sprite* getActivityBadge() const { return m_pActivityBadge; }
    eng::Label* getDepositLabel() const { return m_pDepositLabel; }
    eng::Label* getLevelLabel() const { return m_pLevelLabel; }
    eng::Sprite* getVipDiamond() const { return m_pVipDiamond; }
    int getPendingButton() const { return m_nPendingButton; }
    int getPendingArg() const { return m_nPendingArg; }
    bool isQuitTipArmed() const { return m_bQuitTipArmed; }
    bool isTypedLogin() const { return m_bTypedLogin; }
    bool areAreasRequested() const { return m_bAreasRequested; }
    int getWelfareState() const { return m_nWelfareState; }
    void setWelfareState(int state) { m_nWelfareState = state; }
    int getWelfareLowerLimit() const { return m_nWelfareLowerLimit; }
    int getWelfareUpperLimit() const { return m_nWelfareUpperLimit; }
    int getWelfarePresentCount() const { return m_nWelfarePresentCount; }
    int getWelfareDailyLimit() const { return m_nWelfareDailyLimit; }
    int getFloorRewardCount() const { return m_nFloorRewardCount; }
    int getFloorRewardUserCount() const { return m_nFloorRewardUserCount; }
    eng::Sprite* getWelfareNotice() const { return m_pWelfareNotice; }
    const std::string& getAnnouncementText() const { return m_strAnnouncementText; }
    eng::Label* getAnnouncementLabel() const { return m_pAnnouncementLabel; }
    int getPayActivityPolls() const { return m_nPayActivityPolls; }
    FeedbackClient* getFeedbackClient() const { return m_pFeedbackClient; }
    int getMoveAmount() const { return m_nMoveAmount; }
    int getMoveTicks() const { return m_move.ticks(); }
    bool isEnterAfterMove() const { return m_bEnterAfterMove; }
    void setWelfareLimits(int dailyLimit, int upperLimit) {
        m_nWelfareDailyLimit = dailyLimit;
        m_nWelfareUpperLimit = upperLimit;
    }
    eng::Array* getRoomPanels() const { return m_pRoomPanels.get(); }
    eng::Array* getAreaPanels() const { return m_pAreaPanels.get(); }
    bool isRoomEntering() const { return m_bRoomEntering; }

private:
    using BaseScene::init;
    // A button of the rows: the same frame for both states, no title.
    eng::ControlButton* rowButton(const char* normal, const char* pressed, eng::SEL_ControlHandler action);
    void layoutPlayerBlock(const eng::Point& headPos, const eng::Size& headSize);
    void setHeadFrames();
    // The head frame name for the stored local level and the nick sex.
    static std::string headFrameName();
    void removeLoginLayer();
    // The frame size over the design size at the view's scale, per axis.
    static void viewRatio(float& w, float& h);
    // The playable rooms (room mode) or the areas (area mode).
    eng::Array* listedItems();
    // Where the sheet's pictures go: the batch node, or the lobby itself
    // when the sheet's texture is missing.
    eng::Node* artParent();
    // A GET of the URL whose reply reaches handler on the lobby (the request
    // keeps the lobby alive until then).
    void sendWebQuery(const std::string& url, const char* tag, eng::SEL_HttpResponse handler);
    void createFeedbackClient();

    eng::SpriteBatchNode* m_pBatch = nullptr;
    eng::RefPtr<eng::Array> m_pRoomPanels;
    eng::RefPtr<eng::Array> m_pAreaPanels;
    eng::Label* m_pDepositLabel = nullptr;
    eng::Label* m_pLevelLabel = nullptr;
    eng::Sprite* m_pActivityBadge = nullptr;
    eng::Sprite* m_pVipDiamond = nullptr;
    int m_nPendingButton = 0;
    int m_nPendingArg = 0;
    eng::ControlButton* m_pHeadButton = nullptr;
    eng::ControlButton* m_pServiceButton = nullptr;
    eng::Label* m_pNameLabel = nullptr;
    bool m_bAreasRequested = false;
    bool m_bSignupResultPending = false;
    bool m_bEnterAfterMove = false;
    bool m_bRoomEntering = false;
    bool m_bGameStartRequested = false;
    bool m_bIsSwitching = false;
    eng::ControlButton* m_pStartButton = nullptr;
    eng::ControlButton* m_pWelfareButton = nullptr;
    CUnTouchedLayer* m_pMorePanel = nullptr;
    eng::Layer* m_pBottomBar = nullptr;
    eng::ControlButton* m_pCheckInButton = nullptr;
    eng::ControlButton* m_pPresentButton = nullptr;
    // ---- silver moves (safe box, salary, pay centre)
    int m_nMoveAmount = 0;
    int m_nTransferAmount = 0;
    int m_nDepositCheckPending = 0;
    int m_nSafeDeposit = 0;
    // Silver of a received check-in waiting for the safe box's answer.
    int m_nCheckInSilver = 0;
    // The pay-task move of bought silver out of the safe box.
    TaskDepositMove m_move;
    int m_nPayWantedTab = 0;
    bool m_bQuitTipArmed = false;
    bool m_bTypedLogin = false;
    std::string m_strTypedName;  // GBK
    std::string m_strTypedPassword;

    // ---- web services
    int m_nWelfareState = kWelfareInitial;
    int m_nWelfareLowerLimit = 0;
    int m_nWelfareUpperLimit = 0;
    int m_nWelfarePresentCount = -1;
    int m_nWelfareDailyLimit = 0;
    int m_nFloorRewardCount = 0;
    int m_nFloorRewardUserCount = 0;
    bool m_bWelfarePresentOpen = false;
    eng::Sprite* m_pWelfareNotice = nullptr;
    std::string m_strAnnouncementText;
    eng::Label* m_pAnnouncementLabel = nullptr;
    int m_nPayActivityPolls = 0;
    FeedbackClient* m_pFeedbackClient = nullptr;
};

// The quick sign-up result's "next time": only closes it.
class NextTimeListener : public BasePositiveListener {
public:
    static NextTimeListener* create(RoomScene* lobby);
};

// The quick sign-up result's "modify now": the player info screen.
class ModifyNowListener : public BaseNegativeListener {
public:
    static ModifyNowListener* create(RoomScene* lobby);
    void onNegativeClick() override;
};
