// The table scene of the plain 3-seat Huzi game played against a game
// server: it owns the game connection, lays out the table once and then
// walks through the games the server runs (deal, turns, operations, the
// result), plays for the player on time-out or under trusteeship, and runs
// the table services (chat, likes, tasks, stars, welfare, pay).
#pragma once

#include <list>
#include <vector>

#include "game/scenes/HuziMoves.h"
#include "game/scenes/HuziTableScene.h"

class b2World;
class b2Body;
class CGameTable;
class CMyNotify;
class InfoPlane;
class MyCardManager;

// A seat panel reports a touch.
class PlaneDelegate {
public:
    virtual ~PlaneDelegate() = default;
    virtual void planeDidTouched(int) = 0;
};

class Game : public THuziTableScene<CMyGameWinApp, _tagGAME_START_INFO, _tagGAME_WIN_RESULT>, public PlaneDelegate {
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
        kTagThrowHint = 10099,
        kTagWaitTip = 10100,
        kTagRestartAnimation = 10101,
        kTagSkillMenu = 10082,
        kTagSortItem = 10088,
        kTagRestartItem = 10090,
        kTagResultDialog = 10075,
        kTagShowoff = 10077,
        kTagWelfare = 10107,
        kTagPayLayer = 10127,
        kTagCardTypeAnimation = 44,
        kTagFace = 10060,  // + drawing index
    };
    // Operation codes of a pending request.
    enum { kPendingChi = 1, kPendingPeng = 2, kPendingPaoLayout = 256, kPendingPaoHand = 512 };
    static constexpr int kChairs = 3;
    static constexpr float kPointsPerMetre = 32.0f;

    ENG_CREATE_FUNC(Game)
    // A new scene holding one table; the hall runs it for a room.
    static eng::Scene* scene();
    // The live table, or null.
    static Game* sharedGameScene() { return smGameScene; }
    // The table registers itself with the game delegate while it lives.
    Game();
    ~Game() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    // Stores the power-saving settings (not flushed): volumes 0.5, energy
    // saving and silence on, brightness 182.
    static void LowPower();

    CSkTable* getTable() override;
    CGameInfoEx* getGameInfo();
    int getPlayerTagByChair(int nChairNO) override;
    int RUL_GetChairNOByDrawIndex(int nDrawIndex) override;

    // ---- building ----
    void createButton() override;
    void createPlayer() override;
    void createStart() override;
    void createStartIcon() override;
    void initLocalConfig();

    // ---- game flow ----
    void onEnterGameOk() override;
    void OnEnterGameDXXW() override;
    void OPE_DXXW() override;
    void NTF_StartGame(_tagSTART_GAME* pStart) override;
    void NTF_GameStart(_tagGAME_START_INFO* pStart) override;
    void NTF_GameWin(_tagGAME_WIN_RESULT* pResult) override;
    void NTF_PlayerAbort(_tagGAME_ABORT* pAbort) override;
    void updatePlayer(int nTag, int nChairNO) override;
    void restartGame() override;
    void onDialogDissmiss(int nChoice) override;
    void GUI_MoveClock(int nChairNO, int nSeconds) override;
    void handleClockStop() override;
    void menuStartCallback(eng::Ref* sender) override;
    void beginDeal(float dt);
    void dealCards(float dt);
    void afterDeal(float dt);
    void resultCallback(float dt);
    void autoCloseResultCallback(float dt);
    void sendMsgToServer(float dt);
    void waitTooLong(float dt);
    void restartGameEx();
    // Slides the top bar into view, or up to a strip.
    void OPE_ShowTopBase(bool show);
    void menuRestartCallback(eng::Ref* sender);
    static int getPointLevel(int nScore);
    // The result as the dialog shows it: the winner's laid groups appended
    // to the hu units, as many as the record holds.
    _tagGAME_WIN_RESULT resultForDialog(const _tagGAME_WIN_RESULT& result) const;

    // ---- moves ----
    void NTF_GameMsg(_tagGAME_MSG* pMsg) override;
    void OPE_QiPai(const _tagHUZI_CARDQI& qi);
    using SkGame::OPE_ThrowCard;
    void OPE_ThrowCard(const _tagHUZI_CARDTHORW& thrown);
    void OPE_TurnOneCard(const _tagHUZI_CARDTURN& turned);
    void OPE_Operate(const _tagHUZI_CARDOPE& ope);
    void OPE_ShowWait(bool show);
    void OPE_Guo();
    void ClearFristOneCard(float dt);
    void createTurnCards(float dt);
    void runOperation(float dt);
    void runTurnGroup(float dt);
    void ShowThrowAni(float dt);
    void HideThrowAni();
    void FreshPlayerHuPointNum(int nChairNO, int nPoints);
    void FreshPlayerHuintNum(const std::vector<int>& faces);
    void HideHuintNum(bool flag);
    using SkGame::playCardTypeEffect;
    void playCardTypeEffect(int nKind, int nChairNO);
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
    virtual void NTF_ZanInfo(tagZanInfo_t* pInfo);
    void UpdataZanInfo(float dt);
    void NTF_PlayerUp(tagUpPlayerRes_t* pResult) override;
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
    void AddTaskCountInfo(const _tagGAME_WIN_RESULT& result);
    void NTF_FinishTask(tagFinishTask_t* pTask) override;
    void FinishTask(int nIndex);
    void autoHideTask(float dt);
    void CreateStarts(int nAmount);
    void OPE_CreateStar(int nValue);
    void NTF_GainLastScore(tagScoreCollect_t* pScore) override;
    void NTF_ScoreCollect(tagScoreCollect_t* pScore) override;
    void LookSafeDeposit();
    void JudgeWelfare(int nSafeDeposit) override;
    void OnAfterApplyWel(int bSuccess, int a, int b, void* pData, int nLen) override;

    // ---- state the tests read ----
    const std::vector<_tagCARDS_UNIT>& laidOf(int nChairNO) const { return laidUnits[nChairNO % kChairs]; }
    int getPendingOperation() const { return pendingOperation; }
    bool dealing() const { return isDealing; }
    int getKeepAliveTicks() const { return keepAliveTicks; }
    const std::vector<int>& getLocalTasks() const { return localTasks; }
    const tagTASK_INFO& getTaskInfo() const { return m_TaskInfo; }
    int getTaskReward() const { return taskReward; }
    std::size_t starCount() const { return stars.size(); }
    b2World* getWorld() const { return world; }
    MyCardManager* huziCards() const;
    CMyNotify* getNotify() const { return notify; }
    const tagUpPlayerRes_t& likeRecord(int nChairNO) const { return likeRecords[nChairNO % kChairs]; }

private:
    struct Star {
        eng::Node* sprite;
        b2Body* body;
    };
    void initPhysics();
    bool lookOn();
    int ownChair();
    bool ownFollows(int nChairNO);
    void storeStatus(int nStatus);
    void targetCard(int& nCardID, int& nSeat);
    void handOf(int* ids, int* counts);
    std::vector<_tagCARDS_UNIT> groupsFromChoices(const std::vector<_tagHU_UNIT>& choices, int nTarget, int* ids,
                                                  int nKeepTarget);
    void refreshWaitingHint();
    void clearStars();
    void playVoice(const char* name, int nChairNO);
    void showNode(int tag, bool show);

    static Game* smGameScene;

    CMyNotify* notify = nullptr;
    CGameTable* gameTable = nullptr;
    InfoPlane* infoPlane = nullptr;
    unsigned dealEffectId = 0;
    bool isDealing = false;
    bool resultSuppressed = false;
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
    _tagHUZI_CARDQI qiPai = {};
    _tagHUZI_CARDOPE operation = {};
    _tagHUZI_CARDTURN turn = {};
    std::vector<_tagCARDS_UNIT> laidUnits[kChairs];
    b2World* world = nullptr;
    std::list<Star> stars;
    int moveDepositAmount = -1;
};
