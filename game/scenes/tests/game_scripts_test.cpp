// Whole games at the plain table, scripted on the fake game server: each
// runs from the deal through the moves of its script (throws, turns and the
// operations: peng, pao of both kinds, sao, smelly sao, ti) to its ending (a
// hu by another chair, a self-drawn hu of the own chair, a drawn game), the
// result dialog and the next game; and the chi the player picks in the
// strips, with one, two or three groups in its request.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "core/GameConfig.h"
#include "core/GameData.h"
#include "core/InfoDialog.h"
#include "core/NumberLabel.h"
#include "core/VisibleArea.h"
#include "engine/Director.h"
#include "engine/Touch.h"
#include "game/panels/ResultPlane.h"
#include "game/rules/MyCard.h"
#include "game/scenes/tests/GameTableFixture.h"

using namespace gametable;

namespace {

// The own hand of the scripted games: small 1 twice, small 2 three times,
// small 3..10, big 1..7.
const std::vector<int> kScriptHand = {0, 10, 1, 11, 21, 2, 3, 4, 5, 6, 7, 8, 9, 40, 41, 42, 43, 44, 45, 46};

enum class Ending { kHuByOther, kSelfDrawn, kDrawn };

class GameScriptTest : public GameTableTest {
protected:
    int handCount() { return static_cast<int>(cards()->getHandCards()->count()); }
    int laidColumns(int chair) {
        return static_cast<int>(cards()->getLaidColumns(game->RUL_GetDrawIndexByChairNO(chair)).size());
    }
    // The laid groups of a chair, as the table keeps them and as it shows them.
    void expectLaid(int chair, std::size_t groups) {
        EXPECT_EQ(game->laidOf(chair).size(), groups) << "chair " << chair;
        EXPECT_EQ(laidColumns(chair), static_cast<int>(groups)) << "chair " << chair;
    }
    static void expectInView(eng::Node* node, const std::string& what) {
        ASSERT_NE(node, nullptr) << what;
        const eng::Size size = node->getContentSize();
        const eng::Point low = node->convertToWorldSpace(eng::Point(0, 0));
        const eng::Point high = node->convertToWorldSpace(eng::Point(size.width, size.height));
        const eng::Point o = eng::Director::getInstance()->getVisibleOrigin();
        const eng::Size v = eng::Director::getInstance()->getVisibleSize();
        EXPECT_GE(low.x, o.x) << what;
        EXPECT_GE(low.y, o.y) << what;
        EXPECT_LE(high.x, o.x + v.width) << what;
        EXPECT_LE(high.y, o.y + v.height) << what;
    }
    // The own turn from the stock, asked by the table itself.
    bool turnAsked(std::size_t n) {
        return stepUntil([&] { return sent(huzimsg::kTurnCard).size() >= n; });
    }
    // A tap on the table, in design units, through the table's own touch
    // handlers.
    void tap(const eng::Point& p) {
        testsupport::TestTouch touch(p);
        if (game->onTouchBegan(touch, nullptr)) game->onTouchEnded(touch, nullptr);
    }

    // Deals the hand and answers the dealt-done message with the start of
    // play: the first card goes to the banker, who throws next.
    void dealAndStart(int banker, int firstCard, const _tagCARDS_UNIT* startGroup = nullptr, int groupChair = 0) {
        enter();
        startGame(kScriptHand, banker);
        ASSERT_TRUE(stepUntil([&] { return !sent(huzimsg::kQiPai).empty(); }));
        EXPECT_TRUE(sent(huzimsg::kQiPai)[0].payload.empty());
        EXPECT_EQ(handCount(), 20);
        // The seats and the hand lie inside the visible area.
        for (int tag : {static_cast<int>(SkGame::kTagSeatOwn), static_cast<int>(Game::kTagSeatPrev),
                        static_cast<int>(Game::kTagSeatNext)})
            expectInView(game->getChildByTag(tag), "seat " + std::to_string(tag));
        for (eng::Ref* r : *cards()->getHandCards()) expectInView(static_cast<eng::Node*>(r), "hand card");
        if (banker == kOwn) testsupport::saveGalleryShot("game_table_script_deal");
        _tagHUZI_CARDQI qi = qiPai(banker, firstCard, 0x101);
        if (startGroup) qi.units[groupChair][0] = *startGroup;
        push(huzimsg::kQiPai, bytesOf(qi));
        // The banker's first card: into the own hand when the own chair deals.
        ASSERT_TRUE(stepUntil([&] { return cards()->getCautchCardID() == firstCard; }));
        ASSERT_TRUE(stepUntil([&] { return cards()->getCautchCardID() < 0; }));
        EXPECT_EQ(handCount(), banker == kOwn ? 21 : 20);
    }

    // The game-over record, then the dialog with the groups of the winner.
    void endGame(Ending ending, int winner, std::size_t winnerGroups) {
        _tagGAME_WIN_RESULT result{};
        result.gameWin.nResultKind = ending == Ending::kDrawn ? 2 : 1;
        result.nWinner = winner;
        result.huDetails.nSelfDraw = ending == Ending::kSelfDrawn ? 3 : 0;
        result.huDetails.nTotalPoints = 18;
        result.huDetails.nUnitCount = 1;
        result.huDetails.huUnits[0] = _tagHU_UNIT{HUZI_UNIT_KAN, {3, 3, 3, -1}};
        // The record carries every card as the game ended: 60 in the hands,
        // the last 20 in the stock. The table record from the entry is stale.
        for (int i = 0; i < 80; ++i) {
            _tagHUZI_CARD_INFO& c = result.cards[i];
            c.nCardID = i;
            c.nPlace = i < 60 ? 1 : 0;
            c.nChairNO = i % 3;
            app()->GetHuziTableInfo()->cards[i] = _tagHUZI_CARD_INFO{};
        }
        server.pushNotify(gamemsg::kGameWinResult, bytesOf(result));
        ASSERT_TRUE(stepUntil([&] { return !app()->IsGameRunning(); }));
        EXPECT_FALSE(visible(game, Game::kTagOperationBoard));
        EXPECT_EQ(game->getChildByTag(Game::kTagResultDialog), nullptr);  // 2 s later
        ASSERT_TRUE(stepUntil([&] { return game->getChildByTag(Game::kTagResultDialog) != nullptr; }));
        const _tagGAME_WIN_RESULT shown = game->resultForDialog(*app()->GetHuziGameInfo()->GetGameWin());
        EXPECT_EQ(shown.huDetails.nUnitCount, ending == Ending::kDrawn ? 1 : 1 + static_cast<int>(winnerGroups));
        // The hands of the game are laid out open; the own hand view is hidden.
        for (int seat = 0; seat < 3; ++seat)
            EXPECT_NE(game->getChildByTag(CHuziCardManager::kTagSettlementHand + seat), nullptr) << seat;
        // The stock's count stands under the top with what was left.
        auto* left = dynamic_cast<NumberLabel*>(game->getChildByTag(CHuziCardManager::kTagSurplusNumber));
        ASSERT_NE(left, nullptr);
        EXPECT_TRUE(left->isVisible());
        EXPECT_EQ(left->getDigits(), "20");
        EXPECT_FLOAT_EQ(left->getPositionY(), visible_area::origin().y + visible_area::size().height - 185);
        EXPECT_FALSE(visible(game, CHuziCardManager::kTagSurplusPicture));
        EXPECT_FALSE(cards()->getHandCards()->count() > 0 &&
                     static_cast<eng::Node*>(cards()->getHandCards()->objectAtIndex(0))->isVisible());
    }

    // The dialog's OK: a new game, start pressed for the player.
    void restart() {
        const int starts = server.countOf(gamemsg::kStartGameEx);
        auto* dialog = dynamic_cast<ResultPlane*>(game->getChildByTag(Game::kTagResultDialog));
        ASSERT_NE(dialog, nullptr);
        dialog->menuSureCallback(nullptr);
        EXPECT_EQ(game->getChildByTag(Game::kTagResultDialog), nullptr);
        ASSERT_TRUE(testsupport::pumpUntil([&] { return server.countOf(gamemsg::kStartGameEx) > starts; }));
        for (int chair = 0; chair < 3; ++chair) EXPECT_TRUE(game->laidOf(chair).empty());
        EXPECT_EQ(game->getChildByTag(CHuziCardManager::kTagSettlementStock), nullptr);
        EXPECT_FALSE(game->getClock()->isVisible());
    }

public:
    // ---- the scripts: the moves of each game between the start of play and its end ----
    // The previous chair reveals a ti at the start and pengs the next chair's
    // card; the own chair passes on a peng it is offered, then is forced to pao
    // a turned card from the hand; the previous chair's turn makes a sao and its
    // card is a pao onto its peng; the previous chair wins on the next chair's card.
    static void huByAnotherChair(GameScriptTest& t) {
        const _tagCARDS_UNIT ti = unit({59, 69, 79, 49}, kPrev, HUZI_UNIT_TI);
        t.dealAndStart(kNext, 47, &ti, kPrev);
        if (t.HasFatalFailure()) return;
        t.expectLaid(kPrev, 1);
        // The next chair throws; the own chair may peng it but passes.
        t.push(huzimsg::kThrowCard, bytesOf(t.thrown(kNext, 20, kPrev, 0x1, HUZI_FLAG_PENG)));
        ASSERT_TRUE(t.stepUntil([&] { return itemEnabled(t.game, Game::kTagPassItem); }));
        EXPECT_TRUE(itemEnabled(t.game, Game::kTagPengItem));
        EXPECT_FALSE(itemEnabled(t.game, Game::kTagChiItem));
        t.game->menuPassCallback(nullptr);
        ASSERT_TRUE(t.waitSent(huzimsg::kPass));
        EXPECT_TRUE(t.sent(huzimsg::kPass)[0].payload.empty());
        EXPECT_FALSE(visible(t.game, Game::kTagOperationBoard));
        // The previous chair pengs it: the clock goes to that seat.
        t.push(huzimsg::kOperate, bytesOf(t.operated(kPrev, {unit({20, 30, 50}, kPrev, HUZI_UNIT_PENG)}, 0x101)));
        ASSERT_TRUE(t.stepUntil([&] { return t.game->laidOf(kPrev).size() == 2; }));
        t.run(1.0);
        t.expectLaid(kPrev, 2);
        EXPECT_TRUE(t.game->getClock()->isVisible());
        expectInView(t.game->getClock(), "clock");
        EXPECT_EQ(t.app()->GetHuziGameInfo()->GetCurrentChairNO(), kPrev);
        // It throws; the own chair follows and asks for its turn by itself.
        t.push(huzimsg::kThrowCard, bytesOf(t.thrown(kPrev, 58, kPrev, 0x401)));
        ASSERT_TRUE(t.turnAsked(1));
        EXPECT_TRUE(t.sent(huzimsg::kTurnCard)[0].payload.empty());
        // The own turn brings small 2, which the own hand holds three times: a
        // forced pao from the hand, requested without a button.
        t.push(huzimsg::kTurnCard, bytesOf(t.turned(kOwn, 31, 0x1, HUZI_FLAG_PAO_HAND)));
        ASSERT_TRUE(t.waitSent(huzimsg::kOperate));
        const _tagHUZI_CARDOPE pao = payloadOperation(t.sent(huzimsg::kOperate)[0]);
        EXPECT_EQ(t.sent(huzimsg::kOperate)[0].payload.size(), 100u);
        EXPECT_EQ(pao.nUnitCount, 1);
        EXPECT_EQ(pao.units[0].nKind, HUZI_UNIT_PAO_HAND);
        EXPECT_EQ(pao.units[0].nCardIDs[0], 31);
        EXPECT_EQ(pao.units[0].nCardIDs[1], -1);
        EXPECT_EQ(pao.nChairNO, 0);
        EXPECT_EQ(pao.nHuPoints[0], 0);
        EXPECT_FALSE(visible(t.game, Game::kTagOperationBoard));
        t.push(huzimsg::kOperate, bytesOf(t.operated(kOwn, {unit({1, 11, 21, 31}, kOwn, HUZI_UNIT_PAO_HAND)}, 0x101)));
        ASSERT_TRUE(t.stepUntil([&] { return t.game->laidOf(kOwn).size() == 1; }));
        t.run(1.0);
        EXPECT_EQ(t.handCount(), 17);
        t.expectLaid(kOwn, 1);
        EXPECT_EQ(t.game->getPendingOperation(), 0);
        // The own throw, then the next chair's turn makes a sao there.
        int card = 9;
        eng::NotificationCenter::getInstance()->postNotification("ConsoleThrowOneCard", &card);
        ASSERT_TRUE(t.waitSent(huzimsg::kThrowCard));
        t.push(huzimsg::kThrowCard, bytesOf(t.thrown(kOwn, 9, kOwn, 0x401)));
        ASSERT_TRUE(t.stepUntil([&] { return t.handCount() == 16; }));
        EXPECT_EQ(t.app()->GetHuziGameInfo()->GetCurrentChairNO(), kNext);  // moved on past the own seat
        _tagHUZI_CARDTURN sao = t.turned(kNext, 35, 0x101);
        sao.unit = unit({15, 25, 35}, kNext, HUZI_UNIT_SAO);
        t.push(huzimsg::kTurnCard, bytesOf(sao));
        ASSERT_TRUE(t.stepUntil([&] { return t.game->laidOf(kNext).size() == 1; }));
        t.run(1.0);
        t.expectLaid(kNext, 1);
        // The previous chair paos the next chair's card onto its peng.
        t.push(huzimsg::kThrowCard, bytesOf(t.thrown(kNext, 40, kPrev, 0x1)));
        ASSERT_TRUE(t.stepUntil([&] { return t.cards()->getThrowCardID() == 40; }));
        t.push(huzimsg::kOperate,
               bytesOf(t.operated(kPrev, {unit({20, 30, 50, 40}, kPrev, HUZI_UNIT_PAO_LAYOUT)}, 0x1)));
        // The card flies onto the group and leaves no discard.
        ASSERT_TRUE(t.stepUntil([&] { return t.cards()->getThrowCardID() == -1; }));
        t.run(1.0);
        t.expectLaid(kPrev, 2);  // the peng became a pao in place
        const std::vector<CMyCard*> columns = t.cards()->getLaidColumns(t.game->RUL_GetDrawIndexByChairNO(kPrev));
        int paoCards = 0;
        for (CMyCard* c = columns.back(); c; c = c->getUpper()) ++paoCards;
        EXPECT_EQ(paoCards, 4);
        testsupport::saveGalleryShot("game_table_script_midgame");
    }

    // The own chair deals; the next chair's turn makes a smelly sao and its
    // next turn a ti; the own chair's own turn can hu and the player presses hu.
    static void selfDrawnHu(GameScriptTest& t) {
        t.dealAndStart(kOwn, 47);
        if (t.HasFatalFailure()) return;
        ASSERT_TRUE(t.stepUntil([&] { return t.game->getChildByTag(Game::kTagThrowHint) != nullptr; }));
        int card = 47;
        eng::NotificationCenter::getInstance()->postNotification("ConsoleThrowOneCard", &card);
        ASSERT_TRUE(t.waitSent(huzimsg::kThrowCard));
        EXPECT_EQ(t.sent(huzimsg::kThrowCard)[0].payload, std::string("\x2f\0\0\0", 4));
        t.push(huzimsg::kThrowCard, bytesOf(t.thrown(kOwn, 47, kOwn, 0x401)));
        ASSERT_TRUE(t.stepUntil([&] { return t.handCount() == 20; }));
        _tagHUZI_CARDTURN smelly = t.turned(kNext, 36, 0x401);
        smelly.unit = unit({16, 26, 36}, kNext, HUZI_UNIT_SMELLY_SAO);
        t.push(huzimsg::kTurnCard, bytesOf(smelly));
        ASSERT_TRUE(t.stepUntil([&] { return t.laidColumns(kNext) == 1; }));
        _tagHUZI_CARDTURN ti = t.turned(kPrev, 38, 0x401);
        ti.unit = unit({18, 28, 38, 48}, kPrev, HUZI_UNIT_TI);
        t.push(huzimsg::kTurnCard, bytesOf(ti));
        ASSERT_TRUE(t.stepUntil([&] { return t.laidColumns(kPrev) == 1; }));
        t.expectLaid(kNext, 1);
        // The own turn from the stock, asked by the table, can hu.
        ASSERT_TRUE(t.turnAsked(1));
        t.push(huzimsg::kTurnCard, bytesOf(t.turned(kOwn, 57, 0x1, HUZI_FLAG_HU)));
        ASSERT_TRUE(t.stepUntil([&] { return itemEnabled(t.game, Game::kTagHuItem); }));
        EXPECT_TRUE(itemEnabled(t.game, Game::kTagPassItem));
        EXPECT_EQ(t.cards()->getCautchCardID(), 57);
        t.game->menuHuCallback(nullptr);
        ASSERT_TRUE(t.waitSent(huzimsg::kHu));
        EXPECT_TRUE(t.sent(huzimsg::kHu)[0].payload.empty());
        EXPECT_FALSE(visible(t.game, Game::kTagOperationBoard));
    }

    // Nobody wins: turns with a peng by the next chair and a chi of two groups
    // by the own chair's neighbour, a sao of the own chair, and the stock runs out.
    static void drawnGame(GameScriptTest& t) {
        t.dealAndStart(kPrev, 50);
        if (t.HasFatalFailure()) return;
        t.push(huzimsg::kThrowCard, bytesOf(t.thrown(kPrev, 50, kPrev, 0x401)));
        ASSERT_TRUE(t.turnAsked(1));
        _tagHUZI_CARDTURN sao = t.turned(kOwn, 24, 0x101);
        sao.unit = unit({4, 14, 24}, kOwn, HUZI_UNIT_SAO);
        t.push(huzimsg::kTurnCard, bytesOf(sao));
        ASSERT_TRUE(t.stepUntil([&] { return t.laidColumns(kOwn) == 1; }));
        t.push(huzimsg::kOperate, bytesOf(t.operated(kNext, {unit({51, 61, 71}, kNext, HUZI_UNIT_PENG)}, 0x101)));
        t.push(
            huzimsg::kOperate,
            bytesOf(t.operated(
                kPrev, {unit({52, 53, 54}, kPrev, HUZI_UNIT_CHI), unit({62, 63, 64}, kPrev, HUZI_UNIT_CHI)}, 0x101)));
        ASSERT_TRUE(t.stepUntil([&] { return t.laidColumns(kPrev) == 2 && t.laidColumns(kNext) == 1; }));
        t.expectLaid(kOwn, 1);
    }
};

struct Script {
    const char* name;
    Ending ending;
    int winner;
    std::size_t winnerGroups;
    std::function<void(GameScriptTest&)> play;
};
void PrintTo(const Script& script, std::ostream* os) { *os << script.name; }

// The moves of each game between the start of play and its end.
class WholeGames : public GameScriptTest, public ::testing::WithParamInterface<Script> {};

TEST_P(WholeGames, FromTheDealToTheNextGame) {
    const Script& script = GetParam();
    script.play(*this);
    if (HasFatalFailure()) return;
    endGame(script.ending, script.winner, script.winnerGroups);
    if (HasFatalFailure()) return;
    testsupport::saveGalleryShot(std::string("game_table_script_over_") + script.name);
    restart();
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, WholeGames,
    ::testing::Values(Script{"hu_by_another_chair", Ending::kHuByOther, kPrev, 2, &GameScriptTest::huByAnotherChair},
                      Script{"self_drawn", Ending::kSelfDrawn, kOwn, 0, &GameScriptTest::selfDrawnHu},
                      Script{"drawn", Ending::kDrawn, -1, 0, &GameScriptTest::drawnGame}),
    [](const ::testing::TestParamInfo<Script>& info) { return std::string(info.param.name); });

// A chi picked in the strips: a chi alone, with one bi group or with two;
// the request carries every group, the target card once, and hand cards
// each at most once.
struct ChiCase {
    std::vector<int> hand;  // the target is small 3 (id 22), thrown by the previous chair
    int groups;
};
void PrintTo(const ChiCase& c, std::ostream* os) { *os << c.groups << " groups"; }
class ChiStrips : public GameScriptTest, public ::testing::WithParamInterface<ChiCase> {};

TEST_P(ChiStrips, PickedGroupsGoInTheRequest) {
    const ChiCase& c = GetParam();
    enter();
    std::vector<int> hand = c.hand;
    // Big cards but no big 3, which would make a chi of its own with the target.
    for (int id : {40, 41, 43, 44, 45, 46, 47, 48, 49, 50, 51, 53, 54, 55, 56, 57, 58})
        if (hand.size() < 20) hand.push_back(id);
    startGame(hand, kPrev);
    ASSERT_TRUE(stepUntil([&] { return !sent(huzimsg::kQiPai).empty(); }));
    push(huzimsg::kThrowCard, bytesOf(thrown(kPrev, 22, kOwn, 0x1, HUZI_FLAG_CHI)));
    ASSERT_TRUE(stepUntil([&] { return itemEnabled(game, Game::kTagChiItem); }));
    EXPECT_EQ(cards()->getThrowCardID(), 22);
    game->menuChiCallback(nullptr);
    EXPECT_TRUE(visible(game, Game::kTagChiCloseMenu));
    EXPECT_FALSE(visible(game, Game::kTagOperationBoard));
    const int strips[] = {CHuziCardManager::kStripChi, CHuziCardManager::kStripBi, CHuziCardManager::kStripBiEx};
    for (int level = 0; level < c.groups; ++level) {
        EXPECT_TRUE(sent(huzimsg::kOperate).empty()) << "sent before strip " << level;
        // The first option that lays exactly one small 3, so every held
        // one still needs a group of its own.
        CMyCard* pick = nullptr;
        for (int i = 0; i < 6 && !pick; ++i) {
            eng::Array* option = cards()->getStripCards(strips[level], i);
            int threes = 0;
            for (eng::Ref* r : *option) {
                const int id = static_cast<CMyCard*>(r)->getId();
                threes += id < 40 && id % 10 == 2 ? 1 : 0;
            }
            if (threes == 1) pick = static_cast<CMyCard*>(option->objectAtIndex(0));
        }
        ASSERT_NE(pick, nullptr) << "strip " << level;
        EXPECT_TRUE(visible(game, Game::kTagChiBackground + level));
        tap(pick->getPosition());
    }
    ASSERT_TRUE(waitSent(huzimsg::kOperate));
    const _tagHUZI_CARDOPE chi = payloadOperation(sent(huzimsg::kOperate)[0]);
    EXPECT_EQ(chi.nUnitCount, c.groups);
    std::multiset<int> used;
    for (int g = 0; g < 3; ++g) {
        if (g >= c.groups) {
            EXPECT_EQ(chi.units[g].nCardIDs[0], -1) << g;
            continue;
        }
        for (int id : chi.units[g].nCardIDs)
            if (id >= 0) used.insert(id);
        EXPECT_NE(chi.units[g].nKind, 0) << g;
        EXPECT_EQ(chi.units[g].nChairNO, kOwn) << g;
    }
    // The target once, in the chi group; every other card from the hand, once.
    EXPECT_EQ(used.count(22), 1u);
    EXPECT_NE(std::find(std::begin(chi.units[0].nCardIDs), std::end(chi.units[0].nCardIDs), 22),
              std::end(chi.units[0].nCardIDs));
    for (int id : used) {
        if (id == 22) continue;
        EXPECT_EQ(used.count(id), 1u) << id;
        EXPECT_NE(std::find(hand.begin(), hand.end(), id), hand.end()) << id;
    }
    EXPECT_EQ(used.size(), static_cast<std::size_t>(3 * c.groups));
    EXPECT_EQ(game->getPendingOperation(), Game::kPendingChi);
    EXPECT_FALSE(visible(game, Game::kTagChiBackground));
    EXPECT_FALSE(visible(game, Game::kTagChiCloseMenu));
}

INSTANTIATE_TEST_SUITE_P(Groups, ChiStrips,
                         ::testing::Values(
                             // Small 1, 2, 4, 5, 6: the chi alone.
                             ChiCase{{0, 1, 3, 4, 5}, 1},
                             // Another small 3 held: a bi group with it.
                             ChiCase{{3, 4, 5, 12, 13, 14}, 2},
                             // Two more small 3s held, and big 3 twice: two bi groups.
                             ChiCase{{3, 13, 4, 14, 12, 32, 42, 52}, 3}),
                         [](const ::testing::TestParamInfo<ChiCase>& info) {
                             return std::to_string(info.param.groups) + "_groups";
                         });

}  // namespace

namespace {

// The idle countdown at a table nobody has started yet: its length from the
// enter reply (the second when both other players are ready), counted on
// the clock at the own seat, and the table left when it runs out; none for
// a length of 0. Pressing start stops it.
struct KickOffCase {
    const char* name;
    int first, second;  // the two durations of the enter reply
    bool othersReady;
    int seconds;  // the countdown shown; 0 none
    bool pressStart;
};
void PrintTo(const KickOffCase& c, std::ostream* os) { *os << c.name; }
class KickOff : public GameScriptTest, public ::testing::WithParamInterface<KickOffCase> {};

TEST_P(KickOff, CountsDownOnTheClockThenLeaves) {
    const KickOffCase& c = GetParam();
    std::string reply(FakeGameServer::kEnterReplySize, '\0');
    const int durations[2] = {c.first, c.second};
    std::memcpy(&reply[1080], durations, sizeof durations);
    if (c.othersReady) {
        const int ready = 2;
        for (int chair : {kNext, kPrev}) std::memcpy(&reply[20 + 4 * chair], &ready, 4);
    }
    const std::vector<Player> players = {{GameSession::kUserId, kOwn, GameSession::kTable, "me", 5000},
                                         {1002, kNext, GameSession::kTable, "east", 4000},
                                         {1003, kPrev, GameSession::kTable, "west", 3000}};
    server.setEnterAnswer(gamemsg::kEnterGameOK, FakeGameServer::withSoloTable(reply, GameSession::kTable, players));
    enter();
    Clock* clock = game->getClock();
    if (c.seconds == 0) {
        EXPECT_FALSE(clock->isVisible());
        run(3.0);
        EXPECT_FALSE(clock->isVisible());
        EXPECT_EQ(server.countOf(gamemsg::kLeaveGameEx), 0);
        return;
    }
    EXPECT_TRUE(clock->isVisible());
    EXPECT_EQ(game->getKickOffLeft(), c.seconds);
    expectInView(clock, "clock");
    run(1.0);
    EXPECT_EQ(game->getKickOffLeft(), c.seconds - 1);
    if (c.pressStart) {
        game->menuStartCallback(nullptr);
        EXPECT_FALSE(clock->isVisible());
        run(c.seconds + 1.0);
        EXPECT_TRUE(testsupport::pumpUntil([&] { return server.countOf(gamemsg::kStartGameEx) >= 1; }));
        EXPECT_EQ(server.countOf(gamemsg::kLeaveGameEx), 0);
        return;
    }
    EXPECT_EQ(server.countOf(gamemsg::kLeaveGameEx), 0);
    run(c.seconds - 0.5);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return server.countOf(gamemsg::kLeaveGameEx) == 1; }));
    EXPECT_FALSE(clock->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Durations, KickOff,
                         ::testing::Values(KickOffCase{"first_duration", 5, 2, false, 5, false},
                                           KickOffCase{"others_ready", 5, 2, true, 2, false},
                                           KickOffCase{"none", 0, 0, false, 0, false},
                                           KickOffCase{"start_pressed", 4, 2, false, 4, true}),
                         [](const ::testing::TestParamInfo<KickOffCase>& info) {
                             return std::string(info.param.name);
                         });

// A start the server refuses for the silver shows the start button again,
// with the dialog of the case: too little, or above the room's limit.
TEST_F(GameScriptTest, StartRefusedForTheSilverShowsStartAgainAndItsDialog) {
    enter();
    game->menuStartCallback(nullptr);
    eng::MenuItem* start = game->getMenuItem(SkGame::kTagStartMenu, SkGame::kTagStartItem);
    start->setVisible(false);
    game->getChildByTag(SkGame::kTagStartMenu)->setVisible(false);
    game->onStartFailed(3000, 0);
    EXPECT_TRUE(visible(game, SkGame::kTagStartMenu));
    EXPECT_TRUE(start->isVisible());
    EXPECT_NE(dynamic_cast<DepositNotDlg*>(game->getChildByTag(BaseGame::kTagDialog)), nullptr);
    game->removeChildByTag(BaseGame::kTagDialog);
    start->setVisible(false);
    game->onStartFailed(0, 5000);
    EXPECT_TRUE(start->isVisible());
    eng::Node* box = game->getChildByTag(BaseGame::kTagDialog);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(dynamic_cast<DepositNotDlg*>(box), nullptr);  // the message box with its two buttons
}

}  // namespace

namespace {

// The show-off popup of a won game by the result's wins, and the level-up
// at the seats whose points level rose.
TEST_F(GameScriptTest, ShowOffByTheWinsAndLevelUpsAtTheSeats) {
    enter();
    const struct {
        std::vector<int _tagHU_DETAILS::*> flags;  // hu result words set
        int points, streak;
        int kind, value;
    } cases[] = {
        {{&_tagHU_DETAILS::nFirstCard}, 20, 0, 1, 0},                                 // heavenly hu
        {{&_tagHU_DETAILS::nLastCard}, 20, 0, 2, 0},                                  // on the last card
        {{&_tagHU_DETAILS::nFirstCard, &_tagHU_DETAILS::nBigMultiple}, 20, 0, 3, 0},  // the big-card win takes over
        {{&_tagHU_DETAILS::nSmallMultiple}, 20, 0, 4, 0},                             // small cards
        {{}, 36, 5, 0, 0},                                                            // many points
        {{}, 35, 3, 5, 3},                                                            // a streak above 2
        {{}, 35, 2, 9, 0},                                                            // nothing to show
    };
    for (const auto& c : cases) {
        _tagGAME_WIN_RESULT result{};
        result.gameWin.nResultKind = 1;
        result.nWinner = kOwn;
        for (int _tagHU_DETAILS::*flag : c.flags) result.huDetails.*flag = 1;
        result.huDetails.nTotalPoints = c.points;
        result.nContinueWins[kOwn] = c.streak;
        int value = -1;
        EXPECT_EQ(game->showoffKind(result, value), c.kind) << c.points << " " << c.streak;
        EXPECT_EQ(value, c.value);
    }

    // The popup only with the QR code on, for a game the own chair won.
    GameConfig* config = GameData::sharedGameData()->getGameConfig();
    const GameConfig saved = *config;
    ASSERT_TRUE(config->loadFromText(R"({"mconfig": {"utils": {"qrcode": {"support": 1}}}})"));
    ASSERT_TRUE(config->isQrcodeSupport());
    _tagGAME_WIN_RESULT won{};
    won.gameWin.nResultKind = 1;
    won.nWinner = kOwn;
    won.huDetails.nFirstCard = 1;
    won.gameWin.nOldScores[kNext] = 39;  // level 0, then 1
    won.gameWin.nScoreDiffs[kNext] = 1;
    won.gameWin.nOldScores[kOwn] = 100;  // level 1 both times
    won.gameWin.nScoreDiffs[kOwn] = 10;
    _tagGAME_WIN_RESULT lost = won;
    lost.nWinner = kNext;
    game->OPE_ShowOff(lost);
    EXPECT_EQ(game->getChildByTag(Game::kTagShowoff), nullptr);
    game->OPE_ShowOff(won);
    EXPECT_NE(game->getChildByTag(Game::kTagShowoff), nullptr);
    run(10.5);
    EXPECT_EQ(game->getChildByTag(Game::kTagShowoff), nullptr);  // gone after 10 s
    *config = saved;
    game->OPE_ShowOff(won);
    EXPECT_EQ(game->getChildByTag(Game::kTagShowoff), nullptr);

    game->PlayerLevelup(won);
    EXPECT_NE(game->getChildByTag(Game::kTagLevelUp + game->RUL_GetDrawIndexByChairNO(kNext)), nullptr);
    EXPECT_EQ(game->getChildByTag(Game::kTagLevelUp), nullptr);
    EXPECT_TRUE(visible(game, Game::kTagChatTipNext));
}

}  // namespace
