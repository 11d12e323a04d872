// The Huzi table cards: thrown and caught cards and their way into the
// discard rows, discard rows and laid-down groups at every seat of both
// variants, the rebuild of a running game from the table record, the chi
// and bi choice strips and the settlement display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "core/VisibleArea.h"
#include "game/rules/tests/HuziCardsFixture.h"
#include "tests/support/Gallery.h"

using huzicards::HuziCardViewsTest;
using testsupport::TestTouch;

namespace {

using Units = std::vector<_tagCARDS_UNIT>;

// The chair is always 0 here and places without an id stay -1. Ids after the fourth are dropped,
// so the array cannot be overrun.
_tagCARDS_UNIT unit(int kind, std::vector<int> ids) {
    _tagCARDS_UNIT u{{-1, -1, -1, -1}, 0, kind};
    for (std::size_t i = 0; i < ids.size() && i < 4; ++i) u.nCardIDs[i] = ids[i];
    return u;
}

// A card without a cover node and one whose cover is hidden both count as face up.
bool covered(const CMyCard* card) {
    const eng::Node* cover = card->getChildByTag(CMyCard::kTagCover);
    return cover && cover->isVisible();
}

std::vector<int> idsOf(eng::Array* cards) {
    std::vector<int> ids;
    for (eng::Ref* r : *cards) ids.push_back(static_cast<CMyCard*>(r)->getId());
    return ids;
}

class HuziTableCardsTest : public HuziCardViewsTest {
protected:
    eng::Point panel(int tag) { return scene->getChildByTag(tag)->getPosition(); }
    float panelWidth(int tag) { return scene->getChildByTag(tag)->getContentSize().width; }
    CMyCard* discard(int seat, int k) { return static_cast<CMyCard*>(manager->getDiscardRow(seat)->objectAtIndex(k)); }
};

// A card on its way to the row can arrive by two routes: the end of its flight, or a clear that
// comes first. Whichever happens first must be the one that counts, or the row would show the card
// twice.
TEST_F(HuziTableCardsTest, ThrownCardEntersTheDiscardRowExactlyOnce) {
    table(false);
    manager->createThrowCard(1, 7);
    EXPECT_EQ(manager->getThrowCardID(), 7);
    EXPECT_EQ(manager->getThrowCardIndex(), 1);
    // Clearing while its flight to the row runs: it enters the row at once,
    // and the end of the flight adds nothing.
    manager->addCostCards(1, 7, 2);
    // With the seat given, the clear finishes the pending move, so the row has the card before any
    // time has passed. The second check, a second later, would find two cards if the flight still
    // added its own.
    manager->clearThrowCards(1);
    EXPECT_EQ(idsOf(manager->getDiscardRow(1)), std::vector<int>{7});
    advance(1.0);
    EXPECT_EQ(idsOf(manager->getDiscardRow(1)), std::vector<int>{7});
    // A flight that ends puts the card into the row once; a plain clear never does.
    manager->createCautchCard(2, 33, false);
    // The id passed is -1, yet 33 arrives in the row: for source 9 the card comes from the caught
    // card on the table. Source 2 does the same for the thrown card.
    manager->addCostCards(2, -1, 9);
    advance(1.0);
    EXPECT_EQ(idsOf(manager->getDiscardRow(2)), std::vector<int>{33});
    EXPECT_EQ(manager->getCautchCardID(), -1);
    manager->createThrowCard(2, 12);
    // No move to the row was started for card 12, so this clear just removes it from the table and
    // the row still holds 33 alone.
    manager->clearThrowCards();
    EXPECT_EQ(idsOf(manager->getDiscardRow(2)), std::vector<int>{33});
    // Other sources and negative seats do nothing.
    manager->createThrowCard(-1, 5);
    EXPECT_EQ(manager->getThrowCardID(), -1);
    // Source 4 is neither of the two that start a move, and no card is on the table either, so the
    // row stays empty.
    manager->addCostCards(0, 5, 4);
    EXPECT_EQ(manager->getDiscardRow(0)->count(), 0u);
}

TEST_F(HuziTableCardsTest, OwnThrowFliesToTheTableAndLeavesTheHand) {
    table(false);
    // The thrown card has to be in the hand first, because the test is about it leaving: after the
    // flight it must be found on the table and no longer among the hand cards.
    hand({0, 10, 5});
    manager->createThrowCard(0, 5);
    advance(0.5);
    EXPECT_EQ(handCardWithId(5), nullptr);
    EXPECT_EQ(manager->getThrowCardID(), 5);
}

TEST_F(HuziTableCardsTest, DiscardRowsAndGroupsOfTheThreeSeats) {
    table(false);
    const float wL = manager->getLayoutCardWidth(), hL = manager->getLayoutCardHeight();
    const float hB = manager->getCardHeight(), wB = manager->getCardWidth();
    const float right = visible_area::topRight().x;
    for (int seat = 0; seat < 3; ++seat) {
        // Without a source the cards enter the rows at once, so positions can be read without
        // advancing the clock. The ids k + 10 * seat keep the seats apart.
        for (int k = 0; k < 6; ++k) manager->addCostCards(seat, k + 10 * seat);
    }
    // Own row: two a row, leftward, rows upward; side rows: five a row.
    EXPECT_EQ(discard(0, 0)->getPosition(), eng::Point(std::trunc(right - 1.5f * wL), std::trunc(hB - 1.5f * hL)));
    // With two cards a row, card 3 is the second card of the second row: one width to the left and
    // one height up from card 0. The step is truncated like the positions, so that cards land on
    // whole pixels.
    EXPECT_EQ(discard(0, 3)->getPosition(), discard(0, 0)->getPosition() + eng::Point(-wL, std::trunc(hL)));
    const eng::Point left = panel(10047), rightPanel = panel(10049);
    EXPECT_EQ(discard(1, 0)->getPosition(), eng::Point(std::trunc(left.x + 10), std::trunc(left.y - 5 * hL)));
    // Five cards fill a row at the side seats, so card 5 starts the second row straight below card
    // 0.
    EXPECT_EQ(discard(1, 5)->getPosition(), discard(1, 0)->getPosition() + eng::Point(0, -std::trunc(hL)));
    // The right seat starts at the inner edge of its panel and runs leftward. The start is
    // truncated before the card width is taken off and the result is truncated again; doing it
    // once could be a pixel out.
    EXPECT_EQ(discard(2, 1)->getPosition(),
              eng::Point(std::trunc(std::trunc(rightPanel.x + panelWidth(10049) - 10) - wL),
                         std::trunc(rightPanel.y - 5 * hL)));

    // Groups: own sao shows its third card, a side seat's sao is covered.
    Units own = {unit(HUZI_UNIT_SAO, {1, 11, 21}), unit(HUZI_UNIT_CHI, {2, 3, 4})};
    manager->createUnitCards(0, own);
    Units other = {unit(HUZI_UNIT_SAO, {6, 16, 26})};
    manager->createUnitCards(1, other);
    Units ti = {unit(HUZI_UNIT_TI, {7, 17, 27, 37}), unit(HUZI_UNIT_PENG, {8, 18, 28})};
    manager->createUnitCards(2, ti);
    // Each entry is the lowest card of a group, and getUpper() leads from there to the card above
    // until it gives null. The number of entries is therefore the number of groups.
    std::vector<CMyCard*> mine = manager->getLaidColumns(0);
    ASSERT_EQ(mine.size(), 2u);
    const eng::Point c = visible_area::center();
    EXPECT_EQ(mine[0]->getPosition(), eng::Point(std::trunc(c.x - wB), c.y + 10));
    // The next group starts one truncated card width to the right of the first, so neighbouring
    // groups touch without a gap.
    EXPECT_FLOAT_EQ(mine[1]->getPositionX(), std::trunc(c.x - wB) + std::trunc(mine[0]->getContentSize().width));
    EXPECT_TRUE(covered(mine[0]));
    EXPECT_TRUE(covered(mine[0]->getUpper()));
    EXPECT_FALSE(covered(mine[0]->getUpper()->getUpper()));
    // Cards in a group overlap by 4: each stands its truncated height less 4 above the one below.
    EXPECT_FLOAT_EQ(mine[0]->getUpper()->getPositionY(),
                    mine[0]->getPositionY() + std::trunc(mine[0]->getContentSize().height) - 4);
    for (CMyCard* card = manager->getLaidColumns(1)[0]; card; card = card->getUpper()) EXPECT_TRUE(covered(card));
    std::vector<CMyCard*> right2 = manager->getLaidColumns(2);
    ASSERT_EQ(right2.size(), 2u);
    EXPECT_LT(right2[1]->getPositionX(), right2[0]->getPositionX());       // the right seat's groups grow leftward
    EXPECT_FALSE(covered(right2[0]->getUpper()->getUpper()->getUpper()));  // ti: the fourth card face up
    EXPECT_TRUE(covered(right2[0]->getUpper()->getUpper()));

    // A peng that becomes a pao keeps its place and shows four cards face up.
    const eng::Point pengAt = right2[1]->getPosition();
    // The first three ids are those of the peng already lying there, and the new one is 38. The
    // list holds this group alone, so the ti beside it must stay although it is not mentioned.
    Units pao = {unit(HUZI_UNIT_PAO_LAYOUT, {8, 18, 28, 38})};
    manager->createUnitCards(2, pao);
    right2 = manager->getLaidColumns(2);
    // Still two groups: the pao replaces the peng in its column instead of opening a third one.
    ASSERT_EQ(right2.size(), 2u);
    EXPECT_EQ(right2[1]->getPosition(), pengAt);
    int cards = 0;
    for (CMyCard* card = right2[1]; card; card = card->getUpper(), ++cards) EXPECT_FALSE(covered(card));
    EXPECT_EQ(cards, 4);
    testsupport::saveGalleryShot("huzi_laid_groups");
}

TEST_F(HuziTableCardsTest, DiscardRowsAndGroupsOfTheFourSeats) {
    table(true);
    const float wL = manager->getLayoutCardWidth(), hL = manager->getLayoutCardHeight();
    // Seven cards a seat are one more than a row of six holds, so card 6 shows where the second
    // row or column begins.
    for (int seat = 0; seat < 4; ++seat) {
        for (int k = 0; k < 7; ++k) manager->addCostCards(seat, k + 10 * seat);
    }
    const eng::Point own = panel(32), left = panel(10047), top = panel(10048), right = panel(10049);
    // Own and opposite rows of six read rightward; the side rows are columns of six.
    EXPECT_EQ(discard(0, 0)->getPosition(), eng::Point(990, std::trunc(own.y)));
    EXPECT_EQ(discard(0, 6)->getPosition(), eng::Point(990, std::trunc(own.y + hL)));
    // Within a side column the step is the card height less 3, truncated, so the cards overlap
    // slightly. Card 6 goes back to the top, one card width further to the right.
    EXPECT_EQ(discard(1, 1)->getPosition(),
              eng::Point(std::trunc(left.x + 10), std::trunc(left.y - 20 - std::trunc(hL - 3))));
    EXPECT_EQ(discard(1, 6)->getPosition(), eng::Point(std::trunc(left.x + 10 + wL), std::trunc(left.y - 20)));
    const float topH = scene->getChildByTag(10048)->getContentSize().height;
    EXPECT_EQ(discard(2, 0)->getPosition(),
              eng::Point(std::trunc(top.x + panelWidth(10048) + 4 * wL + 20), std::trunc(top.y + topH - 10)));
    // On the right seat the second column lies one card width to the left, a mirror image of the
    // left seat.
    EXPECT_EQ(discard(3, 6)->getPosition(),
              eng::Point(std::trunc(right.x + panelWidth(10049) - 10 - wL), std::trunc(right.y - 20)));

    for (int seat = 0; seat < 4; ++seat) {
        Units groups = {unit(HUZI_UNIT_PENG, {40 + seat, 50 + seat, 60 + seat}), unit(HUZI_UNIT_CHI, {45, 46, 47})};
        manager->createUnitCards(seat, groups);
    }
    EXPECT_EQ(manager->getLaidColumns(0)[0]->getPosition(), eng::Point(990, own.y + manager->getCardHeight() - 20));
    EXPECT_EQ(manager->getLaidColumns(1)[0]->getPosition(),
              eng::Point(std::trunc(left.x + 20 + 2 * wL), left.y - hL - 87));
    EXPECT_EQ(manager->getLaidColumns(2)[0]->getPosition(),
              eng::Point(std::trunc(top.x + panelWidth(10048) + 10), top.y + hL - 13));
    // The groups of the opposite seat grow to the right, those of the right seat to the left, so
    // that the latter stay clear of the screen edge.
    EXPECT_GT(manager->getLaidColumns(2)[1]->getPositionX(), manager->getLaidColumns(2)[0]->getPositionX());
    EXPECT_LT(manager->getLaidColumns(3)[1]->getPositionX(), manager->getLaidColumns(3)[0]->getPositionX());
    testsupport::saveGalleryShot("zelt_laid_groups");
}

// A group counts as laid when its animation ends, not when it starts. Since another group can be
// started before that, the running one must be finished first, or it would be lost or laid out of
// order.
TEST_F(HuziTableCardsTest, GroupAnimationLaysTheGroupDownWhenItEnds) {
    table(false);
    _tagCARDS_UNIT peng = unit(HUZI_UNIT_PENG, {3, 13, 23});
    manager->createUnitCardsAni(1, peng);
    ASSERT_NE(manager->getUnitAnimation(), nullptr);
    // Nothing is laid yet. A caller that reads the columns during the animation does not see the
    // new group.
    EXPECT_TRUE(manager->getLaidColumns(1).empty());
    // A newer animation lays the running one's group down at once, then
    // runs; both groups end on the table, in their order.
    _tagCARDS_UNIT chi = unit(HUZI_UNIT_CHI, {0, 1, 2});
    manager->createUnitCardsAni(1, chi);
    ASSERT_EQ(manager->getLaidColumns(1).size(), 1u);
    EXPECT_EQ(manager->getLaidColumns(1)[0]->getId(), 3);
    // A pao onto the table still flying when a group of another seat starts.
    manager->createCautchCard(2, 33, false);
    _tagCARDS_UNIT pao = unit(HUZI_UNIT_PAO_LAYOUT, {3, 13, 23, 33});
    // The pao brings card 33 to the peng 3-13-23 laid by the first animation. The group started
    // for seat 2 right after it must neither cancel the move nor make it run twice.
    manager->createUnitLayoutCardsPaoAni(1, 33, 9, pao);
    _tagCARDS_UNIT other = unit(HUZI_UNIT_PENG, {4, 14, 24});
    manager->createUnitCardsAni(2, other);
    advance(2.0);
    EXPECT_EQ(manager->getUnitAnimation(), nullptr);
    // Seat 1 still has two groups after three animations, since the pao went into an existing one.
    ASSERT_EQ(manager->getLaidColumns(1).size(), 2u);
    EXPECT_EQ(manager->getLaidColumns(1)[0]->getId(), 3);
    EXPECT_EQ(manager->getLaidColumns(1)[1]->getId(), 0);
    int cards = 0;
    for (CMyCard* c = manager->getLaidColumns(1)[0]; c; c = c->getUpper()) ++cards;
    EXPECT_EQ(cards, 4);  // the pao joined the peng once
    ASSERT_EQ(manager->getLaidColumns(2).size(), 1u);
    EXPECT_EQ(manager->getLaidColumns(2)[0]->getId(), 4);
}

TEST_F(HuziTableCardsTest, PaoOntoALaidGroupTakesTheCaughtCardIntoTheGroup) {
    table(false);
    Units peng = {unit(HUZI_UNIT_PENG, {3, 13, 23})};
    manager->createUnitCards(0, peng);
    const eng::Point at = manager->getLaidColumns(0)[0]->getPosition();
    // The card was turned at seat 1 and the group belongs to seat 0, so it has to cross the table.
    // It must then be gone from the caught place and must not appear in seat 1's discard row.
    manager->createCautchCard(1, 33, false);
    _tagCARDS_UNIT pao = unit(HUZI_UNIT_PAO_LAYOUT, {3, 13, 23, 33});
    manager->createUnitLayoutCardsPaoAni(0, 33, 9, pao);
    advance(1.0);
    EXPECT_EQ(manager->getCautchCardID(), -1);
    EXPECT_EQ(manager->getDiscardRow(1)->count(), 0u);  // the card went into the group, not a row
    std::vector<CMyCard*> groups = manager->getLaidColumns(0);
    ASSERT_EQ(groups.size(), 1u);
    // The group keeps its place when the fourth card arrives. If it were laid again as a new group
    // it would stand one column further on.
    EXPECT_EQ(groups[0]->getPosition(), at);
    int cards = 0;
    for (CMyCard* c = groups[0]; c; c = c->getUpper()) ++cards;
    EXPECT_EQ(cards, 4);
}

// A table record of the variant: the deck, the own hand, another chair's
// hand, discards, two groups and the thrown card.
template <class App>
void fillRecord(App* app, int chairs) {
    // The type is left to the compiler because the two variants have different table records. The
    // fields used below have the same names in both.
    auto* info = app->GetHuziTableInfo();
    int next = 0;
    // Writes the next free entry and moves on, so the order of the calls fixes the index of every
    // card. Places are 0 deck, 1 hand, 2 thrown, 3 discard and 4 laid group. Entries 0 to 5 are
    // the own hand, 10 to 12 the peng and 16 the thrown card, which the test with spoiled records
    // relies on.
    auto put = [&](int id, int place, int chair, int group) {
        _tagHUZI_CARD_INFO& c = info->cards[next++];
        c.nCardID = id;
        c.nPlace = place;
        c.nChairNO = chair;
        c.nUnitIndex = group;
    };
    for (int id : {0, 10, 20, 1, 11, 5}) put(id, 1, 0, 0);  // own hand
    for (int id : {2, 12}) put(id, 1, 1, 0);                // chair 1's hand
    put(3, 3, 1, 0);                                        // chair 1's discard
    put(4, 3, chairs - 1, 0);
    for (int id : {6, 16, 26}) put(id, 4, 1, 0);  // chair 1, group 0: a peng
    // Group numbers 0 and 1 of this chair stay empty, so the rebuild has to cope with a gap in the
    // numbering.
    for (int id : {7, 8, 9}) put(id, 4, 0, 2);    // own group 2: a chi
    // The kind is not part of the card entries. It is kept by chair and group number and has to be
    // put together with the cards during the rebuild.
    info->nUnitKinds[1][0] = HUZI_UNIT_PENG;
    info->nUnitKinds[0][2] = HUZI_UNIT_CHI;
    put(30, 2, 1, 0);                    // chair 1's thrown card
    while (next < 80) put(-1, 0, 0, 0);  // the deck
    // The record must be complete before the game is set running.
    app->GameRun();
}

TEST_F(HuziTableCardsTest, RebuildFromAReEnterRecordOfEachVariant) {
    for (bool zelt : {false, true}) {
        table(zelt);
        const int chairs = zelt ? 4 : 3;
        if (zelt) fillRecord(CZeltGameWinApp::sharedGpGameWinApp(), chairs);
        else fillRecord(CMyGameWinApp::sharedGpGameWinApp(), chairs);
        // Four lists are made for both variants, although the smaller table has three chairs.
        std::vector<Units> units(4);
        manager->opeGameDXXW(0, units.data());
        EXPECT_EQ(manager->getHandCards()->count(), 6u) << zelt;
        // 17 entries have left the deck: 6 and 2 hand cards, 2 discards, 3 of the peng, 3 of the
        // chi and the thrown card. That leaves 63.
        EXPECT_EQ(manager->getSurplusCount(), 80 - 17) << zelt;
        EXPECT_EQ(manager->GetCardsNum(0), 6);
        EXPECT_EQ(manager->GetCardsNum(1), 2);
        EXPECT_EQ(manager->GetCardsNum(2), -1);  // no cards: not a count to show
        EXPECT_EQ(idsOf(manager->getDiscardRow(1)), std::vector<int>{3});
        EXPECT_EQ(idsOf(manager->getDiscardRow(chairs - 1)), std::vector<int>{4});
        ASSERT_EQ(units[1].size(), 1u);
        EXPECT_EQ(units[1][0].nKind, HUZI_UNIT_PENG);
        EXPECT_EQ(units[1][0].nCardIDs[2], 26);
        EXPECT_EQ(units[1][0].nCardIDs[3], -1);
        // The own group was number 2 in the record but comes out first in the list, because groups
        // without cards are skipped.
        ASSERT_EQ(units[0].size(), 1u);
        EXPECT_EQ(units[0][0].nKind, HUZI_UNIT_CHI);
        EXPECT_EQ(manager->getLaidColumns(1).size(), 1u);
        EXPECT_EQ(manager->getThrowCardID(), 30);
        EXPECT_EQ(manager->getThrowCardIndex(), 1);
        EXPECT_EQ(manager->getColumnCount(), 3);  // 0-10-20, 1-11, 5
        // The manager is released before the director it draws on is restarted, and the pointer is
        // cleared so that nothing uses it before the next round sets it again.
        manager->release();
        manager = nullptr;
        restartDirector();
    }
}

// The record comes from outside, so an entry that cannot be placed is skipped by itself. Each row
// spoils one thing and names the cards that go missing; the other discards, groups and the thrown
// card are then checked against the unspoiled values.
TEST_F(HuziTableCardsTest, ABadRecordInAReEnterRecordIsLeftOutAndTheRestRebuilt) {
    struct Bad {
        const char* name;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        void (*spoil)(_tagGAME_TABLE_INFO*);
        std::size_t hand;  // own hand cards rebuilt
        int pengCards;     // cards of chair 1's peng rebuilt
    };
    const std::vector<Bad> bads = {
        {"chair out of range", [](_tagGAME_TABLE_INFO* t) { t->cards[0].nChairNO = 5; }, 5, 3},
        {"negative chair", [](_tagGAME_TABLE_INFO* t) { t->cards[3].nChairNO = -2; }, 5, 3},
        {"group number out of range", [](_tagGAME_TABLE_INFO* t) { t->cards[10].nUnitIndex = 9; }, 6, 2},
        {"card id out of range", [](_tagGAME_TABLE_INFO* t) { t->cards[1].nCardID = 80; }, 5, 3},
        {"unknown place", [](_tagGAME_TABLE_INFO* t) { t->cards[11].nPlace = 7; }, 6, 2},
        {"more hand cards than a hand holds",
         [](_tagGAME_TABLE_INFO* t) {
             // Entries 20 to 44 belong to the deck and become 25 more cards for the own hand. With
             // the 6 already there that makes 31, and the rebuild has to stop at HUZI_HAND_SLOTS.
             for (int i = 20; i < 45; ++i) t->cards[i] = {i, {}, 1, 0, 0, 0};
         },
         HUZI_HAND_SLOTS, 3},
        {"five cards in one group",
         [](_tagGAME_TABLE_INFO* t) {
             // A unit has four places. A fifth card for the same group must not be written behind
             // them, and the hand and the peng must come out whole all the same.
             for (int i = 20; i < 25; ++i) t->cards[i] = {i, {}, 4, 2, 0, 3};
         },
         6, 3},
    };
    for (const Bad& bad : bads) {
        table(false);
        CMyGameWinApp* app = CMyGameWinApp::sharedGpGameWinApp();
        fillRecord(app, 3);
        // Spoiled after the record is filled, because filling writes every entry and would undo
        // it.
        bad.spoil(app->GetHuziTableInfo());
        std::vector<Units> units(4);
        manager->opeGameDXXW(0, units.data());
        EXPECT_EQ(manager->getHandCards()->count(), bad.hand) << bad.name;
        ASSERT_EQ(units[1].size(), 1u) << bad.name;
        // Empty places hold -1, so 4 less their number is the count of cards. A peng with one bad
        // entry gives 2, an intact one 3.
        EXPECT_EQ(4 - std::count(std::begin(units[1][0].nCardIDs), std::end(units[1][0].nCardIDs), -1), bad.pengCards)
            << bad.name;
        // At least one and not exactly one, because a spoiled row may add a group of its own. The
        // chi is expected first in either case.
        ASSERT_GE(units[0].size(), 1u) << bad.name;
        EXPECT_EQ(units[0][0].nKind, HUZI_UNIT_CHI) << bad.name;
        EXPECT_EQ(manager->getThrowCardID(), 30) << bad.name;
        EXPECT_EQ(idsOf(manager->getDiscardRow(1)), std::vector<int>{3}) << bad.name;
        manager->release();
        manager = nullptr;
        // Without this the spoiled record would still be in the app when the next row begins.
        CMyGameWinApp::purgeGpGameWinApp();
        restartDirector();
    }
}

TEST_F(HuziTableCardsTest, ChiAndBiStripsHitTestTheirOptions) {
    table(false);
    hand({1, 2, 11, 12, 5, 6, 7});
    const Units chi = {unit(HUZI_UNIT_CHI, {0, 1, 2}), unit(HUZI_UNIT_CHI, {1, 2, 3})};
    manager->createChiCards(chi);
    eng::Node* bg = scene->getChildByTag(CHuziCardManager::kTagChiBackground);
    EXPECT_TRUE(bg->isVisible());
    // Two options, 20 apart and symmetric about the background.
    CMyCard* first = static_cast<CMyCard*>(manager->getStripCards(CHuziCardManager::kStripChi, 0)->objectAtIndex(0));
    CMyCard* second = static_cast<CMyCard*>(manager->getStripCards(CHuziCardManager::kStripChi, 1)->objectAtIndex(0));
    // Two positions that are symmetric about the background add up to twice its own position,
    // whatever the card width is.
    EXPECT_FLOAT_EQ(first->getPositionX() + second->getPositionX(), 2 * bg->getPositionX());
    EXPECT_FLOAT_EQ(second->getPositionX() - first->getPositionX(), first->getContentSize().width + 20);
    _tagCARDS_UNIT picked{};
    // Between the options: nothing picked.
    TestTouch between(eng::Point(bg->getPositionX(), first->getPositionY()));
    // The middle of the background falls into the gap of 20 between the options. The touch reports
    // no hit, and asking for the picked unit gives 0.
    EXPECT_FALSE(manager->ccTouchEndedChi(between, nullptr));
    EXPECT_EQ(manager->getChiCardUnit(picked), 0);
    TestTouch onSecond(second->getPosition());
    EXPECT_TRUE(manager->ccTouchEndedChi(onSecond, nullptr));
    ASSERT_EQ(manager->getChiCardUnit(picked), 1);
    // Both options contain the cards 1 and 2. The third card is 3 in the second option and 2 in
    // the first, so it tells which one was picked.
    EXPECT_EQ(picked.nCardIDs[2], 3);

    // The bi strip: built twice, only the second set is shown.
    manager->createBiCards({unit(HUZI_UNIT_CHI, {10, 11, 12}), unit(HUZI_UNIT_CHI, {4, 5, 6})});
    manager->createBiCards({unit(HUZI_UNIT_CHI, {40, 41, 42})});
    // The first set had two options and the new one has one. Its second place must be empty, or a
    // touch there could still pick a unit that is no longer offered.
    EXPECT_EQ(manager->getStripCards(CHuziCardManager::kStripBi, 1)->count(), 0u);
    CMyCard* bi = static_cast<CMyCard*>(manager->getStripCards(CHuziCardManager::kStripBi, 0)->objectAtIndex(1));
    eng::Node* biBg = scene->getChildByTag(CHuziCardManager::kTagBiBackground);
    EXPECT_FLOAT_EQ(bi->getPositionX(), biBg->getPositionX());  // one option: centred
    TestTouch onBi(bi->getPosition());
    EXPECT_TRUE(manager->ccTouchEndedBi(onBi, nullptr));
    ASSERT_EQ(manager->getBiCardUnit(picked), 1);
    EXPECT_EQ(picked.nCardIDs[0], 40);
    // The second bi strip.
    manager->createBiExCards({unit(HUZI_UNIT_CHI, {13, 14, 15}), unit(HUZI_UNIT_CHI, {16, 17, 18})});
    // Here the last card of the option is touched, above it was the middle one and before that the
    // first. A hit on any of these picks the whole option.
    CMyCard* biEx = static_cast<CMyCard*>(manager->getStripCards(CHuziCardManager::kStripBiEx, 1)->objectAtIndex(2));
    TestTouch onBiEx(biEx->getPosition());
    EXPECT_TRUE(manager->ccTouchEndedBiEx(onBiEx, nullptr));
    ASSERT_EQ(manager->getBiExCardUnit(picked), 1);
    EXPECT_EQ(picked.nCardIDs[0], 16);
    // A chi strip touched on a bi card hits nothing.
    EXPECT_FALSE(manager->ccTouchEndedChi(onBi, nullptr));
    testsupport::saveGalleryShot("huzi_chi_strip_with_bi_open");

    // A new chi strip replaces the old one's cards; clearing the chi strip clears all three.
    manager->createChiCards({unit(HUZI_UNIT_CHI, {20, 21, 22})});
    // As with the bi strip, going from two options to one has to empty the second place.
    EXPECT_EQ(manager->getStripCards(CHuziCardManager::kStripChi, 1)->count(), 0u);
    EXPECT_EQ(manager->getStripCards(CHuziCardManager::kStripChi, 0)->count(), 3u);
    manager->clearChiCards();
    for (int strip = 0; strip < 3; ++strip) {
        for (int option = 0; option < 6; ++option) EXPECT_EQ(manager->getStripCards(strip, option)->count(), 0u);
    }
    // The earlier pick of the bi strip is forgotten with its cards. If it stayed, a later question
    // could return a unit that is not on the table any more.
    EXPECT_EQ(manager->getBiCardUnit(picked), 0);
}

TEST_F(HuziTableCardsTest, SettlementShowsTheDeckAndTheHands) {
    table(false);
    std::vector<int> deck = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    manager->createCaluSurplusCard(deck.data(), 9);
    eng::Node* stock = scene->getChildByTag(CHuziCardManager::kTagSettlementStock);
    ASSERT_NE(stock, nullptr);
    const float wS = manager->getCaluCardWidth();
    // Nine cards fit one row centred on the screen, so the first lies (9 - 1) / 2 = 4 card widths
    // left of the centre.
    EXPECT_FLOAT_EQ(stock->getChildren()[0]->getPositionX(), visible_area::center().x - 4 * wS);
    std::vector<int> twelve = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    manager->createCaluSurplusCard(twelve.data(), 12);
    // The node is looked up again because the second call builds a new one; the old pointer must
    // not be used after it.
    stock = scene->getChildByTag(CHuziCardManager::kTagSettlementStock);
    const eng::Node* eleventh = stock->getChildren()[10];
    // Ten cards make a row, so the eleventh starts the second one. That row begins at the left
    // end, 5 widths from the centre, and is not centred for its two cards.
    EXPECT_FLOAT_EQ(eleventh->getPositionX(), visible_area::center().x - 5 * wS);
    EXPECT_FLOAT_EQ(stock->getChildren()[0]->getPositionY() - eleventh->getPositionY(),
                    std::trunc(0.4f * manager->getCaluCardHeight()));
    // A hand that groups into twelve columns is folded to ten and centred as ten.
    std::vector<int> ids = {1, 11, 2, 12, 40, 50, 60, 41, 51, 61, 71, 0, 3, 4, 5, 6, 7, 8, 9, -1, -1};
    // The call gets no length, so the array is filled up to its 21 places, with -1 for the empty
    // ones.
    manager->createCaluHandCard(0, ids.data());
    eng::Node* own = scene->getChildByTag(CHuziCardManager::kTagSettlementHand);
    ASSERT_NE(own, nullptr);
    float leftmost = 1e9f;
    for (eng::Node* c : own->getChildren()) leftmost = std::min(leftmost, c->getPositionX());
    // The leftmost card lies half of ten card widths from the centre. Centred as twelve columns it
    // would be one width further left.
    EXPECT_FLOAT_EQ(leftmost, visible_area::center().x - 10 * manager->getLayoutCardWidth() / 2);
    manager->reset();
    EXPECT_EQ(scene->getChildByTag(CHuziCardManager::kTagSettlementStock), nullptr);
    EXPECT_EQ(scene->getChildByTag(CHuziCardManager::kTagSettlementHand), nullptr);

    // The product variant draws three rows of eight for 17 cards.
    manager->release();
    manager = nullptr;
    restartDirector();
    table(true);
    std::vector<int> seventeen(17);
    for (int i = 0; i < 17; ++i) seventeen[i] = i;
    manager->createCaluSurplusCard(seventeen.data(), 17);
    stock = scene->getChildByTag(CHuziCardManager::kTagSettlementStock);
    const float h = manager->getLayoutCardHeight();
    // Cards 0 to 7 and 8 to 15 fill two rows, so card 16 is alone in the third, at the left like
    // card 0. It lies two row steps of 0.9 card heights lower, and the truncation applies to both
    // steps together.
    EXPECT_FLOAT_EQ(stock->getChildren()[0]->getPositionY() - stock->getChildren()[16]->getPositionY(),
                    std::trunc(0.9f * 2 * h));
    EXPECT_FLOAT_EQ(stock->getChildren()[16]->getPositionX(), stock->getChildren()[0]->getPositionX());
}

}  // namespace
