// The referee of the offline table: it holds the deck and the three hands,
// deals, runs the start of play and the turn cycle, decides for the two
// computer players (chairs 1 and 2), takes the player's choices (chair 0)
// and builds the game-over record itself. It draws nothing: everything the
// table shows goes to a View, and every step that follows another after a
// delay is handed to the View's schedule, which calls runStep when the time
// has come. One step at a time is pending.
#pragma once

#include <string>
#include <vector>

#include "game/rules/GameInfoEx.h"
#include "game/rules/GameTable.h"
#include "game/rules/HuziTypes.h"
#include "game/rules/MyGameWinApp.h"
#include "game/scenes/HuziMoves.h"

class ConsoleReferee {
public:
    static constexpr int kChairs = 3;
    static constexpr int kPlayer = 0;
    static constexpr int kCardsPerSeat = 20;
    static constexpr int kStartGroupSlots = 2;

    // Status bits of the game info.
    enum : unsigned { kStatusRunning = 0x1, kStatusThrow = 0x100, kStatusTurn = 0x400, kStatusStart = 0x2000 };
    // Operations offered to the player.
    enum : unsigned { kOfferChi = 1, kOfferPeng = 2, kOfferHu = 8 };

    // The steps of the game; the names are those of the table's requests
    // and timer steps, as the trace lists them.
    enum class Step {
        None,
        AfterDealStart,
        QiPai,
        ClearOneCard,
        ThrowOneCard,
        TurnOneCard,
        CostCards,
        TiAni,
        SaoAni,
        PaoHandAni,
        PaoLayoutAni,
        PengAni,
        ChiAni,
        SelfChiAni,
        TiDone,
        SaoDone,
        PaoHandDone,
        PaoLayoutDone,
        PengDone,
        ChiDone,
        HuOneCard,
        NotHaveCard,
    };
    static const char* stepName(Step step);

    // Step delays in seconds.
    static constexpr float kDealDelay = 0.5f;
    static constexpr float kStepDelay = 1.0f;
    static constexpr float kHuDelay = 2.0f;
    static constexpr float kDrawDelay = 0.5f;
    static constexpr float kPlayerGroupDelay = 0.35f;
    // From the start records to the start of play when the view does not
    // run a dealing animation of its own.
    static constexpr float kDealAnimationDelay = 2.0f;

    // What the table shows; every operation but schedule may be left out.
    class View {
    public:
        virtual ~View() = default;
        // runStep is to be called after delay seconds.
        virtual void scheduleStep(float delay) = 0;
        virtual void statusChanged(unsigned /*status*/) {}
        virtual void currentChairChanged(int /*chair*/) {}
        // A game starts (chair 0's start record); true when the view deals
        // with an animation and calls startPlay itself at its end.
        virtual bool gameStarted(const _tagGAME_START_INFO& /*own*/) { return false; }
        // The start of play: the record and every four-of-a-kind each chair
        // laid down (the record holds at most two per chair); the banker's
        // extra card lies as his turned card and the deck is one card less.
        virtual void startShown(const _tagHUZI_CARDQI& /*qi*/, const std::vector<_tagCARDS_UNIT>* /*fours*/) {}
        // The banker's extra card leaves the table for his hand.
        virtual void extraCardToHand(int /*chair*/, int /*card*/) {}
        virtual void tableCleared() {}
        virtual void cardThrown(int /*chair*/, int /*card*/) {}
        virtual void cardTurned(int /*chair*/, int /*card*/, bool /*covered*/) {}
        virtual void cardDiscarded(int /*chair*/, int /*card*/, int /*kind*/) {}
        // New groups of a chair fly in (their hand cards have left the hand).
        virtual void groupsLaid(int /*chair*/, const std::vector<_tagCARDS_UNIT>& /*groups*/) {}
        // A laid group took the card as a pao.
        virtual void layoutPao(int /*chair*/, int /*card*/, int /*kind*/, const _tagCARDS_UNIT& /*group*/) {}
        virtual void huPointsChanged(int /*chair*/, int /*points*/) {}
        // Faces the player waits for; empty: not waiting.
        virtual void waitingFaces(const std::vector<int>& /*faces*/) {}
        virtual void deckCountChanged(int /*remaining*/) {}
        // The player is to throw; hint: show the throw hint.
        virtual void playerToThrow(bool /*hint*/) {}
        virtual void playerOffered(unsigned /*ops*/) {}
        virtual void cardVoice(int /*chair*/, int /*card*/) {}
        virtual void cardTypeEffect(int /*code*/, int /*chair*/) {}
        virtual void gameOver(const _tagGAME_WIN_RESULT& /*result*/) {}
    };

    // What the referee waits for.
    enum class Wait { Nothing, Step, PlayerThrow, PlayerOffer, GameOver };

    explicit ConsoleReferee(View* view);
    ConsoleReferee(const ConsoleReferee&) = delete;
    ConsoleReferee& operator=(const ConsoleReferee&) = delete;

    // ---- the game ----
    // Resets the game, picks the banker (the next banker, or a random
    // chair), shuffles with the clock's seconds and deals 20 cards to each
    // chair; the start records follow after 0.5 s.
    void startGame();
    // The start of play (after the dealing animation).
    void startPlay();
    // Runs the pending step.
    void runStep();
    Step pendingStep() const { return pending; }
    Wait waitingFor() const;

    // ---- the player ----
    // The player throws a hand card in his throw phase; false (nothing
    // changes) for any other card or at any other time.
    bool playerThrow(int card);
    bool playerHu();
    bool playerPeng();
    // The choices of the chi strips: with nothing picked the chi options,
    // then the bi options left by the groups picked so far (empty: the chi
    // is complete).
    std::vector<_tagCARDS_UNIT> chiChoices(const std::vector<_tagCARDS_UNIT>& picked);
    // Lays the chi and its bi groups as picked.
    bool playerChi(const std::vector<_tagCARDS_UNIT>& groups);
    bool playerPass();
    // Decides one step for the player as a computer player would; false
    // when the player has nothing to decide.
    bool autoPlayStep();

    // ---- state ----
    int getBanker() const { return banker; }
    int getNextBanker() const { return nextBanker; }
    int getCurrentChair() const { return currentChair; }
    int getDeckPos() const { return deckPos; }
    const int* getDeck() const { return deck; }
    const int* handOf(int chair) const { return handIds[chair % kChairs]; }
    const int* countsOf(int chair) const { return handCounts[chair % kChairs]; }
    int handSize(int chair) const;
    const std::vector<_tagCARDS_UNIT>& laidOf(int chair) const { return laidUnits[chair % kChairs]; }
    const std::vector<int>& discardsOf(int chair) const { return discards[chair % kChairs]; }
    unsigned getStatus() const { return status; }
    unsigned getOffered() const { return offeredOps; }
    int getPassedHuCard() const { return passedHuCard; }
    // The card on the table (turned in the turn phase, else thrown), its
    // owner and kind (9 turned, 2 thrown); -1, -1, 0 when none.
    void tableCard(int& card, int& owner, int& kind) const;
    const _tagHUZI_CARDQI& getQiPai() const { return qiPai; }
    const _tagGAME_WIN_RESULT& getResult() const { return result; }
    _tagCONSOLE_USER_INFO& player(int chair) { return players[chair % kChairs]; }
    const std::vector<std::string>& trace() const { return steps; }
    void setTracing(bool on) { tracing = on; }
    CGameTable& rules() { return table; }

    // The show-off kind of a won game (Part of the result popup): first or
    // last card, big or small multiplier, 36 points, a streak above 2.
    static int showoffKind(const _tagGAME_WIN_RESULT& result, int streak);

    // For tests: puts the cards in this order on top of the next deal's
    // shuffled deck (the rest keep their shuffled order) and fixes the
    // next banker.
    void stackNextDeal(const std::vector<int>& top, int nextBankerChair);

private:
    // Tests reach the hands and the bus directly.
    friend struct ConsoleRefereeProbe;
    using Laid = std::vector<_tagCARDS_UNIT>;

    static int next(int c) { return (c + 2) % kChairs; }
    static int prev(int c) { return (c + 1) % kChairs; }
    void schedule(Step step, float delay);
    void note(const char* what, int chair);
    void addStatus(unsigned bits);
    void removeStatus(unsigned bits);
    void toThrowPhase();
    void toTurnPhase();
    void setCurrent(int chair);
    int catchOneCard(int chair, bool count);
    void addHandCard(int chair, int card);
    void removeHandCard(int chair, int card);
    void removeHandGroup(int chair, int card, const _tagCARDS_UNIT& group);
    bool canThrow(int chair) const;
    void looseCounts(int chair, int* out) const;
    void clearTable();
    void fillStartRecord(_tagGAME_START_INFO& record, int chair) const;

    // The bus: each request sets the chair and schedules what follows.
    void reqThrow(int chair);
    void reqTurn(int chair);
    void reqGroup(Step animation, int chair);
    void reqPeng(int chair);
    void reqChi(int chair);
    void reqHu(int chair);
    void reqNoCard();

    // The start of play from the start record on.
    bool startHuSearch(int card);
    void finishStart();
    void clearOneCard();
    // Computer players.
    void computerThrow();
    void turnOneCard();
    void costCards();
    bool offerPao(int from, int card, int kind, bool skipFrom);
    // The three chairs from the owner are searched for a hu with the card.
    bool offerHu(int from, int card, bool withPlayer);
    // The first chair after the owner that holds the pair is asked (the
    // player) or follows the peng policy.
    bool offerPeng(int from, int card, bool skipPlayer, bool afterPlayerThrow);
    bool pengPolicy(int chair, int face, bool afterPlayerThrow);
    // A computer chair chis the card when it may and can; refuseOnFail: a
    // chi it cannot lay counts as declined.
    bool computerChi(int chair, int card, int owner, bool refuseOnFail);
    // The chair is asked (the player) or chis (a computer chair).
    bool playerOrComputerChi(int chair, int card, int owner);
    bool computersChi(int card, int owner, int kind);
    void afterPlayerThrow(int card);
    void showGroup(Step animation);
    void afterGroup(Step done);
    void refreshHuPoints(int chair);
    void refreshWaiting();
    // The player's declines.
    void huPass(int card, int owner);
    void pokePass(int card, int owner, int kind);
    void chiPass(int card, int owner, int kind);
    void passTurnWithoutThrow(int chair);
    void playerHasToThrow(bool hint);
    void offerToPlayer(unsigned ops);
    // The end of a game.
    void winGame(int winner, bool selfDrawnVoice);
    void drawnGame();
    void gameWin();

    View* view;
    CGameTable table;
    bool tracing = false;
    std::vector<std::string> steps;
    Step pending = Step::None;
    bool waitingThrow = false;
    bool over = false;
    bool started = false;
    // The hu offered at the start of play, with the banker's extra card.
    bool startHuOffered = false;

    _tagCONSOLE_USER_INFO players[kChairs];
    int deck[HUZI_CARD_COUNT] = {};
    int deckPos = 0;
    int banker = -1;
    int nextBanker = -1;
    int currentChair = -1;
    int extraCard = -1;
    unsigned status = 0;
    int handIds[kChairs][HUZI_HAND_SLOTS] = {};
    int handCounts[kChairs][SK_FACE_SLOTS] = {};
    Laid laidUnits[kChairs];
    Laid startFours[kChairs];
    // The chi and bi groups the player picked, waiting to fly in.
    Laid selfChi;
    std::vector<int> discards[kChairs];
    int startFlags[kChairs] = {};
    bool canHu[kChairs] = {};
    _tagHU_DETAILS huDetails[kChairs] = {};
    unsigned offeredOps = 0;
    _tagHUZI_CARDQI qiPai = {};
    int pengRefused[kChairs][SK_FACE_SLOTS] = {};
    int chiRefused[kChairs][SK_FACE_SLOTS] = {};
    int passedHuCard = -1;
    int huAfterGroup = -1;
    int turnedCard = -1, turnedChair = -1;
    int thrownCard = -1, thrownChair = -1;
    _tagGAME_WIN_RESULT result = {};
    std::vector<int> stackedTop;
    int stackedBanker = -1;
};

// Runs the referee without a screen: the steps are run in time order on a
// clock of its own and the player is played by autoPlayStep unless a test
// decides for him.
class ConsoleRunner : public ConsoleReferee::View {
public:
    ConsoleRunner() : referee(this) {}
    void scheduleStep(float delay) override { due = clock + delay; }
    void gameOver(const _tagGAME_WIN_RESULT&) override { ++games; }
    // Runs the next step, or the player's next decision; false when there
    // is nothing left to do (game over, or a stall).
    bool advance(bool autoPlayer = true);
    // Plays the game that is running to its end; false when it stalls or
    // takes more than maxActions steps.
    bool finishGame(int maxActions = 2000, bool autoPlayer = true);

    ConsoleReferee referee;
    double clock = 0;
    double due = 0;
    int games = 0;
};
