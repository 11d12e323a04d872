// The online Huzi table, written once for both variants: it owns the game
// connection, lays out the table once and then walks through the games the
// server runs (deal, turns, operations, the result), plays for the player on
// time-out or under trusteeship, and runs the table services (chat, likes,
// tasks, stars, welfare, pay). Game is the plain 3-seat table; the 4-seat
// product variant (zeltGame) changes its layout and a few rules.
#pragma once

#include <list>
#include <memory>
#include <vector>

#include "game/scenes/HuziMoves.h"
#include "game/scenes/HuziTableScene.h"

class b2World;
class b2Body;
class CGameTable;
class CZeltGameTable;
class CMyNotify;
class CZeltNotify;
class InfoPlane;
class MyCardManager;
class ZeltCardManager;
class ResultPlane;
class ZeltResultPlane;
class Game;
class zeltGame;
template <class App, int Seats>
class TMyPlayerPlane;
class CWelfarePlane;
class TaskDialog;

// A seat panel reports a touch.
class PlaneDelegate {
public:
    virtual ~PlaneDelegate() = default;
    virtual void planeDidTouched(int) = 0;
};

// A place by the visible area's edges: x from the left edge (from the right
// one with fromRight), y from the bottom (from the top with fromTop).
struct HuziPlace {
    bool fromRight;
    float x;
    bool fromTop;
    float y;
};

// A win of the show-off popup: the hu result's word that marks it, the
// popup's kind and the logged event.
template <class HuDetails>
struct HuziShowoff {
    int HuDetails::*win;
    int kind;
    const char* event;
};

// What the two online tables differ in: their session, connection, rule and
// view classes, the chair count, the tags of the per-seat widgets by drawing
// index, and a few timings and record offsets.
struct HuziPlainOnline {
    using App = CMyGameWinApp;
    using Cards = MyCardManager;
    using Rules = CGameTable;
    using Notify = CMyNotify;
    using Requests = CMyRequest;
    using Result = ResultPlane;
    static constexpr int kChairs = 3;
    static constexpr int kSeatTags[] = {32, 10047, 10049};
    static constexpr int kReadyTags[] = {29, 10050, 10051};
    static constexpr int kChatTags[] = {10091, 10092, 10093};
    static constexpr int kHuDigitOffsets[] = {0, 1, 2};
    // The chat tip of each seat by drawing index.
    static constexpr HuziPlace kChatTipPlaces[] = {
        {false, 100, false, 170}, {false, 100, true, -200}, {true, -306, true, -200}};
    // Seconds before the own turn from the stock is asked after a start or
    // a turned card.
    static constexpr float kTurnAskDelay = 1.0f;
    // The start groups are laid at once; the first card goes after 1 s.
    static constexpr float kStartGroupsDelay = 0.0f;
    static constexpr float kFirstCardDelay = 1.0f;
    // From the end of the dealing animation to its next step.
    static constexpr float kAfterDealDelay = 0.5f;
    // The top bar slides away while a game runs.
    static constexpr bool kTopBarFollowsGame = true;
    // At game over the own hand goes and the laid groups move to their
    // end-of-game places.
    static constexpr bool kHidesOwnHandAtEnd = true;
    // The hu result's words by name: the red win, the named wins, and the
    // show-off lists (the first win found in each list gives the kind, the
    // second list's over the first's). A win of kShowoffPoints points or
    // more shows the points popup (0: never).
    using HuDetails = _tagHU_DETAILS;
    static constexpr int HuDetails::*kRedWin = &HuDetails::nRedMultiple;
    static constexpr int HuDetails::*kNamedWins[] = {
        &HuDetails::nRedMultiple,    &HuDetails::nBlackMultiple,   &HuDetails::nOneRedMultiple,
        &HuDetails::nBigMultiple,    &HuDetails::nSmallMultiple,   &HuDetails::nAllTripletsMultiple,
        &HuDetails::nTenRedMultiple, &HuDetails::nManyRedMultiple, &HuDetails::nShuaHouMultiple};
    static constexpr HuziShowoff<HuDetails> kShowoffs[2][2] = {
        {{&HuDetails::nFirstCard, 1, "Game_Player_Win_TianHu"}, {&HuDetails::nLastCard, 2, "Game_Player_Win_Hdly"}},
        {{&HuDetails::nBigMultiple, 3, "Game_Player_Win_Big"},
         {&HuDetails::nSmallMultiple, 4, "Game_Player_Win_Small"}}};
    static constexpr int kShowoffPoints = 36;
    static constexpr const char* kLogo = "game_logo.png";
    // The stock pile's pictures, one per height: prefix + number + ".png".
    static constexpr const char* kStockPicture = "game_susplus_card0";
    // The relief request clears a pending operation before it goes out.
    static constexpr bool kWelfareClearsPending = true;
    // The idle countdown starts again when the table waits for a new game.
    static constexpr bool kKickOffAfterRestart = false;
    // Textures let go when the table leaves the stage, and whether the throw
    // hint's art goes too.
    static constexpr const char* kActivityTexture = "activity.png";
    static constexpr const char* kResultTexture = "game_resultplane.png";
    static constexpr bool kReleasesThrowArt = false;
};

struct HuziZeltOnline {
    using App = CZeltGameWinApp;
    using Cards = ZeltCardManager;
    using Rules = CZeltGameTable;
    using Notify = CZeltNotify;
    using Requests = CZeltRequest;
    using Result = ZeltResultPlane;
    static constexpr int kChairs = 4;
    static constexpr int kSeatTags[] = {32, 10047, 10048, 10049};
    static constexpr int kReadyTags[] = {29, 10050, 10052, 10051};
    static constexpr int kChatTags[] = {10091, 10092, 10094, 10093};
    static constexpr int kHuDigitOffsets[] = {0, 1, 3, 2};
    static constexpr HuziPlace kChatTipPlaces[] = {
        {false, 100, false, 170}, {false, 100, true, -320}, {false, 700, true, -60}, {true, -306, true, -320}};
    static constexpr float kTurnAskDelay = 2.0f;
    static constexpr float kStartGroupsDelay = 1.0f;
    static constexpr float kFirstCardDelay = 3.0f;
    static constexpr float kAfterDealDelay = 0.5f;
    static constexpr bool kTopBarFollowsGame = false;
    static constexpr bool kHidesOwnHandAtEnd = false;
    // Its scoring keeps the red win in the black multiplier's place, the
    // black win in the one-red's and the one-red win in the big one's; the
    // named wins begin with the red win.
    using HuDetails = _tagZELT_HU_DETAILS;
    static constexpr int HuDetails::*kRedWin = &HuDetails::nBlackMultiple;
    static constexpr int HuDetails::*kNamedWins[] = {&HuDetails::nBlackMultiple,       &HuDetails::nOneRedMultiple,
                                                     &HuDetails::nBigMultiple,         &HuDetails::nSmallMultiple,
                                                     &HuDetails::nAllTripletsMultiple, &HuDetails::nTenRedMultiple,
                                                     &HuDetails::nManyRedMultiple,     &HuDetails::nShuaHouMultiple};
    static constexpr HuziShowoff<HuDetails> kShowoffs[2][2] = {
        {{&HuDetails::nFirstCard, 1, "Game_Player_Win_TianHu"}, {&HuDetails::nBlackMultiple, 6, "Game_Player_Win_Red"}},
        {{&HuDetails::nOneRedMultiple, 7, "Game_Player_Win_Black"},
         {&HuDetails::nBigMultiple, 8, "Game_Player_Win_One"}}};
    static constexpr int kShowoffPoints = 0;
    static constexpr const char* kLogo = "zelt_game_logo.png";
    static constexpr const char* kStockPicture = "zelt_game_susplus_card0";
    static constexpr bool kWelfareClearsPending = false;
    static constexpr bool kKickOffAfterRestart = true;
    static constexpr const char* kActivityTexture = "activity.pvr.ccz";
    static constexpr const char* kResultTexture = "game_resultplane.pvr.ccz";
    static constexpr bool kReleasesThrowArt = false;
};

// Scene: the table class itself (Game or zeltGame); V: one of the two above.
template <class Scene, class V>
class THuziGame : public THuziTableScene<typename V::App, _tagGAME_START_INFO, typename V::App::WinResultType>,
                  public PlaneDelegate {
public:
    using App = typename V::App;
    using Info = typename App::GameInfoType;
    using WinResult = typename Info::WinResultType;
    using Cards = typename V::Cards;
    using Rules = typename V::Rules;
    using Notify = typename V::Notify;
    using Requests = typename V::Requests;
    using Seat = TMyPlayerPlane<App, V::kChairs>;
    using Welfare = CWelfarePlane;
    using TaskDlg = TaskDialog;
    using QiPai = HUZI_CARDQI<V::kChairs>;
    using Thrown = HUZI_CARDTHORW<V::kChairs>;
    using Turned = HUZI_CARDTURN<V::kChairs>;
    using Base = THuziTableScene<App, _tagGAME_START_INFO, WinResult>;
    using typename Base::Request;
    // What the table uses of its framework bases.
    using Base::addChild;
    using Base::autoPlay;
    using Base::autoPlayTicks;
    using Base::cancleKickoff;
    using Base::cardManager;
    using Base::chatText;
    using Base::createHelpLayer;
    using Base::darkMenu;
    using Base::getAudioEngine;
    using Base::getChildByTag;
    using Base::getClock;
    using Base::getMenuItem;
    using Base::getRequest;
    using Base::GetTaskBonusFromServer;
    using Base::isGameRunning;
    using Base::isSafeBoxLocked;
    using Base::kTagAutoPlayAni;
    using Base::kTagAutoPlayTip;
    using Base::kTagChat;
    using Base::kTagClock;
    using Base::kTagReadyOwn;
    using Base::kTagSafeBox;
    using Base::kTagSeatOwn;
    using Base::kTagSetting;
    using Base::kTagStartItem;
    using Base::kTagStartMenu;
    using Base::kTagTopBar;
    using Base::m_bTaskInfoKept;
    using Base::m_TaskInfo;
    using Base::onMoveSaveDeposit;
    using Base::onStartupSkyPay;
    using Base::OPE_ClearTable;
    using Base::playPress;
    using Base::removeChildByTag;
    using Base::REQ_SendMsgToServer;
    using Base::RUL_GetDrawIndexByChairNO;
    using Base::RUL_GetNextChairNO;
    using Base::schedule;
    using Base::scheduleOnce;
    using Base::scheduleUpdate;
    using Base::setCardManager;
    using Base::setConnect;
    using Base::setKeypadEnabled;
    using Base::setTouchEnabled;
    using Base::unschedule;

public:
    // Children by tag.
    enum {
        kTagOperationBoard = 10098,
        kTagOperationMenu = 20,
        kTagChiItem = 10129,
        kTagPengItem = 10130,
        kTagHuItem = 10131,
        kTagPassItem = 10132,
        kTagChiBackground = 10104,
        kTagBiBackground = 10105,
        kTagBiExBackground = 10106,
        kTagChiCloseMenu = 10102,
        kTagChiCloseItem = 10103,
        kTagTaskMenu = 10108,
        kTagTaskItem = 10109,
        kTagTaskDialog = 10110,
        kTagTaskMark = 10111,
        kTagTaskAnimation = 10112,
        kTagReadyPrev = 10050,
        kTagReadyNext = 10051,
        kTagSeatPrev = 10047,
        kTagSeatNext = 10049,
        kTagChatTipOwnSeat = 10091,
        kTagChatTipPrev = 10092,
        kTagChatTipNext = 10093,
        kTagUpTableTip = 10096,
        kTagGainLabel = 10097,
        kTagGainSweep = 10158,  // the light over the gain label
        kTagThrowHint = 10099,
        kTagWaitTip = 10100,
        kTagRestartAnimation = 10101,
        kTagSkillMenu = 10082,
        kTagTopBase = 10079,
        kTagSwitchUp = 10083,    // slides the top bar up to a strip
        kTagSwitchDown = 10084,  // brings it into view again
        kTagChatItem = 10085,
        kTagPayItem = 10086,
        kTagTopClock = 10087,
        kTagTrusteeshipItem = 10095,
        kTagSortItem = 10088,
        kTagRestartItem = 10090,
        kTagResultDialog = 10075,
        kTagShowoff = 10077,
        kTagWelfare = 10107,
        kTagPayLayer = 10127,
        kTagCardTypeAnimation = 44,
        kTagFace = 10060,     // + drawing index
        kTagLevelUp = 10150,  // + drawing index
        kTagLike = 10154,     // + drawing index
    };
    // Operation codes of a pending request.
    enum { kPendingChi = 1, kPendingPeng = 2, kPendingPaoLayout = 256, kPendingPaoHand = 512 };
    static constexpr int kChairs = V::kChairs;
    static constexpr float kPointsPerMetre = 32.0f;

    THuziGame();
    ~THuziGame() override;
    Scene* self() { return static_cast<Scene*>(this); }
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    // In the background the music rests; back, it plays on unless the
    // result of a game is showing.
    void pause() override;
    void resume() override;

    CSkTable* getTable() override;
    Info* getGameInfo();
    int getPlayerTagByChair(int nChairNO) override;
    int RUL_GetChairNOByDrawIndex(int nDrawIndex) override;
    // Whether a player sits on the chair, and that player's sex (0 male).
    virtual bool seatTaken(int nChairNO);
    virtual int seatSex(int nChairNO);
    // Parts of the table record: the start record, the public part after it
    // (its first word the public chair) and a chair's player block (null
    // for a chair not at the table).
    _tagGAME_START_INFO* GetGameStartInfoEx();
    void* GetPublicInfo() override;
    void* GetPublicInfoEx() { return GetPublicInfo(); }
    _tagHUZI_PLAYER_INFO* GetPlayerInfoEx(int nChairNO);
    // A new game: every chair's player block and the public part start again.
    void OPE_ResetPublicInfo();

    // ---- building ----
    // The chat bubbles of the seats, the sort/quit/restart menu and, at the
    // 4-seat table, its own chat button.
    virtual void CreateMyChatTip();
    // Where a seat panel (its lower left corner) and a seat's chat bubble
    // stand, by drawing index.
    virtual eng::Point seatAt(int nDrawIndex, const eng::Size& size);
    virtual eng::Point chatTipAt(int nDrawIndex);
    // The height of a seat's hu points.
    virtual float huPointY(int nDrawIndex);
    virtual void CreateSkillMenu();
    virtual void CreateChatIcon() {}
    // Where the clock stands for the chair whose turn it is.
    virtual void placeClock(Clock* clock, int nChairNO);
    void createButton() override;
    void createPlayer() override;
    void createStart() override;
    void createStartIcon() override;
    void initLocalConfig();
    // The stock pile right of the middle under the top bar, its count below
    // it (where a new game finds them again).
    void adjustPlayerHuPoint();

    // ---- game flow ----
    void onEnterGameOk() override;
    void OnEnterGameDXXW() override;
    void askWelfareConfig();
    void OPE_DXXW() override;
    void NTF_StartGame(_tagSTART_GAME* pStart) override;
    void NTF_GameStart(_tagGAME_START_INFO* pStart) override;
    void NTF_GameWin(WinResult* pResult) override;
    void NTF_PlayerAbort(_tagGAME_ABORT* pAbort) override;
    void updatePlayer(int nTag, int nChairNO) override;
    // Random rooms: the server arranges a table (211300), then seats the
    // players (211700); the player is started again at the new table.
    void NTF_WaitArrageTable() override;
    void askRandomTableOk() override;
    void showWaitArrangeTable() override;
    void hideWaitArrangeTable();
    void OPE_UserPosition(_tagUser_Position* pPosition) override;
    void RSP_AskNewTable();
    void restartGame() override;
    void OPE_ShowUpTableTip(bool show);
    void onDialogDissmiss(int nChoice) override;
    void GUI_MoveClock(int nChairNO, int nSeconds) override;
    void handleClockStop() override;
    void menuStartCallback(eng::Ref* sender) override;
    void beginDeal(float dt);
    void dealCards(float dt);
    // The dealing animation has ended: the server is told.
    virtual void afterDeal(float dt);
    virtual void resultCallback(float dt);
    void autoCloseResultCallback(float dt);
    void showStockAtEnd(int nLeft);
    // The level-up animation and chat line at every seat whose points level
    // rose with the game (one sound for all).
    void PlayerLevelup(const WinResult& result);
    void OPE_Lvlup(int nDrawIndex);
    // The show-off popup of a game the own chair won, when the configuration
    // has the QR code on: its kind (9: none) and value by the result's
    // wins, for 10 s.
    int showoffKind(const WinResult& result, int& nValue);
    void OPE_ShowOff(const WinResult& result);
    void autoCloseShowoffCallback(float dt);
    void sendMsgToServer(float dt);
    void waitTooLong(float dt);
    virtual void restartGameEx();
    // The idle kick-off countdown: its length from the enter reply (the
    // second duration when every other player is ready), shown on the clock
    // at the own seat, leaving the table when it runs out.
    int GetOtherReadyNum();
    void OPE_GetKickOffTime();
    void CreateKickOffTimer();
    void StopKickOffTimer();
    void kickOffStartStep(float dt);
    void kickOffStart(float dt);
    int getKickOffLeft() const { return kickOffLeft; }
    // Start refused for the silver: the start button again, then the dialogs.
    void onStartFailed(int nMissing, int nExcess) override;
    // The top bar (10079): the clock, trusteeship (dimmed until a game
    // starts), settings, chat, pay and the switch that slides it.
    void createBase() override;
    void createMenu() override;
    void updateTime(float dt);
    // The bar's clock label (refreshed every 60 s) at clockX and its empty
    // menu (tag 13), which it returns.
    eng::Menu* fillTopBar(eng::Node* bar, float clockX);
    // Slides the top bar into view, or up to a strip; while a game runs it
    // goes up again by itself after 8 s in view.
    virtual void OPE_ShowTopBase(bool show);
    void autoHideTopBase(float dt);
    void menuSwitchMenuCallback(eng::Ref* sender);
    bool isTopBaseShown() const { return topBaseShown; }
    // The trusteeship item dimmed or not.
    void darkTuoguanMenu(bool dim);
    // An item of the top bar's menu, or null.
    eng::MenuItem* getTopBaseItem(int nTag) const;
    // The pay centre over the table (the pay button, the result's pay
    // choice and the quick pay of a start refused for the silver).
    void menuPayCallback(eng::Ref* sender);
    void onStartupSkyPay() override;
    // A refused leave gives the quit button back.
    void leaveGameFailed() override;
    void menuRestartCallback(eng::Ref* sender);
    static int getPointLevel(int nScore);
    // The result as the dialog shows it: the winner's laid groups appended
    // to the hu units, as many as the record holds.
    WinResult resultForDialog(const WinResult& result) const;

    // ---- moves ----
    void NTF_GameMsg(_tagGAME_MSG* pMsg) override;
    virtual void OPE_QiPai(const QiPai& qi);
    // The start groups of every chair and their hu points.
    void QiPaiHaveTi(float dt);
    using SkGame::OPE_ThrowCard;
    void OPE_ThrowCard(const Thrown& thrown);
    void OPE_TurnOneCard(const Turned& turned);
    void OPE_Operate(const _tagHUZI_CARDOPE& ope);
    void OPE_ShowWait(bool show);
    void OPE_Guo();
    void ClearFristOneCard(float dt);
    void createTurnCards(float dt);
    void runOperation(float dt);
    void runTurnGroup(float dt);
    // Runs at once the group steps of earlier moves still waiting for their time.
    void finishDelayedMoves();
    void ShowThrowAni(float dt);
    void HideThrowAni();
    void FreshPlayerHuPointNum(int nChairNO, int nPoints);
    // A seat's hu-point digits at its height, its title beside them.
    void placeHuPoint(int nDrawIndex);
    void FreshPlayerHuintNum(const std::vector<int>& faces);
    void HideHuintNum(bool flag);
    using SkGame::playCardTypeEffect;
    void playCardTypeEffect(int nKind, int nChairNO);
    // The voice of a card that reaches the table, in the chair's voice.
    using SkGame::prepareCardThrow;
    virtual void prepareCardThrow(int nChairNO, int nCardID);
    void playMoveCard();
    using SkGame::showCardTypeAnimation;
    void showCardTypeAnimation(int nKind, int nChairNO);

    // ---- player actions ----
    using SkGame::OPE_ShowButtons;
    virtual void OPE_ShowButtons(unsigned long dwFlags);
    void OPE_HideButtons() override;
    void OPE_HideChiPanle();
    void clearOperationUi();
    void OPE_SortShow(bool show);
    void OPE_RestartShow(bool show);
    void menuChiCallback(eng::Ref* sender);
    void menuPokeCallback(eng::Ref* sender);
    void menuHuCallback(eng::Ref* sender);
    void menuPassCallback(eng::Ref* sender) override;
    void menuThrowCallback(eng::Ref* sender) override;
    void menuSortCallback(eng::Ref* sender);
    void menuTrusteeshipCallback(eng::Ref* sender) override;
    // The Huzi settings dialog, with its row titles and box labels.
    void menuSettingCallback(eng::Ref* sender) override;
    // Leaving the table (quit item, back key, kick-off): the information
    // card and automatic play go first.
    void menuQuitCallback(eng::Ref* sender) override;
    void removeAutoPlay() override;
    void REQ_ThrowOneCard(int nCardID);
    void REQ_TurnOneCard();
    void REQ_PokeOneCard();
    void OnGang(bool bFromHand);
    void REQ_PassOneCard();
    void REQ_HuOneCard();
    void sendOperation(const std::vector<_tagCARDS_UNIT>& units, int nPending);
    void ReqTurnCards(float dt);
    void ReqHandPaoOneCard(float dt);
    void ReqLayoutPaoOneCard(float dt);
    void OPE_GameClockZero(Clock* clock) override;
    void opeAutoPlay(Clock* clock) override;
    void GameClockZero(bool bClockZero);
    bool testClickChiPanle(eng::Touch* touch, eng::Event* event);
    bool testClickBiPanle(eng::Touch* touch, eng::Event* event);
    bool testClickBiPanleEx(eng::Touch* touch, eng::Event* event);
    bool testClickPlayer(eng::Touch* touch);
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
    void onKeyBackClicked() override;
    void planeDidTouched(int) override;

    // ---- chat, likes, pay ----
    void onChatFromTable(_tagCHAT_FROM_TABLE* pChat) override;
    int getChatTagByChair(int nChairNO) override;
    static int IsFaceMsg(const char* gbText);
    int IsQuickChat(const char* gbText, int nSex) const;
    void OPE_ShowFaceMsg(int nChairNO, int nFace);
    // A line in the bubble of the seat with the drawing index (none for an
    // empty line).
    void OPE_ShowChatMsg(const std::string& text, int nDrawIndex);
    // The chair a chat line comes from (-1 for none) and whether its sender
    // plays at the table.
    virtual int chatSenderChair(const _tagCHAT_FROM_TABLE& chat, bool& atTable);
    virtual void NTF_ZanInfo(tagZanInfo_t* pInfo);
    void UpdataZanInfo(float dt);
    void NTF_PlayerUp(tagUpPlayerRes_t* pResult) override;
    // A like of the seat with the drawing index: the like animation and the
    // like text in that seat's bubble.
    void OPE_UpPlayer(int nDrawIndex) override;
    int onUpdateDeposit() override;
    void onSuccess(const char* price, bool flag) override;
    static int calcSafeDeposit(int nPrice);
    void moveSafeDeposit(float dt);

    // ---- tasks, stars, welfare ----
    void upDataTaskInfo(float dt);
    virtual void menuTaskCallback(eng::Ref* sender);
    void NTF_TaskInfo(tagTASK_INFO* pInfo) override;
    void NTF_TaskGain(tagTASK_GAIN* pGain) override;
    void OPE_ShowTaskNew();
    void AddTaskCountInfo(const WinResult& result);
    void NTF_FinishTask(tagFinishTask_t* pTask) override;
    void FinishTask(int nIndex);
    void autoHideTask(float dt);
    void CreateStarts(int nAmount);
    void OPE_CreateStar(int nValue);
    void NTF_GainLastScore(tagScoreCollect_t* pScore) override;
    void NTF_ScoreCollect(tagScoreCollect_t* pScore) override;
    void LookSafeDeposit();
    void JudgeWelfare(int nSafeDeposit) override;
    // The own seat's silver figure in the table's space, where the welfare
    // dialog's token lands; (0, 0) without the seat panel.
    eng::Point GetUserSliverPos() override;
    void OnAfterApplyWel(int bSuccess, int a, int b, void* pData, int nLen) override;
    bool clearsPendingForWelfare() const override { return V::kWelfareClearsPending; }

    // ---- state the tests read ----
    const std::vector<_tagCARDS_UNIT>& laidOf(int nChairNO) const { return laidUnits[nChairNO % kChairs]; }
    int getPendingOperation() const { return pendingOperation; }
    bool dealing() const { return isDealing; }
    int getKeepAliveTicks() const { return keepAliveTicks; }
    const std::vector<int>& getLocalTasks() const { return localTasks; }
    const tagTASK_INFO& getTaskInfo() const { return m_TaskInfo; }
    int getTaskReward() const { return taskReward; }
    int getMoveDepositAmount() const { return moveDepositAmount; }
    std::size_t starCount() const { return stars.size(); }
    b2World* getWorld() const { return world.get(); }
    Cards* huziCards() const;
    Notify* getNotify() const { return notify.get(); }
    const tagUpPlayerRes_t& likeRecord(int nChairNO) const { return likeRecords[nChairNO % kChairs]; }

protected:
    struct Star {
        eng::Node* sprite;
        b2Body* body;
    };
    void initPhysics();
    // The sprite frames, textures and animations of the table, let go when
    // it leaves the stage.
    void releaseStageArt();
    bool lookOn();
    int ownChair();
    bool ownFollows(int nChairNO);
    // No chair of a move record may operate.
    static bool noFlags(const int (&flags)[kChairs]) {
        for (int f : flags)
            if (f != 0) return false;
        return true;
    }
    void storeStatus(int nStatus);
    void targetCard(int& nCardID, int& nSeat);
    void handOf(int* ids, int* counts);
    std::vector<_tagCARDS_UNIT> groupsFromChoices(const std::vector<_tagHU_UNIT>& choices, int nTarget, int* ids,
                                                  int nKeepTarget);
    void refreshWaitingHint();
    void clearStars();
    void playVoice(const char* name, int nChairNO);
    void showNode(int tag, bool show);

    std::unique_ptr<Notify> notify;
    std::unique_ptr<Rules> gameTable;
    InfoPlane* infoPlane = nullptr;
    unsigned dealEffectId = 0;
    bool isDealing = false;
    bool resultSuppressed = false;
    bool topBaseMoving = false;
    bool topBaseShown = true;
    int keepAliveTicks = 0;
    tagUpPlayerRes_t likeRecords[kChairs] = {};
    int seatAvatarIndex[kChairs] = {};
    int finishedTaskIndex = -1;
    bool touchAccepted = true;
    bool touchTakenByHand = false;
    int taskReward = 0;
    bool taskRewardCounted = true;
    std::vector<int> localTasks;
    int pendingOperation = 0;
    QiPai qiPai = {};
    _tagHUZI_CARDOPE operation = {};
    Turned turn = {};
    std::vector<_tagCARDS_UNIT> laidUnits[kChairs];
    std::unique_ptr<b2World> world;
    std::list<Star> stars;
    int moveDepositAmount = -1;
    int kickOffSeconds = 0;
    int kickOffLeft = 0;
};

class Game : public THuziGame<Game, HuziPlainOnline> {
public:
    ENG_CREATE_FUNC(Game)
    // A new scene holding one table; the hall runs it for a room.
    static eng::Scene* scene();
    // The live table, or null.
    static Game* sharedGameScene() { return smGameScene; }
    // The table registers itself with the game delegate while it lives.
    Game();
    ~Game() override;

    // Stores the power-saving settings (AudioEngine::saveLowPower).
    static void LowPower();

private:
    static Game* smGameScene;
};

extern template class THuziGame<Game, HuziPlainOnline>;
extern template class THuziGame<zeltGame, HuziZeltOnline>;
