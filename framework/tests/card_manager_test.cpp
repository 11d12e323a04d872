// The base card manager: the deal and its "DealDone", the hand layout, the
// sorts, the thrown cards, the touch selection, the automatic picks and the
// hint cycle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "core/NumberLabel.h"
#include "engine/NotificationCenter.h"
#include "engine/Objects.h"
#include "engine/Sprite.h"
#include "engine/ui/ScrollView.h"
#include "framework/BaseGame.h"
#include "framework/Card.h"
#include "framework/CardManager.h"
#include "framework/GameInfo.h"
#include "framework/GameWinApp.h"
#include "tests/support/CardTableFixture.h"
#include "tests/support/Gallery.h"

using testsupport::TestTouch;

namespace {

class CardScene : public BaseGame {
public:
    ENG_CREATE_FUNC(CardScene)
    CGameWinApp* GetGameWinApp() override { return nullptr; }
};

// The manager with the 54-card rule table the drag picks consult.
class DeckManager : public CCardManager {
public:
    explicit DeckManager(BaseGame* scene, int nDeckSize = 80, int nCardsLeft = 20, int nHandSize = 20)
        : CCardManager(scene, 32, nDeckSize, 3, 1, nCardsLeft, 90, 120, 80, 110, 29, nHandSize),
          table(-1, -1, 1, 3, 0, 0, 3, 54, 1, 64, 0, 0, 0, 0, nullptr, 30, 4, 2, 400, 0, 100, SK_GetCardIndex,
                SK_GetCardShape, SK_GetCardValue, SK_GetCardScore, SK_GetCardPRI, SK_GetIndexPRI) {}
    CSkTable* getTable() override { return &table; }
    CSKGameWinApp* getGameWinApp() override { return app; }
    CSkTable table;
    CSKGameWinApp* app = nullptr;
};

// A running game's state as the manager reads it: the status word and the
// public info (the chair of the cards on the table, then their unit).
class RunningGame : public CSKGameWinApp {
public:
    class Info : public CGameInfo {
    public:
        unsigned long status = 0;
        int IsGamePlaying() override { return 1; }
        int IsForbidDesert() override { return 0; }
        int IsChairReady(int) override { return 0; }
        unsigned long GetStatus() override { return status; }
        void SetStatus(unsigned long s) override { status = s; }
        int GetBoutCount() override { return 0; }
        int GetBaseDeposit() override { return 0; }
        int GetBaseScore() override { return 0; }
        int GetCurrentChairNO() override { return 0; }
        int GetBanker() override { return 0; }
        void ClearTableInfo() override {}
        void SetCurrentChairNO(int) override {}
        void NTF_StartGame(_tagSTART_GAME*) override {}
    };
    int GetTableChairCount() override { return 3; }
    CGameInfo* GetGameInfo() override { return &info; }
    void* GetPublicInfo() override { return publicInfo; }
    Info info;
    unsigned char publicInfo[4 + sizeof(_tagUNITE_TYPE)] = {};
};

std::vector<int> idsOf(eng::Array* cards) {
    std::vector<int> ids;
    if (!cards) return ids;
    for (eng::Ref* r : *cards) ids.push_back(static_cast<CCard*>(r)->getId());
    return ids;
}

std::vector<int> facesOf(eng::Array* cards) {
    std::vector<int> faces;
    for (int id : idsOf(cards)) faces.push_back(SK_GetCardIndex(id, 0));
    return faces;
}

_tagUNITE_TYPE unite(int type, int value, std::vector<int> ids) {
    _tagUNITE_TYPE u{};
    u.nCardType = type;
    u.nValue = value;
    u.nCardCount = static_cast<int>(ids.size());
    std::fill(std::begin(u.nCardIDs), std::end(u.nCardIDs), -1);
    std::copy(ids.begin(), ids.end(), u.nCardIDs);
    return u;
}

class CardManagerTest : public testsupport::CardTableTest {
protected:
    void SetUp() override {
        CardTableTest::SetUp();
        scene = CardScene::create();
        runWith(scene);
        manager = new DeckManager(scene);
        manager->init();
        manager->createCards();
    }
    void TearDown() override {
        eng::NotificationCenter::getInstance()->removeObserver(scene, "DealDone");
        manager->release();
        SK_InstallCardFunctions(SK_DefaultCardFunctions());
        CardTableTest::TearDown();
    }

    // The hand shown face up at once, in the manager's value order.
    void hand(std::vector<int> ids) { manager->showSelfCards(ids.data(), static_cast<int>(ids.size())); }
    CCard* card(int i) { return static_cast<CCard*>(manager->getHandCards()->objectAtIndex(i)); }
    eng::Point at(int i) { return card(i)->getPosition(); }
    int selectedCount() { return static_cast<int>(manager->getSelectedCards()->count()); }

    // A touch that begins on one point and ends on another through the
    // plain selection.
    bool drag(const eng::Point& from, const eng::Point& to) {
        TestTouch t(from);
        manager->testBeganMask(t);
        if (!(from == to)) {
            t.moveTo(to);
            manager->testTouchMoved(t, false);
        }
        const bool changed = manager->testTouchEnd(t, _tagUNITE_TYPE{});
        manager->setMoved(false);
        return changed;
    }

    CardScene* scene = nullptr;
    DeckManager* manager = nullptr;
};

TEST_F(CardManagerTest, DealOfEightyWithTwentyLeftPostsDealDoneOnceAfterTheLastMove) {
    int posted = 0;
    eng::NotificationCenter::getInstance()->addObserver(
        scene, [&](void*) { ++posted; }, "DealDone");
    std::vector<int> mine(20);
    for (int i = 0; i < 20; ++i) mine[i] = i;
    manager->setUserCards(mine.data(), 20);
    manager->beginDeal(0);
    int steps = 0;
    bool last = false;
    while (!last && steps < 100) {
        last = manager->dealCards(0);
        ++steps;
        frame();
    }
    EXPECT_EQ(steps, 60);  // the step that starts the 60th move ends the deal
    EXPECT_FALSE(manager->getDealSource()->isVisible());
    EXPECT_EQ(posted, 0);  // the last moves are still under way
    advance(0.3);
    EXPECT_EQ(posted, 1);
    advance(1.0);
    EXPECT_EQ(posted, 1);
    EXPECT_TRUE(manager->dealCards(0));  // a step after the end deals nothing more
    advance(0.5);
    EXPECT_EQ(posted, 1);
    // Dealt in the order of the ids, every seat's count label at 20.
    ASSERT_EQ(manager->getHandCards()->count(), 20u);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(card(i)->getId(), i);
    for (int tag : {CCardManager::kTagLeftCount, CCardManager::kTagRightCount}) {
        auto* label = dynamic_cast<NumberLabel*>(scene->getChildByTag(tag));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getDigits(), "20");
    }
    // The sorted ids go onto the dealt cards.
    manager->dealDone(mine.data(), 20);
    EXPECT_EQ(card(0)->getId(), 13);  // the aces lead, clubs before diamonds
    EXPECT_EQ(card(1)->getId(), 0);
    EXPECT_EQ(card(2)->getId(), 12);  // then the king
    testsupport::saveGalleryShot("card_manager_dealt_hand");
}

TEST_F(CardManagerTest, SortByValueAndByNum) {
    int out[5];
    const int mixed[5] = {53, 52, 0, 13, 12};
    manager->sortCardByValue(mixed, out, 5);
    EXPECT_EQ(std::vector<int>(out, out + 5), (std::vector<int>{53, 52, 13, 0, 12}));
    // Equal values: the higher suit first.
    const int ties[4] = {1, 40, 27, 14};
    manager->sortCardByValue(ties, out, 4);
    EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{40, 27, 14, 1}));

    int full[5] = {3, 16, 29, 5, 18};
    EXPECT_TRUE(manager->sortCardByNum(full, 5));
    EXPECT_EQ(std::vector<int>(full, full + 5), (std::vector<int>{29, 16, 3, 18, 5}));
    int broken[5] = {3, 16, 29, 5, 6};
    EXPECT_FALSE(manager->sortCardByNum(broken, 5));
    EXPECT_EQ(std::vector<int>(broken, broken + 5), (std::vector<int>{3, 16, 29, 5, 6}));
    int jokers[5] = {52, 53, 52, 0, 13};
    EXPECT_FALSE(manager->sortCardByNum(jokers, 5));  // the two jokers are different faces

    // A run shows its ace last; a three with a couple by shape.
    _tagUNITE_TYPE run = unite(SK_CT_ABT_SINGLE, 0, {0, 1, 2, 3, 4});
    int shown[64];
    manager->sortThrowCards(run, shown);
    EXPECT_EQ(std::vector<int>(shown, shown + 5), (std::vector<int>{4, 3, 2, 1, 0}));
    _tagUNITE_TYPE threeCouple = unite(SK_CT_THREE_COUPLE, 0, {5, 18, 3, 16, 29});
    manager->sortThrowCards(threeCouple, shown);
    EXPECT_EQ(std::vector<int>(shown, shown + 5), (std::vector<int>{29, 16, 3, 18, 5}));
}

TEST_F(CardManagerTest, CardSpacingFitsTheVisibleWidth) {
    float start = 0, step = 0;
    manager->computeCardinterval(20, start, step);
    EXPECT_FLOAT_EQ(step, 1176.0f / 19);
    EXPECT_FLOAT_EQ(start, 7);
    manager->computeCardinterval(10, start, step);
    EXPECT_FLOAT_EQ(step, 81);
    EXPECT_FLOAT_EQ(start, 235);
    manager->computeCardinterval(1, start, step);  // one card: centred, no division by zero
    EXPECT_FLOAT_EQ(start, (1280 - 81) / 2.0f);

    hand({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    for (int i = 0; i < 10; ++i) {
        EXPECT_FLOAT_EQ(card(i)->getPositionX(), 235 + i * 81 + 45);
        EXPECT_FLOAT_EQ(card(i)->getPositionY(), manager->baseLineY());
    }
    EXPECT_FLOAT_EQ(manager->baseLineY(), 5 + manager->getDealSource()->getContentSize().height / 2);
}

TEST_F(CardManagerTest, ThrownCardsOfASideSeatFoldIntoTwoRows) {
    std::vector<int> twelve = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    _tagUNITE_TYPE u = unite(SK_CT_BUG, 0, twelve);
    manager->createThrowCards(1, u);
    eng::Node* left = manager->getThrowNode(1);
    ASSERT_NE(left, nullptr);
    ASSERT_EQ(left->getChildrenCount(), 12u);
    // Sorted by value: ace, king, queen ... two; the 11th and 12th go to the
    // upper row, right to left, ending at column 9.
    auto* lastCard = static_cast<CCard*>(left->getChildren()[11]);
    auto* eleventh = static_cast<CCard*>(left->getChildren()[10]);
    EXPECT_EQ(lastCard->getPosition(), eng::Point(8 * 29, 55 + 60));
    EXPECT_EQ(eleventh->getPosition(), eng::Point(9 * 29, 55 + 60));
    EXPECT_EQ(static_cast<CCard*>(left->getChildren()[9])->getPosition(), eng::Point(9 * 29, 55));
    // The own seat's twelve cards are one row; a negative seat shows nothing.
    manager->createThrowCards(0, u);
    eng::Node* own = manager->getThrowNode(0);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(static_cast<CCard*>(own->getChildren()[11])->getPosition(), eng::Point(11 * 29, 55));
    manager->createThrowCards(-1, u);
    manager->clearThrowCards(-1);
    EXPECT_EQ(manager->getThrowNode(0), nullptr);
    EXPECT_EQ(manager->getThrowNode(1), nullptr);
    EXPECT_EQ(own->getParent(), nullptr);
}

TEST_F(CardManagerTest, AnotherSeatsCardsShowInRowsOfEightForTwoSeconds) {
    std::vector<int> ids;
    for (int i = 0; i < 12; ++i) ids.push_back(i);
    _tagUNITE_TYPE u = unite(SK_CT_BUG, 0, ids);
    manager->createOtherCards(1, u);
    eng::Node* shown = nullptr;
    for (eng::Node* child : scene->getChildren()) {
        if (child->getChildrenCount() == 12) shown = child;
    }
    ASSERT_NE(shown, nullptr);
    // Eight in the upper row; the last four end at column 7 of the lower row.
    EXPECT_EQ(shown->getChildren()[0]->getPosition(), eng::Point(0, 55 + 45));
    EXPECT_EQ(shown->getChildren()[11]->getPosition(), eng::Point(7 * 29, 55));
    EXPECT_EQ(shown->getChildren()[8]->getPosition(), eng::Point(4 * 29, 55));
    EXPECT_EQ(shown->getAnchorPoint(), eng::Point(0, 1));
    shown->retain();
    advance(2.1);
    EXPECT_EQ(shown->getParent(), nullptr);
    shown->release();
    manager->createOtherCards(-1, u);  // a negative seat shows nothing
}

TEST_F(CardManagerTest, BackIntoARunningGameShowsTheThrowOnTheTable) {
    RunningGame game;
    manager->app = &game;
    _tagUNITE_TYPE pair = unite(SK_CT_COUPLE, 5, {4, 17});
    std::memcpy(game.publicInfo + 4, &pair, sizeof pair);
    // No game running: only the pre-selection goes.
    hand({0, 1});
    manager->getPreSelection()->addObject(card(0));
    manager->opeGameDXXW(2);
    EXPECT_EQ(manager->getPreSelection()->count(), 0u);
    EXPECT_EQ(manager->getThrowNode(2), nullptr);
    game.GameRun();
    game.info.status = 0x100;  // a throw is awaited
    manager->opeGameDXXW(2);
    ASSERT_NE(manager->getThrowNode(2), nullptr);
    EXPECT_EQ(manager->getThrowNode(2)->getChildrenCount(), 2u);
    EXPECT_TRUE(scene->getChildByTag(CCardManager::kTagLeftPile)->isVisible());
    manager->app = nullptr;
}

TEST_F(CardManagerTest, OtherSeatCountsAndTheirLabels) {
    manager->beginDeal(0);
    auto* left = dynamic_cast<NumberLabel*>(scene->getChildByTag(CCardManager::kTagLeftCount));
    auto* right = dynamic_cast<NumberLabel*>(scene->getChildByTag(CCardManager::kTagRightCount));
    ASSERT_TRUE(left && right);
    manager->updateOtherCards(1, 5);
    EXPECT_EQ(left->getDigits(), "15");
    manager->updateOtherCards(2, 3);
    EXPECT_EQ(right->getDigits(), "17");
    manager->updateOtherCards(0, 1);  // any other seat counts on the right label
    EXPECT_EQ(right->getDigits(), "19");
    manager->updateOtherCards(1, 16);
    EXPECT_FALSE(left->isVisible());
}

TEST_F(CardManagerTest, TapAndDragSelection) {
    hand({0, 1, 2, 3, 4, 5});  // shown as 0 (ace), 5, 4, 3, 2, 1
    // A tap toggles one card up and back down.
    EXPECT_TRUE(drag(at(2), at(2)));
    advance(0.2);
    EXPECT_TRUE(card(2)->isSelected());
    EXPECT_FLOAT_EQ(card(2)->getPositionY(), manager->baseLineY() + 15);
    EXPECT_TRUE(drag(at(2), at(2)));
    advance(0.2);
    EXPECT_FALSE(card(2)->isSelected());
    EXPECT_FLOAT_EQ(card(2)->getPositionY(), manager->baseLineY());
    // A drag toggles the range it covers.
    EXPECT_TRUE(drag(at(1), at(3)));
    EXPECT_EQ(selectedCount(), 3);
    // Ending beside the hand, level with it: up to the last card.
    manager->selectCards(nullptr);
    EXPECT_TRUE(drag(at(4), eng::Point(at(5).x + 200, at(5).y)));
    EXPECT_EQ(selectedCount(), 2);
    // ... and left of it: down to the first.
    manager->selectCards(nullptr);
    EXPECT_TRUE(drag(at(1), eng::Point(at(0).x - 100, at(0).y)));
    EXPECT_EQ(selectedCount(), 2);
    EXPECT_TRUE(card(0)->isSelected());
    // A touch that began outside every card unselects the selection.
    EXPECT_TRUE(drag(eng::Point(640, 500), at(3)));
    EXPECT_EQ(selectedCount(), 0);
    EXPECT_FALSE(drag(eng::Point(640, 500), at(3)));
}

TEST_F(CardManagerTest, FollowingTapPicksCouplesAndThrees) {
    // Four fives (4, 17, 30, 43), two nines (8, 21) and a king.
    hand({4, 17, 30, 43, 8, 21, 12});
    auto tapOn = [&](int id, const _tagUNITE_TYPE& toBeat) {
        int index = 0;
        while (card(index)->getId() != id) ++index;
        TestTouch t(at(index));
        manager->testBeganMask(t);
        return manager->opeTouchEnded(toBeat, t);
    };
    // A couple to beat: a face held four times gives all four, whatever its priority.
    _tagUNITE_TYPE highCouple = unite(SK_CT_COUPLE, 12, {11, 24});
    EXPECT_EQ(idsOf(tapOn(17, highCouple)).size(), 4u);
    // A couple of nines beats a couple of sixes.
    manager->getPreSelection()->removeAllObjects();
    EXPECT_EQ(facesOf(tapOn(8, unite(SK_CT_COUPLE, 6, {5, 18}))), (std::vector<int>{9, 9}));
    // A three to beat: two nines pick nothing.
    manager->getPreSelection()->removeAllObjects();
    EXPECT_EQ(tapOn(21, unite(SK_CT_THREE, 3, {2, 15, 28})), nullptr);
}

TEST_F(CardManagerTest, FreeLeadDragPicksARunAndTheSameDragAgainPicksNothing) {
    // Threes to sevens (2..6) and a king (12), shown king first.
    hand({2, 3, 4, 5, 6, 12});
    auto dragPick = [&](int from, int to) {
        TestTouch t(at(from));
        manager->testBeganMask(t);
        t.moveTo(at(to));
        manager->testTouchMoved(t, false);
        eng::Array* pick = manager->opeSelectFirstCards(t);
        manager->setMoved(false);
        return pick;
    };
    EXPECT_EQ(facesOf(dragPick(1, 5)), (std::vector<int>{7, 6, 5, 4, 3}));
    EXPECT_EQ(dragPick(1, 5), nullptr);  // equal to the pre-selection: emptied
    EXPECT_EQ(manager->getPreSelection()->count(), 0u);
    EXPECT_EQ(dragPick(1, 5)->count(), 5u);
    // Fewer than five cards that make no run of singles or couples: nothing.
    EXPECT_EQ(dragPick(0, 2), nullptr);
}

TEST_F(CardManagerTest, TheSmallestUnitOfAFreeLeadRanksFacesNotCardIds) {
    // Three or fewer of the last card's face: that face.
    hand({4, 17, 12, 2});
    EXPECT_EQ(facesOf(manager->opeSeclectMinUnite()), std::vector<int>{3});
    // Four threes and four black jokers (four decks): the largest groups
    // compete, and a joker ranks above a three, so the threes lead.
    hand({2, 15, 28, 41, 52, 106, 160, 214, 4});
    EXPECT_EQ(facesOf(manager->opeSeclectMinUnite()), (std::vector<int>{3, 3, 3, 3}));
}

TEST_F(CardManagerTest, HintCycleOffersWholeGroupsThenEveryUnitThenWraps) {
    // Two threes (2, 15), a five (4) and a seven (6) against a single two.
    hand({2, 15, 4, 6});
    const _tagUNITE_TYPE two = unite(SK_CT_SINGLE, 2, {1});
    std::vector<int> offered;
    for (int press = 0; press < 8; ++press) {
        eng::Array* hint = manager->OnReMind(two);
        ASSERT_NE(hint, nullptr) << press;
        ASSERT_EQ(hint->count(), 1u) << press;
        offered.push_back(facesOf(hint)[0]);
    }
    EXPECT_EQ(offered, (std::vector<int>{5, 7, 3, 5, 7, 5, 7, 3}));
    manager->resetReMind();
    EXPECT_EQ(facesOf(manager->OnReMind(two)), std::vector<int>{5});
    // Nothing beats a joker single.
    EXPECT_TRUE(manager->havenoBigger(unite(SK_CT_SINGLE, 22, {53})));
    EXPECT_FALSE(manager->havenoBigger(two));
    EXPECT_EQ(manager->getBestHint().nCardType, 0);
    EXPECT_EQ(facesOf(manager->OnReMind2(two)), std::vector<int>{5});

    // The hint shown: its card raised in the hand.
    manager->resetReMind();
    manager->selectCards(manager->OnReMind(two));
    advance(0.2);
    testsupport::saveGalleryShot("card_manager_hint_shown");
}

int FaceOfTwenty(int id, unsigned int) { return id % 20 + 1; }

TEST_F(CardManagerTest, HintSearchLeavesTheDecodersOfTheTableInUse) {
    SK_CARD_FUNCTIONS other = SK_DefaultCardFunctions();
    other.pfnGetCardIndex = FaceOfTwenty;
    SK_InstallCardFunctions(other);
    hand({2, 15, 4, 6});
    EXPECT_NE(manager->OnReMind(unite(SK_CT_SINGLE, 2, {1})), nullptr);
    EXPECT_TRUE(manager->havenoBigger(unite(SK_CT_SINGLE, 22, {53})));
    EXPECT_EQ(SK_GetInstalledCardFunctions().pfnGetCardIndex, &FaceOfTwenty);
    EXPECT_EQ(SK_GetCardIndexEx(45), 6);
}

TEST_F(CardManagerTest, HintsWithEmptyHandAndResetRound) {
    EXPECT_FALSE(manager->havenoBigger(unite(SK_CT_SINGLE, 2, {1})));
    EXPECT_EQ(manager->OnReMind(unite(SK_CT_SINGLE, 2, {1})), nullptr);
    hand({0, 1, 2});
    manager->reset();
    EXPECT_EQ(manager->getHandCards()->count(), 0u);
    EXPECT_EQ(manager->getPreSelection()->count(), 0u);
}

}  // namespace
