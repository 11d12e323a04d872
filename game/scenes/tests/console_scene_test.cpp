// The offline table on screen: the game delegate's offline scene played as a
// player would, only by touches (the start button, dragging hand cards up to
// throw them, the operation buttons, the chi strips and the result dialog's
// buttons), on stepped frames and a fixed clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "core/Charset.h"
#include "core/NumberLabel.h"
#include "core/StringUtils.h"
#include "core/VisibleArea.h"
#include "engine/Menu.h"
#include "engine/Objects.h"
#include "engine/Ref.h"
#include "engine/TouchDispatcher.h"
#include "engine/UserDefault.h"
#include "framework/MyGameDelegate.h"
#include "framework/Random.h"
#include "game/panels/InfoPlane.h"
#include "game/panels/ResultCards.h"
#include "game/panels/ResultPlane.h"
#include "game/rules/MyCard.h"
#include "game/rules/MyCardManager.h"
#include "game/scenes/ConsoleScene.h"
#include "game/scenes/tests/TableChecks.h"
#include "hall/HallCore.h"
#include "hall/HallObjects.h"
#include "tests/support/CardTableFixture.h"
#include "tests/support/Gallery.h"

namespace {

using Wait = ConsoleReferee::Wait;

// Fixture for the tests below. It puts the hall, the strings and the clock into a known state
// before a test and undoes that afterwards. The helpers turn a wish such as "throw a card" into
// touches at screen points, and read the referee to see whether the touch had an effect.
class ConsoleSceneTest : public testsupport::CardTableTest {
protected:
    void SetUp() override {
        CardTableTest::SetUp();
        StringUtils::purgeStringUtils();
        StringUtils::loadString(StringUtils::kGameStringsFile);
        // The deal follows from this clock, so a fixed value gives the same cards on every run.
        // The whole-game test counts on that when it expects one chi and a hu.
        CRandom::SetClock([] { return 5001L; });
        // The lobby's offline room is the current room.
        IArea* area = IArea::create(CMyGameDelegate::kOfflineRoomId);
        // The room goes into the area and the area into the hall before the room is chosen by id,
        // so that the id names a room the hall holds.
        area->addRoom(IRoom::create(CMyGameDelegate::kOfflineRoomId));
        HallCore::sharedHallCore()->insertArea(area);
        HallCore::sharedHallCore()->setCurrentRoomById(CMyGameDelegate::kOfflineRoomId);
    }
    void TearDown() override {
        // The scene goes first, while the hall data it was opened with is still there. The current
        // room is then unset before the areas are dropped, and the pool is emptied last so that
        // objects waiting in it do not live on into the next test.
        director()->reset();
        HallCore::sharedHallCore()->setCurrentRoomById(-1);
        HallCore::sharedHallCore()->setAreas(nullptr);
        eng::AutoreleasePool::current()->clear();
        CRandom::SetClock({});
        StringUtils::purgeStringUtils();
        CardTableTest::TearDown();
    }

    // Runs one frame before asking the delegate for the table, so the scene is already running
    // when a test touches it. The result can be null, which the tests check.
    ConsoleScene* open() {
        director()->runWithScene(CMyGameDelegate::sharedGameDelegate()->getOfflineScene());
        frame();
        return CMyGameDelegate::sharedGameDelegate()->getConsoleScene();
    }
    // A frame counts as 0.25 seconds, so step(8) moves the game on by 2 seconds.
    static void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) director()->mainLoop(0.25f);
    }
    static eng::TouchDispatcher* touches() { return director()->getTouchDispatcher(); }
    // Began and ended use the same touch id and the same point, so this is a press without a drag.
    // The handlers run inside these calls, which lets a test check the outcome without stepping a
    // frame.
    static void tap(const eng::Point& p) {
        touches()->touchBegan(1, p);
        touches()->touchEnded(1, p);
    }
    // The centre of a node on the screen.
    static eng::Point centreOf(const eng::Node* node) {
        // Half the content size is a point in the node's own space. Touches are sent in screen
        // space, hence the conversion.
        const eng::Size s = node->getContentSize();
        return node->convertToWorldSpace(eng::Point(s.width / 2, s.height / 2));
    }
    // Returns null when the board, its menu or the item is missing. It does not look at
    // visibility, so callers first check that the referee offers the operation.
    static eng::Node* item(ConsoleScene* table, int tag) {
        eng::Node* board = table->getChildByTag(ConsoleScene::kTagOperationBoard);
        eng::Node* menu = board ? board->getChildByTag(ConsoleScene::kTagOperationMenu) : nullptr;
        return menu ? menu->getChildByTag(tag) : nullptr;
    }
    // Drags the top card of a hand column above the throw line; true when
    // the referee took a card.
    static bool throwByDrag(ConsoleScene* table) {
        MyCardManager* cards = table->huziCards();
        ConsoleReferee& referee = table->getReferee();
        // Columns are tried in turn, since the referee may refuse a card. Each entry is the lowest
        // card of its column, and the getUpper links lead to the top one.
        for (CMyCard* base : cards->getColumns()) {
            CMyCard* top = base;
            while (top->getUpper()) top = top->getUpper();
            const eng::Size s = top->getContentSize();
            const eng::Point grip = top->convertToWorldSpace(eng::Point(s.width / 2, s.height * 0.9f));
            // A smaller hand is the sign that the throw was accepted. A refused card leaves the
            // count as it was, and the next column is tried.
            const int before = referee.handSize(0);
            touches()->touchBegan(1, grip);
            touches()->touchMoved(1, eng::Point(grip.x, 520));
            touches()->touchEnded(1, eng::Point(grip.x, 520));
            // Returns at once, so one call throws at most one card and the loop does not go on
            // over columns that the throw may have changed.
            if (referee.handSize(0) < before) return true;
        }
        return false;
    }
    // Picks the first option of every chi strip that shows.
    static void pickOnStrips(ConsoleScene* table) {
        MyCardManager* cards = table->huziCards();
        ConsoleReferee& referee = table->getReferee();
        // The offer is read again before each strip. Once a pick completes the chi the offer is
        // gone and the loop ends, so a chi that needs one strip takes one tap and at most three
        // are made.
        for (int strip = 0; strip < 3 && (referee.getOffered() & ConsoleReferee::kOfferChi); ++strip) {
            eng::Array* options = cards->getStripCards(strip, 0);
            // A failed assertion here leaves this helper but not the calling test. The caller
            // notices because the referee is then still waiting for an answer.
            ASSERT_NE(options, nullptr);
            ASSERT_GT(options->count(), 0u);
            tap(centreOf(static_cast<eng::Node*>(options->objectAtIndex(0))));
        }
    }
    // The buttons of the result dialog, in the order it adds them: close,
    // restart, pay, help.
    static std::vector<eng::MenuItem*> dialogButtons(eng::Node* node) {
        std::vector<eng::MenuItem*> out;
        // Visits a node before its children and the children in their stored order, which is what
        // makes the index of a button meaningful. The std::function gives the lambda a name it can
        // call itself by.
        std::function<void(eng::Node*)> walk = [&](eng::Node* n) {
            if (auto* it = dynamic_cast<eng::MenuItem*>(n)) out.push_back(it);
            for (eng::Node* child : n->getChildren()) walk(child);
        };
        walk(node);
        return out;
    }
};

TEST_F(ConsoleSceneTest, AWholeGameIsPlayedByTouchesAndRestartsWithTheNextBanker) {
    ConsoleScene* table = open();
    ASSERT_NE(table, nullptr);
    tablechecks::expectTableBase(table);
    ConsoleReferee& referee = table->getReferee();
    eng::MenuItem* start = table->getMenuItem(ConsoleScene::kTagStartMenu, ConsoleScene::kTagStartItem);
    ASSERT_NE(start, nullptr);
    ASSERT_TRUE(start->isVisible());
    tap(centreOf(start));
    // Three chairs with 20 cards each make 60. The banker's extra card, the 61st, is not taken
    // yet.
    ASSERT_EQ(referee.getDeckPos(), 60) << "the start button deals";

    int throws = 0, offers = 0, chis = 0;
    bool dealShot = false, midShot = false;
    // Each round does one thing: throws a card, answers an offer or runs a frame. The limit turns
    // a stalled game into a failure at the GameOver check instead of an endless loop.
    for (int i = 0; i < 4000 && referee.waitingFor() != Wait::GameOver; ++i) {
        // The stock counts every card taken from it once the deal is over.
        if (referee.getDeckPos() > 60) {
            // With the extra card taken the position is 61 and the label must read 80 - 61 = "19".
            EXPECT_EQ(tablechecks::stockShown(table), std::to_string(80 - referee.getDeckPos()));
        }
        if (!midShot && referee.getDeckPos() >= 64 && referee.waitingFor() == Wait::PlayerThrow) {
            EXPECT_TRUE(testsupport::saveGalleryShot("offline_table_midgame"));
            midShot = true;
        }
        const Wait w = referee.waitingFor();
        // While the operation board is still in view no card is dragged. The round then falls
        // through to the last branch, and frames run until the board has gone.
        if (w == Wait::PlayerThrow && !table->getChildByTag(ConsoleScene::kTagOperationBoard)->isVisible()) {
            ASSERT_TRUE(throwByDrag(table)) << "no hand card could be dragged to the table";
            ++throws;
        } else if (w == Wait::PlayerOffer) {
            ++offers;
            const unsigned ops = referee.getOffered();
            // Hu comes before everything else, then the first chi, then peng, and anything left is
            // passed. When chi and peng are offered together, the first such offer is used for the
            // chi so that the strips are exercised.
            if (ops & ConsoleReferee::kOfferHu) {
                tap(centreOf(item(table, ConsoleScene::kTagHuItem)));
            } else if ((ops & ConsoleReferee::kOfferChi) && chis == 0) {
                tap(centreOf(item(table, ConsoleScene::kTagChiItem)));
                // The chi button alone does not answer the offer; the picks on the strips do.
                pickOnStrips(table);
                ++chis;
            } else if (ops & ConsoleReferee::kOfferPeng) {
                tap(centreOf(item(table, ConsoleScene::kTagPengItem)));
            } else {
                tap(centreOf(item(table, ConsoleScene::kTagPassItem)));
            }
            // The answer must take effect within the taps, with no frame in between. Without this
            // check a dead button would be tapped until the round limit.
            ASSERT_NE(referee.waitingFor(), Wait::PlayerOffer) << "the button did nothing";
        } else {
            step();
        }
        // Position 61 means the banker's extra card has been taken, and dealing() must be false so
        // that the picture does not show cards in flight.
        if (!dealShot && referee.getDeckPos() == 61 && !table->dealing()) {
            step(2);
            EXPECT_TRUE(testsupport::saveGalleryShot("offline_table_deal"));
            dealShot = true;
        }
    }
    ASSERT_EQ(referee.waitingFor(), Wait::GameOver);
    // This deal has the player throw, chi through the strips and lose to a hu.
    EXPECT_GT(throws, 0);
    // Exact because later chi offers are turned down, and because the fixed clock brings up at
    // least one.
    EXPECT_EQ(chis, 1);
    EXPECT_EQ(referee.getResult().gameWin.nResultKind, 1);
    step(8);
    eng::Node* dialog = table->getChildByTag(ConsoleScene::kTagResultDialog);
    ASSERT_NE(dialog, nullptr) << "the result dialog opens after the game";
    EXPECT_TRUE(testsupport::saveGalleryShot("offline_table_game_over"));

    // Read before the restart, because the tap below deals a new game in which this chair is
    // already the banker.
    const int nextBanker = referee.getNextBanker();
    const std::vector<eng::MenuItem*> buttons = dialogButtons(dialog);
    ASSERT_GE(buttons.size(), 2u);
    // Index 1 is the restart button, the second one the dialog adds.
    tap(centreOf(buttons[1]));
    step();
    EXPECT_EQ(table->getChildByTag(ConsoleScene::kTagResultDialog), nullptr);
    EXPECT_EQ(referee.getBanker(), nextBanker) << "the next game is dealt at once";
    EXPECT_EQ(referee.getDeckPos(), 60);
    // The stock is back in its place for the next game.
    eng::Node* count = table->getChildByTag(CHuziCardManager::kTagSurplusNumber);
    EXPECT_FLOAT_EQ(count->getPositionX(), visible_area::center().x + 50);
    EXPECT_FLOAT_EQ(count->getPositionY(), visible_area::origin().y + visible_area::size().height - 135);
    int games = 0;
    for (int c = 0; c < 3; ++c) games += referee.player(c).nWins + referee.player(c).nLosses + referee.player(c).nDraws;
    // One finished game gives each of the three players one win, loss or draw, so the sum is 3.
    // The game just dealt is not counted yet.
    EXPECT_EQ(games, 3);
}

// Here the referee plays the player's side itself, as the way through the game does not matter. A
// single game is played, so each total must equal that game's score change.
TEST_F(ConsoleSceneTest, TheBackKeyOnTheResultActsAsOkAndTheTotalsReachTheSeats) {
    ConsoleScene* table = open();
    ASSERT_NE(table, nullptr);
    ConsoleReferee& referee = table->getReferee();
    tap(centreOf(table->getMenuItem(ConsoleScene::kTagStartMenu, ConsoleScene::kTagStartItem)));
    // autoPlayStep returns false when it has nothing to do for the player, and a frame then lets
    // the table move on.
    for (int i = 0; i < 4000 && referee.waitingFor() != Wait::GameOver; ++i)
        if (!referee.autoPlayStep()) step();
    ASSERT_EQ(referee.waitingFor(), Wait::GameOver);
    step(8);
    ASSERT_NE(table->getChildByTag(ConsoleScene::kTagResultDialog), nullptr);
    // The session's offline players carry the totals the seats show.
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(CMyGameWinApp::sharedGpGameWinApp()->GetOffLineInfo(c)->nTotal,
                  referee.getResult().gameWin.nDepositDiffs[c]);
    const int nextBanker = referee.getNextBanker();
    // No frame is stepped after the key: closing the dialog and dealing the next game both happen
    // inside this call.
    director()->getKeypadDispatcher()->dispatchBackClicked();
    EXPECT_EQ(table->getChildByTag(ConsoleScene::kTagResultDialog), nullptr);
    EXPECT_EQ(referee.getDeckPos(), 60) << "the next game is dealt at once";
    EXPECT_EQ(referee.getBanker(), nextBanker);
}

}  // namespace

// The faces of the cards the result dialog draws.
namespace {

// Kept outside the fixture because the card maker is a plain function pointer and cannot carry
// state. Repeated faces are kept, so a card drawn twice can be told from one drawn once.
std::vector<int> g_drawnFaces;
// Notes the face, then passes the call on so that the dialog still gets a node to place.
eng::Node* recordingCard(int cardId, const char* frame) {
    g_drawnFaces.push_back(HUZI_CardFace(cardId));
    return createStandInResultCard(cardId, frame);
}

}  // namespace

TEST_F(ConsoleSceneTest, TheResultShowsTheWinnersLaidGroupsOnce) {
    ConsoleScene* table = open();
    ASSERT_NE(table, nullptr);
    ConsoleReferee& referee = table->getReferee();
    setResultCardMaker(&recordingCard);
    tap(centreOf(table->getMenuItem(ConsoleScene::kTagStartMenu, ConsoleScene::kTagStartItem)));
    bool checked = false;
    // Not every game suits the check, so games are played until one is won by a chair with laid
    // groups, 40 at most.
    for (int game = 0; game < 40 && !checked; ++game) {
        for (int i = 0; i < 4000 && referee.waitingFor() != Wait::GameOver; ++i)
            if (!referee.autoPlayStep()) step();
        ASSERT_EQ(referee.waitingFor(), Wait::GameOver);
        // Emptied after the game ends and before the frames that open the dialog, so the list
        // holds this dialog's cards and none from an earlier game.
        g_drawnFaces.clear();
        step(8);
        ASSERT_NE(table->getChildByTag(ConsoleScene::kTagResultDialog), nullptr);
        const _tagGAME_WIN_RESULT& result = referee.getResult();
        // The result kind is tested first, because nWinner is used as a chair index only for a won
        // game.
        if (result.gameWin.nResultKind == 1 && !referee.laidOf(result.nWinner).empty()) {
            // The dialog draws exactly the cards of the record, which holds
            // the laid groups and then the hand's.
            std::vector<int> expected;
            // Only the first nUnitCount groups belong to the record, and values of 0 or less in a
            // group are not cards.
            for (int u = 0; u < result.huDetails.nUnitCount; ++u)
                for (int v : result.huDetails.huUnits[u].nFaces)
                    if (v > 0) expected.push_back(v);
            // Both lists are sorted, so the drawing order does not matter but the number of each
            // face does. A laid group of three drawn twice would give six of that face against
            // three expected.
            std::sort(expected.begin(), expected.end());
            std::vector<int> drawn = g_drawnFaces;
            std::sort(drawn.begin(), drawn.end());
            EXPECT_EQ(drawn, expected);
            checked = true;
        }
        // Closes the dialog and deals the next game, which the following round of the loop plays.
        director()->getKeypadDispatcher()->dispatchBackClicked();
    }
    // Takes the recorder out again, so dialogs in later tests do not add to the list.
    setResultCardMaker(nullptr);
    EXPECT_TRUE(checked) << "no won game with laid groups was played";
}

namespace {

TEST_F(ConsoleSceneTest, ChatOfThePlayerAndTheComputersReachesTheirBubbles) {
    ConsoleScene* table = open();
    ASSERT_NE(table, nullptr);
    const std::vector<tablechecks::Sender> senders = {{0, 0, ConsoleScene::kTagChatTipOwnSeat},
                                                      {1, 1, ConsoleScene::kTagChatTipPrev},
                                                      {2, 2, ConsoleScene::kTagChatTipNext}};
    // The chat panel hands the table the GBK text of the chair's line.
    tablechecks::expectChatShown(table, senders, [&](int chair, const char* text) {
        // The named string keeps the bytes alive during the call, which takes a pointer to them.
        // The bubble is later compared with the UTF-8 text, so the check covers the way back from
        // GBK too.
        std::string gb = Charset::convertToString(Charset::kUtf8ToGbk, text);
        table->onChatFromTable(gb.data(), chair);
    });
}

TEST_F(ConsoleSceneTest, ATapOnAComputerSeatShowsItsInformationCard) {
    ConsoleScene* table = open();
    ASSERT_NE(table, nullptr);
    // The card is looked up by type among the table's direct children, and the same object serves
    // both seats.
    InfoPlane* card = nullptr;
    for (eng::Node* child : table->getChildren())
        if (auto* c = dynamic_cast<InfoPlane*>(child)) card = c;
    ASSERT_NE(card, nullptr);
    // Chair 0 is the player, so 1 and 2 are the computers. The second tap leaves the card hidden,
    // so the check for chair 2 does not pass merely because of chair 1.
    for (int chair : {1, 2}) {
        eng::Node* seat = table->getChildByTag(table->getPlayerTagByChair(chair));
        ASSERT_NE(seat, nullptr);
        tap(centreOf(seat));
        EXPECT_TRUE(card->isVisible()) << chair;
        EXPECT_EQ(card->getShownChair(), chair);
        // A second tap on the same seat puts it away.
        tap(centreOf(seat));
        EXPECT_FALSE(card->isVisible()) << chair;
    }
}

TEST_F(ConsoleSceneTest, APurchaseIsNotedForTheSafeBoxMove) {
    ConsoleScene* table = open();
    ASSERT_NE(table, nullptr);
    // The flag is stored outside the table and may still be set, so it is cleared first. Finding
    // it true afterwards then proves that onSuccess set it.
    eng::UserDefault::getInstance()->setBoolForKey("tagsTaskMoveDeposit", false);
    table->onSuccess("6", false);
    EXPECT_TRUE(eng::UserDefault::getInstance()->getBoolForKey("tagsTaskMoveDeposit"));
    EXPECT_EQ(table->getMoveDepositAmount(), 45000);
}

}  // namespace
