// The offline Huzi table: the player (chair 0) against two computer players
// in chairs 1 and 2, with the plain variant's rules, session model, card
// manager and widgets. It opens no connection: its referee deals, runs the
// turns and decides for the computer players, and the table shows what the
// referee reports and hands it the player's touches.
#pragma once

#include "game/scenes/ConsoleReferee.h"
#include "game/scenes/Game.h"
#include "network/ZQClient.h"

class ConsoleScene;

// The offline table's stand-in for a game connection's notify object: no
// message ever reaches it.
class ConsoleNotify : public zq::ZQClientNotify {
public:
    explicit ConsoleNotify(ConsoleScene*) {}
    void onDataReceived(zq::ZQClient*, _tagCONTEXT_HEAD*, REQUEST*) override {}
};

// The plain table's classes and layout, without a connection.
struct HuziPlainOffline : HuziPlainOnline {
    using Notify = ConsoleNotify;
    static constexpr float kAfterDealDelay = 1.0f;
    static constexpr bool kReleasesThrowArt = true;
};

class ConsoleScene : public THuziGame<ConsoleScene, HuziPlainOffline>, public ConsoleReferee::View {
public:
    using Base = THuziGame<ConsoleScene, HuziPlainOffline>;
    ENG_CREATE_FUNC(ConsoleScene)
    // A new scene holding one offline table.
    static eng::Scene* scene();
    // The player's chair.
    static int GetConsoleChairNo() { return ConsoleReferee::kPlayer; }

    // The table registers itself with the game delegate while it lives.
    ConsoleScene();
    ~ConsoleScene() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;

    // ---- building ----
    void createPlayer() override;
    void updatePlayer(int nTag, int nChairNO) override;
    // Every chair holds a player: the player and the two computer players.
    bool seatTaken(int nChairNO) override;
    int seatSex(int nChairNO) override;

    // ---- game flow ----
    void menuStartCallback(eng::Ref* sender) override;
    void restartGame() override;
    // The dealing animation has ended: the start of play.
    void afterDeal(float dt) override;
    void resultCallback(float dt) override;
    // The clock never runs at the offline table.
    void GUI_MoveClock(int, int) override {}
    void handleClockStop() override { keepAliveTicks = 0; }
    void opeAutoPlay(Clock*) override {}
    void OPE_GameClockZero(Clock*) override {}

    // ---- the player ----
    void menuPassCallback(eng::Ref* sender) override;
    void menuConsoleChiCallback(eng::Ref* sender);
    void menuConsolePengCallback(eng::Ref* sender);
    void menuConsoleHuCallback(eng::Ref* sender);
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
    void onKeyBackClicked() override;
    // Leaves the table for the lobby at once, during a game too: nothing is
    // asked of a server.
    void menuQuitCallback(eng::Ref* sender) override;
    void menuSettingCallback(eng::Ref* sender) override;
    void restartGameEx() override;

    // ---- table services ----
    // Offline chat: the text (up to 128 bytes) from the chair's player goes
    // to the table's chat display as if the server had sent it.
    using Base::onChatFromTable;
    virtual void onChatFromTable(char* text, int nChairNO);
    void receiveOwnChat(const char* gbk) override { onChatFromTable(const_cast<char*>(gbk), 0); }
    // An offline line's sender field holds the chair.
    int chatSenderChair(const _tagCHAT_FROM_TABLE& chat, bool& atTable) override;
    void menuMyChatCallback(eng::Ref* sender) override;
    // A purchase offline: the amount is kept for the safe box and the
    // purchase is noted in the settings; there is no task to claim.
    void onSuccess(const char* price, bool flag) override;

    // ---- what the referee reports ----
    void scheduleStep(float delay) override;
    void statusChanged(unsigned status) override;
    void currentChairChanged(int chair) override;
    bool gameStarted(const _tagGAME_START_INFO& own) override;
    void startShown(const _tagHUZI_CARDQI& qi, const std::vector<_tagCARDS_UNIT>* fours) override;
    void extraCardToHand(int chair, int card) override;
    void tableCleared() override;
    void cardThrown(int chair, int card) override;
    void cardTurned(int chair, int card, bool covered) override;
    void cardDiscarded(int chair, int card, int kind) override;
    void groupsLaid(int chair, const std::vector<_tagCARDS_UNIT>& groups) override;
    void layoutPao(int chair, int card, int kind, const _tagCARDS_UNIT& group) override;
    void huPointsChanged(int chair, int points) override;
    void waitingFaces(const std::vector<int>& faces) override;
    void deckCountChanged(int remaining) override;
    void playerToThrow(bool hint) override;
    void playerOffered(unsigned ops) override;
    void cardVoice(int chair, int card) override;
    using Base::prepareCardThrow;
    void prepareCardThrow(int chair, int card) override;
    void cardTypeEffect(int code, int chair) override;
    void gameOver(const _tagGAME_WIN_RESULT& result) override;

    // ---- state the tests read ----
    ConsoleReferee& getReferee() { return referee; }
    const int* getPortraits() const { return portraits; }
    int getWinStreak() const { return winStreak; }

private:
    void runRefereeStep(float dt);
    // The computer players' ready icons.
    void showComputersReady(float dt);
    void showStrip(const std::vector<_tagCARDS_UNIT>& choices);
    bool testClickStrip(eng::Touch* touch, eng::Event* event);

    ConsoleReferee referee{this};
    int portraits[ConsoleReferee::kChairs] = {0, 1, 2};
    int winStreak = 0;
    // The chi and bi groups picked on the strips so far.
    std::vector<_tagCARDS_UNIT> stripPicks;
};

extern template class THuziGame<ConsoleScene, HuziPlainOffline>;
