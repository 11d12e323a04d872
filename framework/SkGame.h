// The table layer of a shedding-card game on the table scene base: the play
// buttons (throw, hint, pass), the start, change-table and re-random
// buttons with the kick-off timer, the turn clock, the seats, the thrown
// and passed cards of the other players, the card-type pictures, auto play,
// and the gateway of the free game message that carries every game message.
#pragma once

#include "framework/BaseGame.h"
#include "framework/Clock.h"
#include "framework/SkTable.h"

struct _tagAUCTION_FINISHED;
struct _tagBANKER_AUCTION;
struct _tagCARDS_PASS;
struct _tagCARDS_THROW;
struct _tagGAME_WIN;
struct _tagSOLO_PLAYER;
struct _tagSTART_GAME;
class CCardManager;

class SkGame : public BaseGame {
public:
    // Children by tag.
    static constexpr int kTagPlayMenu = 20;
    static constexpr int kTagThrowItem = 21;
    static constexpr int kTagHintItem = 22;
    static constexpr int kTagPassItem = 23;
    static constexpr int kTagClock = 24;
    static constexpr int kTagStartItem = 25;
    static constexpr int kTagChangeItem = 26;
    static constexpr int kTagPeiItem = 27;
    static constexpr int kTagStartMenu = 28;
    static constexpr int kTagReadyOwn = 29;
    static constexpr int kTagReadyLeft = 30;
    static constexpr int kTagReadyRight = 31;
    static constexpr int kTagSeatOwn = 32;
    static constexpr int kTagSeatLeft = 33;
    static constexpr int kTagSeatRight = 34;
    static constexpr int kTagTimePlane = 35;
    static constexpr int kTagWaitBoard = 36;
    static constexpr int kTagNoBiggerTip = 41;
    static constexpr int kTagPassTip = 42;
    static constexpr int kTagCardType = 43;
    static constexpr int kTagBomb = 44;
    static constexpr int kTagPlane = 45;
    // Seconds of the kick-off of a player who does not start, of its toast,
    // of the change-table button's rest, and before an automatic pass.
    static constexpr float kKickoffDelay = 120.0f;
    static constexpr float kKickoffToast = 3.0f;
    static constexpr float kChangeRest = 3.0f;
    static constexpr float kAutoPassDelay = 2.0f;
    // The type mask of a legal throw.
    static constexpr unsigned int kThrowMask = 530279;

    SkGame();
    ~SkGame() override;
    bool init() override;
    void onExit() override;

    // The card views of the table; takes over the reference it is given.
    void setCardManager(CCardManager* manager);
    CCardManager* getCardManager() const { return cardManager.get(); }

    // ---- building ----
    virtual void createButton();
    virtual void createPlayer();
    virtual void createStart();
    virtual void createCurrentTime();
    virtual void createStartIcon();

    // ---- buttons ----
    virtual void menuHelperCallback(eng::Ref* sender);
    virtual void menuPassCallback(eng::Ref* sender);
    virtual void menuThrowCallback(eng::Ref* sender);
    virtual void menuStartCallback(eng::Ref* sender);
    virtual void menuChangeCallback(eng::Ref* sender);
    virtual void menuPeiCallback(eng::Ref* sender);

    // The chair whose cards lie on the table (-1: a free lead) followed by
    // the throw's combination; null here.
    virtual void* GetPublicInfo() { return nullptr; }

    // ---- notifications ----
    virtual void NTF_PlayerEnter(_tagSOLO_PLAYER* pPlayer);
    virtual void NTF_PlayerAbort(_tagGAME_ABORT*) {}
    virtual void NTF_CardsThrow(_tagCARDS_THROW* pThrow);
    virtual void NTF_CardsPass(_tagCARDS_PASS* pPass);
    virtual void NTF_StartGame(_tagSTART_GAME*) {}
    virtual void NTF_GameWin(_tagGAME_WIN* pWin);
    // With bSuppress 0 sends the free game message (229510) carrying the
    // game message nMsgID; with any other value sends nothing. The client's
    // result (the sequence number, or -1 when it could not send), or 0.
    virtual int REQ_SendMsgToServer(unsigned int nMsgID, int nDataLen, void* pData, long bSuppress);
    virtual void RSP_CardsThrow() {}
    virtual void RSP_CardsPass() {}

    // ---- operations ----
    virtual bool OPE_CheckSelect();
    virtual bool OPE_CheckSelect(const int* ids, int n);
    virtual void OPE_HideButtons();
    virtual void OPE_ShowButtons();
    virtual void OPE_ClearTable(int nDrawIndex);
    virtual void OPE_UnSelectCard() {}
    // 10100 when the cards make no throw.
    virtual int OPE_ThrowCard(int* ids, int n);
    virtual void OPE_PassCard();
    virtual void OPE_GameClockZero(Clock* clock);
    virtual void OPE_DXXW();
    virtual void OPE_UserPosition(_tagUser_Position*) {}
    virtual void restartGame();
    virtual void askRandomTableOk();
    virtual void showWaitArrangeTable();
    virtual void stopClock();
    virtual int getStartTagByChair(int) { return kTagReadyRight; }
    virtual int RUL_GetNextChairNO(int nChairNO);
    virtual int RUL_GetPrevChairNO(int nChairNO);
    virtual int RUL_GetChairNOByDrawIndex(int nDrawIndex);
    // Moves the clock to the chair and starts it with the seconds (none
    // when negative).
    virtual void GUI_MoveClock(int nChairNO, int nSeconds);
    // The clock's tick while auto play is on.
    virtual void opeAutoPlay(Clock* clock);
    virtual void onBankerAuction(_tagBANKER_AUCTION*) {}
    virtual void onAuctionFinished(_tagAUCTION_FINISHED*) {}
    // The scene's rule table.
    virtual CSkTable* getTable() { return nullptr; }
    virtual void showCardTypeAnimation(_tagUNITE_TYPE& unite, int nChairNO);
    virtual void prepareCardThrow(_tagCARDS_THROW* pThrow);
    // Whether the own player must pass after this throw (an automatic pass
    // is then scheduled).
    virtual bool judgeNoBiggerPass(_tagCARDS_THROW* pThrow);
    virtual void playCardTypeEffect(_tagCARDS_THROW*) {}
    virtual void removeCache();
    // The turn clock reached zero (after its zero callback).
    virtual void handleClockStop() {}

    // ---- what SkGame adds to the base ----
    int getPlayerTagByChair(int nChairNO) override;
    void menuTrusteeshipCallback(eng::Ref* sender) override;
    // Automatic play on or off, without the press sound of the button.
    void setAutoPlay(bool on);
    void onEnterGameOk() override;
    void OnEnterGameDXXW() override;
    void OnEnterGameIDLE() override;
    void onUserPosition(_tagUser_Position* pPosition) override;
    void updatePlayer(int nTag, int nChairNO) override;
    void OnStartSoloTable() override;
    void removeAutoPlay() override;

    // ---- kick-off and buttons ----
    void startupKickoff();
    void cancleKickoff();
    void kickoff(float dt);
    void kickoffToRoom(float dt);
    void showStartButton();
    void changeEnable(float dt);
    void opeAutoPass(float dt);
    // The server is arranging a table (211300 outside a game).
    virtual void NTF_WaitArrageTable();
    void hideWaitArrangeTable();
    // The arranging board (tag 36) at the point, its people running their
    // animation; the frames must be loaded.
    void addWaitBoard(const eng::Point& at, int z);
    // The table information could not be had: clears the pending operation.
    virtual void RSP_GetTableInfoFailed();
    void showNoBiggerTip();
    void showPassTip(int nChairNO);
    void clearCardTypeAnimation();
    void enableFalseButton();

    // ---- touches on the table ----
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;

    Clock* getClock() const;
    eng::MenuItem* getMenuItem(int menuTag, int itemTag) const;
    int getAutoPlayTicks() const { return autoPlayTicks; }

protected:
    // The public info's chair and combination.
    int publicChair();
    _tagUNITE_TYPE publicUnite();
    void setPublicInfo(int nChairNO, const _tagUNITE_TYPE& unite);
    bool isOwnTurn();
    bool isLookOn();
    // Selected hand ids (at most 64); their number.
    int selectedIds(int* ids);
    void selectLegalAgain();
    void setPlayItemsEnabled(bool enabled);

    eng::RefPtr<CCardManager> cardManager;
    int autoPlayEvery = 2;
    int autoPlayTicks = 0;
};
