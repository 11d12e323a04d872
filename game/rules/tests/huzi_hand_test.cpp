// The Huzi card sprites and the own hand: faces by id, the grouping into
// columns with masks and folding, the sort button, the layout after a
// throw, dragging between columns, the throw gesture and the deal of each
// variant.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/SpriteFrame.h"
#include "game/rules/tests/HuziCardsFixture.h"
#include "tests/support/Gallery.h"

using huzicards::HuziCardViewsTest;
using testsupport::TestTouch;

namespace {

// Whether a sprite shows the frame of that name.
bool shows(const eng::Node* node, const std::string& frame) {
    const auto* sprite = dynamic_cast<const eng::Sprite*>(node);
    const eng::SpriteFrame* f = eng::SpriteFrameCache::getInstance()->spriteFrameByName(frame);
    return sprite && f && sprite->isFrameDisplayed(f);
}
bool faceShows(const CMyCard* card, const std::string& frame) {
    return shows(card->getChildByTag(CMyCard::kTagFace), frame);
}

TEST_F(HuziCardViewsTest, CardFacesByIdAndOneFaceAtATime) {
    for (auto [id, frame] : std::vector<std::pair<int, const char*>>{{0, "game_cardhand_00.png"},
                                                                     {40, "game_cardhand_10.png"},
                                                                     {49, "game_cardhand_19.png"},
                                                                     {79, "game_cardhand_19.png"},
                                                                     {123, "game_cardhand_13.png"}}) {
        CMyCard* card = CMyCard::createWithID(id, "game_cardback.png");
        ASSERT_NE(card, nullptr);
        EXPECT_TRUE(faceShows(card, frame)) << id;
    }
    CMyCard* card = CMyCard::createWithID(5, "game_cardback.png");
    card->setId(45);
    int faces = 0;
    for (eng::Node* child : card->getChildren()) faces += child->getTag() == CMyCard::kTagFace ? 1 : 0;
    EXPECT_EQ(faces, 1);
    EXPECT_TRUE(faceShows(card, "game_cardhand_15.png"));
    card->setId(-1);  // no card: the back alone, no stale face
    EXPECT_EQ(card->getChildByTag(CMyCard::kTagFace), nullptr);
    EXPECT_TRUE(shows(card, "game_cardback.png"));

    // Overlays: the hand card has a mask and no light; the caught card a
    // cover over its face and light.
    card->showLight(true);
    EXPECT_EQ(card->getChildByTag(CMyCard::kTagLight), nullptr);
    ASSERT_NE(card->getChildByTag(CMyCard::kTagMask), nullptr);
    EXPECT_EQ(card->getChildByTag(CMyCard::kTagMask)->getOpacity(), 100);
    CMyCautchCard* caught = CMyCautchCard::createWithID(12, "game_cardcautch.png");
    EXPECT_TRUE(faceShows(caught, "game_cardcautch02.png"));
    caught->showFace(true);
    caught->showLight(true);
    EXPECT_TRUE(caught->getChildByTag(CMyCard::kTagCover)->isVisible());
    EXPECT_GT(caught->getChildByTag(CMyCard::kTagCover)->getZOrder(),
              caught->getChildByTag(CMyCard::kTagFace)->getZOrder());
    EXPECT_TRUE(faceShows(CMyLayoutCard::createWithID(52, "game_cardlayout.png"), "game_cardlayout12.png"));
    EXPECT_TRUE(faceShows(CMyCaluCard::createWithID(9, "game_cardcalu.png"), "game_cardcalu09.png"));
}

struct GroupingCase {
    const char* name;
    bool zelt;
    std::vector<int> ids;
    std::vector<std::vector<int>> columns;  // ids from each base up, left to right
};

TEST_F(HuziCardViewsTest, HandGroupsIntoColumnsMasksAndFolds) {
    const std::vector<GroupingCase> cases = {
        // One of a value in each shape: one column, the small card at the bottom.
        {"twins big first", false, {43, 3}, {{3, 43}}},
        {"twins small first", false, {3, 43}, {{3, 43}}},
        // Larger groups first, then by face; a single joins its twin pair.
        {"groups", false, {5, 0, 10, 20, 42, 52, 2}, {{0, 10, 20}, {42, 52, 2}, {5}}},
        // Twelve columns with two 2-card columns: the last two lone singles
        // go onto them.
        {"fold to ten",
         false,
         {1, 11, 2, 12, 40, 50, 60, 41, 51, 61, 71, 0, 3, 4, 5, 6, 7, 8, 9},
         {{41, 51, 61, 71}, {40, 50, 60}, {1, 11, 9}, {2, 12, 8}, {0}, {3}, {4}, {5}, {6}, {7}}},
        // The product variant folds to eight columns.
        {"fold to eight",
         true,
         {1, 11, 2, 12, 0, 4, 5, 6, 7, 8, 9},
         {{1, 11, 9}, {2, 12}, {0}, {4}, {5}, {6}, {7}, {8}}},
    };
    for (const GroupingCase& c : cases) {
        table(c.zelt);
        hand(c.ids);
        EXPECT_EQ(columns(), c.columns) << c.name;
        manager->release();
        manager = nullptr;
        restartDirector();
    }
}

TEST_F(HuziCardViewsTest, ThreeOfAFaceIsMaskedAndCannotBeDragged) {
    table(false);
    hand({0, 10, 20, 5});
    CMyCard* three = handCardWithId(10);
    EXPECT_FALSE(three->isClickable());
    EXPECT_TRUE(three->getChildByTag(CMyCard::kTagMask)->isVisible());
    TestTouch t(three->getPosition());
    EXPECT_FALSE(manager->ccTouchBegan(t, nullptr));
    EXPECT_TRUE(handCardWithId(5)->isClickable());
}

TEST_F(HuziCardViewsTest, ColumnsAreCentredAndCloseUpAfterAThrow) {
    table(false);
    hand({0, 10, 5, 6, 7});  // four columns: the pair and three singles
    const float w = manager->getCardWidth();
    std::vector<CMyCard*> bases = manager->getColumns();
    ASSERT_EQ(bases.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(bases[i]->getPositionX(), 340 + (10 - 4) * w / 2 + i * w);
    CMyCard* upper = bases[0]->getUpper();
    EXPECT_FLOAT_EQ(upper->getPositionY(), bases[0]->getPositionY() + (manager->getCardHeight() - 25));
    EXPECT_LT(upper->getZOrder(), bases[0]->getZOrder());  // the lower card covers the one above
    manager->removeThrowCards(6);
    bases = manager->getColumns();
    ASSERT_EQ(bases.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(bases[i]->getPositionX(), 340 + (10 - 3) * w / 2 + i * w);
    EXPECT_EQ(bases[2]->getId(), 7);
    // The card above a base that leaves becomes the base in its place.
    manager->removeThrowCards(0);
    EXPECT_EQ(columns().front(), std::vector<int>{10});
}

TEST_F(HuziCardViewsTest, SortButtonAlternatesGroupingAndFaceOrder) {
    table(false);
    hand({5, 0, 10, 20, 2});
    const auto grouped = columns();
    EXPECT_EQ(grouped.front(), (std::vector<int>{0, 10, 20}));
    manager->OnSortHand();  // the first press keeps the grouping of the deal
    EXPECT_EQ(columns(), grouped);
    manager->OnSortHand();  // then by face only
    EXPECT_EQ(columns(), (std::vector<std::vector<int>>{{0, 10, 20}, {2}, {5}}));
    manager->OnSortHand();
    EXPECT_EQ(columns(), grouped);
}

TEST_F(HuziCardViewsTest, DraggingBetweenColumns) {
    table(false);
    hand({0, 10, 20, 1, 11, 2, 3});  // a masked three, a pair, two singles
    auto dragCard = [&](int id, const eng::Point& to) {
        CMyCard* card = handCardWithId(id);
        TestTouch t(card->getPosition());
        EXPECT_TRUE(manager->ccTouchBegan(t, nullptr));
        t.moveTo(to);
        manager->ccTouchMoved(t, nullptr);
        manager->ccTouchEnded(t, nullptr);
    };
    // A single dropped on the pair's column joins it.
    dragCard(3, handCardWithId(11)->getPosition());
    EXPECT_EQ(columns()[1], (std::vector<int>{1, 11, 3}));
    // A full column (three cards) sends the next one back.
    dragCard(2, handCardWithId(11)->getPosition());
    EXPECT_EQ(columns()[1], (std::vector<int>{1, 11, 3}));
    EXPECT_EQ(columns().back(), std::vector<int>{2});
    // A card taken off a column and dropped right of the hand stands alone at the end.
    dragCard(3, eng::Point(1200, 100));
    EXPECT_EQ(columns().back(), std::vector<int>{3});
    EXPECT_FLOAT_EQ(handCardWithId(3)->getPositionY(), handCardWithId(2)->getPositionY());  // back on the hand's line
    EXPECT_EQ(columns()[1], (std::vector<int>{1, 11}));
    // Dropped on its own column's top (itself): back where it was.
    dragCard(11, handCardWithId(11)->getPosition() + eng::Point(0, 5));
    EXPECT_EQ(columns()[1], (std::vector<int>{1, 11}));
    // A tap on a base leaves it selected with its mask shown.
    CMyCard* single = handCardWithId(2);
    TestTouch tap(single->getPosition());
    manager->ccTouchBegan(tap, nullptr);
    manager->ccTouchEnded(tap, nullptr);
    EXPECT_EQ(manager->getSelectedCard(), 2);
    EXPECT_TRUE(single->getChildByTag(CMyCard::kTagMask)->isVisible());
}

TEST_F(HuziCardViewsTest, AtTheColumnLimitAStackedCardStaysButALoneCardMovesToAnEnd) {
    // Ten columns at the 3-seat table, eight at the 4-seat one: a pair and singles.
    for (bool zelt : {false, true}) {
        table(zelt);
        const int limit = zelt ? 8 : 10;
        std::vector<int> ids = {0, 10};
        for (int id = 1; id < limit; ++id) ids.push_back(id);
        hand(ids);
        ASSERT_EQ(manager->getColumnCount(), limit);
        CMyCard* stacked = handCardWithId(10);
        TestTouch t(stacked->getPosition());
        ASSERT_TRUE(manager->ccTouchBegan(t, nullptr));
        t.moveTo(eng::Point(1250, 60));
        manager->ccTouchMoved(t, nullptr);
        manager->ccTouchEnded(t, nullptr);
        EXPECT_EQ(manager->getColumnCount(), limit) << zelt;
        EXPECT_EQ(columns().front(), (std::vector<int>{0, 10})) << zelt;
        // A lone card moves from the right end to the left one.
        CMyCard* last = handCardWithId(limit - 1);
        TestTouch m(last->getPosition());
        ASSERT_TRUE(manager->ccTouchBegan(m, nullptr));
        m.moveTo(eng::Point(10, 60));
        manager->ccTouchMoved(m, nullptr);
        manager->ccTouchEnded(m, nullptr);
        EXPECT_EQ(columns().front(), std::vector<int>{limit - 1}) << zelt;
        manager->release();
        manager = nullptr;
        restartDirector();
    }
}

TEST_F(HuziCardViewsTest, DropAboveTheLineThrowsOnlyOnTheOwnTurnWithTheBoardHidden) {
    table(false);
    hand({0, 10, 20, 5, 6});
    std::vector<int> thrown;
    eng::NotificationCenter::getInstance()->addObserver(
        observer, [&](void* object) { thrown.push_back(*static_cast<int*>(object)); }, "ConsoleThrowOneCard");
    CGameInfo* info = CMyGameWinApp::sharedGpGameWinApp()->GetGameInfo();
    const int own = CMyGameWinApp::sharedGpGameWinApp()->GetChairNO();
    auto throwCard = [&](int id) {
        CMyCard* card = handCardWithId(id);
        const eng::Point start = card->getPosition();
        TestTouch t(start);
        if (!manager->ccTouchBegan(t, nullptr)) return false;
        t.moveTo(eng::Point(640, 450));
        manager->ccTouchMoved(t, nullptr);
        manager->ccTouchEnded(t, nullptr);
        return card->getPosition() == start;
    };
    info->SetStatus(0x100);
    info->SetCurrentChairNO((own + 1) % 3);  // another chair's turn
    throwCard(5);
    EXPECT_TRUE(thrown.empty());
    info->SetCurrentChairNO(own);
    scene->getChildByTag(CHuziCardManager::kTagOperationBoard)->setVisible(true);  // an operation is offered
    throwCard(5);
    EXPECT_TRUE(thrown.empty());
    scene->getChildByTag(CHuziCardManager::kTagOperationBoard)->setVisible(false);
    EXPECT_FALSE(throwCard(10));  // a masked card is not taken up
    EXPECT_TRUE(throwCard(6));    // the card returns; the scene removes it when the throw is answered
    EXPECT_EQ(thrown, std::vector<int>{6});
    EXPECT_NE(handCardWithId(6), nullptr);
}

TEST_F(HuziCardViewsTest, DealOfEachVariantPostsDealDoneAfterItsLastStep) {
    for (bool zelt : {false, true}) {
        table(zelt);
        int posted = 0;
        eng::NotificationCenter::getInstance()->addObserver(
            observer, [&](void*) { ++posted; }, "DealDone");
        const int own = zelt ? 14 : 20, steps = zelt ? 56 : 60;
        std::vector<int> ids;
        for (int i = 0; i < own; ++i) ids.push_back(i * 3 % 80);
        manager->setUserCards(ids.data(), own);
        manager->beginDeal(0);
        int calls = 0;
        while (calls < 100 && !manager->dealCards(0)) ++calls;
        EXPECT_EQ(calls + 1, steps) << zelt;
        EXPECT_EQ(posted, 0) << zelt;  // the own last card is still flying
        EXPECT_EQ(manager->getSurplusCount(), 80 - steps);
        advance(0.4);
        EXPECT_EQ(posted, 1) << zelt;
        ASSERT_EQ(static_cast<int>(manager->getHandCards()->count()), own);
        // Rows of ten (seven in the product variant), the second one higher.
        const int row = zelt ? 7 : 10;
        EXPECT_FLOAT_EQ(handCard(row)->getPositionX(), 340);
        EXPECT_GT(handCard(row)->getPositionY(), handCard(0)->getPositionY());
        manager->dealDone(ids.data(), own);
        EXPECT_LE(manager->getColumnCount(), zelt ? 8 : 10);
        if (!zelt) testsupport::saveGalleryShot("huzi_dealt_hand");
        else testsupport::saveGalleryShot("zelt_dealt_hand");
        eng::NotificationCenter::getInstance()->removeObserver(observer, "DealDone");
        manager->release();
        manager = nullptr;
        restartDirector();
    }
}

TEST_F(HuziCardViewsTest, RemainingDeckPictures) {
    struct Case {
        int count, plain, zelt;
    };
    for (const Case& c : std::vector<Case>{
             {24, 3, 0}, {21, 3, 1}, {20, 0, 1}, {15, 0, 2}, {14, 1, 2}, {8, 1, 3}, {7, 2, 3}, {1, 2, 4}, {0, 2, 5}}) {
        EXPECT_EQ(MyCardManager::surplusPictureFor(c.count), c.plain) << c.count;
        EXPECT_EQ(ZeltCardManager::surplusPictureFor(c.count), c.zelt) << c.count;
    }
}

}  // namespace
