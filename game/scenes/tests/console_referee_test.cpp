// The offline table's referee without a screen: the deal, the start of play,
// whole games against the two computer players on a fixed clock, and the
// start-of-play and decline paths that must lead to a next step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "framework/Random.h"
#include "game/rules/tests/HuziTestHand.h"
#include "game/scenes/ConsoleReferee.h"

using Step = ConsoleReferee::Step;
using Wait = ConsoleReferee::Wait;

// Reaches the referee's hands for the states no deal leads to.
struct ConsoleRefereeProbe {
    static void emptyHand(ConsoleReferee& r, int chair) {
        std::fill(r.handIds[chair], r.handIds[chair] + HUZI_HAND_SLOTS, -1);
        std::fill(r.handCounts[chair], r.handCounts[chair] + SK_FACE_SLOTS, 0);
    }
};

namespace {

constexpr int kDealt = ConsoleReferee::kChairs * ConsoleReferee::kCardsPerSeat;

class ConsoleRefereeTest : public ::testing::Test {
protected:
    void SetUp() override { setClock(1000); }
    void TearDown() override { CRandom::SetClock({}); }
    static void setClock(long seconds) {
        CRandom::SetClock([seconds] { return seconds; });
    }
    // Runs steps until the referee waits for something other than a step.
    static Wait runSteps(ConsoleRunner& r) {
        for (int i = 0; i < 500 && r.referee.waitingFor() == Wait::Step; ++i) r.advance(false);
        return r.referee.waitingFor();
    }
};

// Card ids for faces written as the rule tests write them ("A3" big 3).
std::vector<int> cards(huzitest::Deck& deck, const char* faces) {
    std::vector<int> out;
    for (int f : huzitest::Faces(faces)) out.push_back(deck.Take(f));
    return out;
}

// The top 61 deck cards that deal the given hands (a chair whose hand is
// short gets unused cards in id order) and then the banker's extra card.
std::vector<int> dealOf(std::vector<std::vector<int>> hands, int extra) {
    std::set<int> used;
    for (const auto& h : hands) used.insert(h.begin(), h.end());
    used.insert(extra);
    int spare = 0;
    for (auto& h : hands)
        while (h.size() < ConsoleReferee::kCardsPerSeat) {
            while (used.count(spare)) ++spare;
            used.insert(spare);
            h.push_back(spare);
        }
    std::vector<int> top;
    for (int k = 0; k < ConsoleReferee::kCardsPerSeat; ++k)
        for (const auto& h : hands) top.push_back(h[static_cast<std::size_t>(k)]);
    top.push_back(extra);
    return top;
}

// Every card is in exactly one place: a hand, a laid group, a discard row,
// the deck or the table.
void expectAllCardsAccounted(const ConsoleReferee& r) {
    std::vector<int> seen(HUZI_CARD_COUNT, 0);
    for (int c = 0; c < ConsoleReferee::kChairs; ++c) {
        for (int i = 0; i < HUZI_HAND_SLOTS; ++i)
            if (r.handOf(c)[i] >= 0) ++seen[static_cast<std::size_t>(r.handOf(c)[i])];
        for (const _tagCARDS_UNIT& u : r.laidOf(c))
            for (int id : u.nCardIDs)
                if (id >= 0) ++seen[static_cast<std::size_t>(id)];
        for (int id : r.discardsOf(c)) ++seen[static_cast<std::size_t>(id)];
    }
    for (int p = r.getDeckPos(); p < HUZI_CARD_COUNT; ++p) ++seen[static_cast<std::size_t>(r.getDeck()[p])];
    int card, owner, kind;
    r.tableCard(card, owner, kind);
    if (card >= 0 && seen[static_cast<std::size_t>(card)] == 0) seen[static_cast<std::size_t>(card)] = 1;
    for (int id = 0; id < HUZI_CARD_COUNT; ++id) ASSERT_EQ(seen[static_cast<std::size_t>(id)], 1) << "card " << id;
}

// The score changes of a finished game, as the rules give them.
void expectScores(const ConsoleReferee& r) {
    const _tagGAME_WIN_RESULT& res = r.getResult();
    const int* d = res.gameWin.nDepositDiffs;
    if (res.gameWin.nResultKind == 2) {
        EXPECT_EQ(d[0] | d[1] | d[2], 0);
        return;
    }
    ASSERT_EQ(res.gameWin.nResultKind, 1);
    const int w = res.nWinner;
    const int t = HUZI_GetTotalHuPoint(res.huDetails);
    EXPECT_GT(t, 0);
    for (int c = 0; c < ConsoleReferee::kChairs; ++c) EXPECT_EQ(d[c], c == w ? 2 * t : -t);
    EXPECT_EQ(d[0] + d[1] + d[2], 0);
    EXPECT_EQ(r.getNextBanker(), w);
}

TEST_F(ConsoleRefereeTest, DealsTwentyEachAndGivesTheBankerTheExtraCard) {
    ConsoleRunner r;
    r.referee.startGame();
    EXPECT_EQ(r.referee.getDeckPos(), kDealt);
    for (int c = 0; c < ConsoleReferee::kChairs; ++c) {
        EXPECT_EQ(r.referee.handSize(c), 20);
        EXPECT_EQ(r.referee.handOf(c)[20], -1);
        // Chair c takes deck positions c, c + 3, ..., c + 57.
        for (int k = 0; k < 20; ++k) EXPECT_EQ(r.referee.handOf(c)[k], r.referee.getDeck()[3 * k + c]);
    }
    int shuffled[HUZI_CARD_COUNT];
    std::copy(r.referee.getDeck(), r.referee.getDeck() + HUZI_CARD_COUNT, shuffled);
    std::sort(shuffled, shuffled + HUZI_CARD_COUNT);
    for (int i = 0; i < HUZI_CARD_COUNT; ++i) ASSERT_EQ(shuffled[i], i);

    const int banker = r.referee.getBanker();
    ASSERT_GE(banker, 0);
    while (r.referee.pendingStep() != Step::ClearOneCard && r.advance(false)) {}
    if (r.referee.waitingFor() == Wait::GameOver) GTEST_SKIP() << "a hu at the start";
    EXPECT_EQ(r.referee.getDeckPos(), kDealt + 1);
    EXPECT_EQ(r.referee.getQiPai().nCardID, r.referee.getDeck()[kDealt]);
    for (int c = 0; c < ConsoleReferee::kChairs; ++c)
        EXPECT_EQ(r.referee.handSize(c) + 4 * static_cast<int>(r.referee.laidOf(c).size()), c == banker ? 21 : 20);
}

TEST_F(ConsoleRefereeTest, AWholeGameIsReproducibleAndTheNextGameHasTheNextBanker) {
    setClock(4242);
    ConsoleRunner a, b;
    a.referee.setTracing(true);
    b.referee.setTracing(true);
    a.referee.startGame();
    b.referee.startGame();
    ASSERT_TRUE(a.finishGame());
    ASSERT_TRUE(b.finishGame());
    EXPECT_TRUE(std::equal(a.referee.getDeck(), a.referee.getDeck() + HUZI_CARD_COUNT, b.referee.getDeck()));
    EXPECT_EQ(a.referee.getBanker(), b.referee.getBanker());
    EXPECT_EQ(a.referee.trace(), b.referee.trace());
    EXPECT_GT(a.referee.trace().size(), 20u);
    EXPECT_EQ(std::memcmp(&a.referee.getResult(), &b.referee.getResult(), sizeof(_tagGAME_WIN_RESULT)), 0);
    EXPECT_EQ(a.clock, b.clock);
    expectScores(a.referee);

    const int banker = a.referee.getBanker();
    const int expectedNext =
        a.referee.getResult().gameWin.nResultKind == 1 ? a.referee.getResult().nWinner : (banker + 2) % 3;
    EXPECT_EQ(a.referee.getNextBanker(), expectedNext);
    setClock(4243);
    a.referee.startGame();
    EXPECT_EQ(a.referee.getBanker(), expectedNext);
    ASSERT_TRUE(a.finishGame());
}

TEST_F(ConsoleRefereeTest, AThousandSeededGamesFinishWithConsistentRecords) {
    ConsoleRunner r;
    int hus = 0, draws = 0, declined = 0;
    for (int game = 0; game < 1000; ++game) {
        setClock(100000 + game);
        r.referee.startGame();
        // Every fourth game the player declines every hu and peng offered.
        const bool decline = game % 4 == 3;
        bool finished = false;
        std::set<int> pengDeclined;  // faces
        for (int i = 0; i < 3000 && !finished; ++i) {
            const Wait w = r.referee.waitingFor();
            const unsigned ops = r.referee.getOffered();
            if (w == Wait::PlayerOffer) {
                int card, owner, kind;
                r.referee.tableCard(card, owner, kind);
                // A declined hu is not offered again before the player's own
                // turn, a declined peng of a face never again in the game.
                if (ops & ConsoleReferee::kOfferHu) {
                    EXPECT_EQ(r.referee.getPassedHuCard(), -1) << "game " << game;
                }
                if (ops & ConsoleReferee::kOfferPeng) {
                    EXPECT_EQ(pengDeclined.count(HUZI_CardFace(card)), 0u) << "game " << game;
                }
                if (decline && (ops & ConsoleReferee::kOfferPeng) && !(ops & ConsoleReferee::kOfferHu))
                    pengDeclined.insert(HUZI_CardFace(card));
            }
            if (w == Wait::GameOver) {
                finished = true;
            } else if (decline && w == Wait::PlayerOffer &&
                       (ops & (ConsoleReferee::kOfferHu | ConsoleReferee::kOfferPeng))) {
                ASSERT_TRUE(r.referee.playerPass());
                ++declined;
            } else {
                ASSERT_TRUE(r.advance()) << "game " << game << " stalls waiting " << static_cast<int>(w);
            }
        }
        ASSERT_TRUE(finished) << "game " << game;
        ASSERT_NO_FATAL_FAILURE(expectAllCardsAccounted(r.referee)) << "game " << game;
        expectScores(r.referee);
        (r.referee.getResult().gameWin.nResultKind == 1 ? hus : draws)++;
    }
    EXPECT_EQ(r.games, 1000);
    EXPECT_GT(hus, 100);
    EXPECT_GT(draws, 10);
    EXPECT_GT(declined, 10);
    int total = 0;
    for (int c = 0; c < ConsoleReferee::kChairs; ++c) {
        const _tagCONSOLE_USER_INFO& p = r.referee.player(c);
        EXPECT_EQ(p.nWins + p.nLosses + p.nDraws, 1000);
        total += p.nTotal;
    }
    EXPECT_EQ(total, 0);
}

// A banker whose 20 cards and the extra A10 hu (21 points with the 61st
// card): the card is counted once, so the hu is found at the start of play.
struct StartHu : ConsoleRefereeTest {
    void deal(int banker) {
        huzitest::Deck deck;
        std::vector<std::vector<int>> hands(3);
        hands[static_cast<std::size_t>(banker)] = cards(deck, "A1 A2 A2 A3 A7 5 5 5 6 7 8 A4 A5 A6 1 2 3 9 9 9");
        const int extra = deck.Take(20);
        r.referee.stackNextDeal(dealOf(hands, extra), banker);
        r.referee.startGame();
    }
    ConsoleRunner r;
};

TEST_F(StartHu, AComputerBankerHusWithTheExtraCard) {
    r.referee.setTracing(true);
    deal(1);
    ASSERT_TRUE(r.finishGame(50, false));
    const _tagGAME_WIN_RESULT& res = r.referee.getResult();
    EXPECT_EQ(res.gameWin.nResultKind, 1);
    EXPECT_EQ(res.nWinner, 1);
    EXPECT_EQ(res.huDetails.nFirstCard, 1);
    EXPECT_EQ(r.referee.getNextBanker(), 1);
    const auto& t = r.referee.trace();
    EXPECT_EQ(std::count(t.begin(), t.end(), "ConsoleHuOneCard 1"), 1);
    EXPECT_EQ(std::count(t.begin(), t.end(), "ConsoleClearOneCard 1"), 0);
    expectScores(r.referee);
}

TEST_F(StartHu, ThePlayerIsOfferedTheHuWithNoCardOnTheTable) {
    deal(0);
    ASSERT_EQ(runSteps(r), Wait::PlayerOffer);
    EXPECT_EQ(r.referee.getOffered(), ConsoleReferee::kOfferHu);
    EXPECT_FALSE(r.referee.playerPeng());
    ASSERT_TRUE(r.referee.playerHu());
    EXPECT_EQ(r.referee.waitingFor(), Wait::GameOver);
    EXPECT_EQ(r.referee.getResult().nWinner, 0);
    expectScores(r.referee);
}

TEST_F(StartHu, DecliningTheStartHuFinishesTheStartOfPlay) {
    deal(0);
    ASSERT_EQ(runSteps(r), Wait::PlayerOffer);
    ASSERT_TRUE(r.referee.playerPass());
    EXPECT_EQ(r.referee.getQiPai().nCardID, r.referee.getDeck()[kDealt]);
    // The banker throws.
    ASSERT_EQ(runSteps(r), Wait::PlayerThrow);
    EXPECT_TRUE(r.referee.getStatus() & ConsoleReferee::kStatusThrow);
    EXPECT_EQ(r.referee.handSize(0), 21);
    EXPECT_FALSE(r.referee.playerThrow(r.referee.handOf(1)[0])) << "another chair's card";
    ASSERT_TRUE(r.finishGame());
    expectScores(r.referee);
}

// Dealt cards that already hu (three fours) end the game at the start of
// play, before the banker takes his extra card.
TEST_F(ConsoleRefereeTest, ANaturalHuAtTheDealEndsTheGameWithThatHu) {
    huzitest::Deck deck;
    std::vector<std::vector<int>> hands(3);
    hands[2] = cards(deck, "4 4 4 4 A8 A8 A8 A8 10 10 10 10 1 3 5 7 A1 A3 A5 A9");
    ConsoleRunner r;
    r.referee.setTracing(true);
    r.referee.stackNextDeal(dealOf(hands, deck.Take(6)), 1);
    r.referee.startGame();
    ASSERT_TRUE(r.finishGame(50, false));
    EXPECT_EQ(r.referee.getResult().nWinner, 2);
    EXPECT_EQ(r.referee.getDeckPos(), kDealt) << "no extra card";
    EXPECT_EQ(r.referee.getNextBanker(), 2);
    const auto& t = r.referee.trace();
    EXPECT_EQ(std::count(t.begin(), t.end(), "ConsoleHuOneCard 2"), 1);
    expectScores(r.referee);
}

// Three fours at the start always hu; the player, as banker with two fours
// whose extra card makes a third, may decline that hu, and the start of play
// then lays all three.
TEST_F(ConsoleRefereeTest, FoursBeyondTheStartRecordAreLaidWithoutOverrunningIt) {
    huzitest::Deck deck;
    std::vector<std::vector<int>> hands(3);
    hands[0] = cards(deck, "4 4 4 4 A8 A8 A8 A8 10 10 10 1 3 5 7 9 A1 A3 A5 A9");
    ConsoleRunner r;
    r.referee.stackNextDeal(dealOf(hands, deck.Take(10)), 0);
    r.referee.startGame();
    ASSERT_EQ(runSteps(r), Wait::PlayerOffer);
    ASSERT_TRUE(r.referee.playerPass());
    const auto& laid = r.referee.laidOf(0);
    ASSERT_EQ(laid.size(), 3u);
    for (const _tagCARDS_UNIT& u : laid) EXPECT_EQ(u.nKind, HUZI_UNIT_TI);
    const _tagHUZI_CARDQI& qi = r.referee.getQiPai();
    EXPECT_EQ(qi.units[0][0].nKind, HUZI_UNIT_TI);
    EXPECT_EQ(qi.units[0][1].nKind, HUZI_UNIT_TI);
    EXPECT_EQ(qi.units[1][0].nKind, 0) << "the next chair's slots stay empty";
    EXPECT_EQ(r.referee.handSize(0), 9);
    // Three ti: the banker does not throw.
    EXPECT_TRUE(r.referee.getStatus() & ConsoleReferee::kStatusTurn);
    ASSERT_TRUE(r.finishGame());
    ASSERT_NO_FATAL_FAILURE(expectAllCardsAccounted(r.referee));
}

TEST_F(ConsoleRefereeTest, ABankerWithTwoFoursDoesNotThrow) {
    huzitest::Deck deck;
    std::vector<std::vector<int>> hands(3);
    hands[1] = cards(deck, "4 4 4 4 A8 A8 A8 A8 1 3 5 7 9 A1 A3 A5 A9 2 6 A2");
    ConsoleRunner r;
    r.referee.setTracing(true);
    r.referee.stackNextDeal(dealOf(hands, deck.Take(17)), 1);
    r.referee.startGame();
    while (r.referee.pendingStep() != Step::ClearOneCard && r.advance(false)) {}
    EXPECT_TRUE(r.referee.getStatus() & ConsoleReferee::kStatusTurn);
    EXPECT_FALSE(r.referee.getStatus() & ConsoleReferee::kStatusThrow);
    r.advance(false);  // the extra card goes into the banker's hand
    EXPECT_EQ(r.referee.pendingStep(), Step::CostCards);
    r.advance(false);
    // The banker's next chair, chair 0, turns the first card.
    EXPECT_EQ(r.referee.trace().back(), "ReqConsoleTurnOneCard 0");
}

TEST_F(ConsoleRefereeTest, AComputerChairWithNothingToThrowPassesTheTurn) {
    ConsoleRunner r;
    r.referee.stackNextDeal({}, 1);
    r.referee.startGame();
    while (r.referee.pendingStep() != Step::ThrowOneCard && r.advance(false)) {}
    ASSERT_EQ(r.referee.pendingStep(), Step::ThrowOneCard);
    const int chair = r.referee.getCurrentChair();
    ConsoleRefereeProbe::emptyHand(r.referee, chair);
    r.advance(false);
    EXPECT_EQ(r.referee.pendingStep(), Step::CostCards);
    r.advance(false);
    EXPECT_EQ(r.referee.getCurrentChair(), (chair + 2) % 3);
    EXPECT_EQ(r.referee.pendingStep(), Step::TurnOneCard);
}

}  // namespace
