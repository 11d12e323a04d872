/*
 * Checks how hand, thrown and bottom cards build their faces from sprite frames. The fixture
 * registers stub frames of known sizes, so a test can tell which picture a node shows by its frame
 * name and can work out child positions from the card's height. An id picks the frames, and the
 * parts hang under the card as children with fixed tags: 1 for the value, 2 for the large pip, 3
 * for the small pip, plus a mask on hand cards. The last test places the three sizes side by side
 * and saves a picture.
 */
#include <gtest/gtest.h>

#include "engine/Director.h"
#include "engine/Touch.h"
#include "framework/Card.h"
#include "framework/tests/WidgetTest.h"

namespace {

using eng::Point;

// Stub sizes matter here: positions are measured down from the card's top edge, so a 160 high hand
// card puts its value at y = 160 - 14 = 146.
class CardSpritesTest : public fwtest::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        frames({{"game_handbase.png", 120, 160},
                {"game_cardback.png", 120, 160},
                {"game_mask.png", 120, 160},
                {"game_throwbase.png", 80, 110},
                {"game_throwcardback.png", 80, 110},
                {"game_bmbase.png", 40, 56}});
        // The three sizes name their value frames differently: a hand card uses red_1.png, a
        // thrown card game_throwred1.png and a bottom card game_bmred1.png.
        for (const char* family : {"red_", "black_", "game_throwred", "game_throwblack", "game_bmred", "game_bmblack"})
            for (int v = 1; v <= 13; ++v) testsupport::addStubFrame(family + std::to_string(v) + ".png", 20, 24);
        for (const char* suit : {"diamond", "club", "heart", "spade", "bjoker", "rjoker"})
            for (const char* kind : {"game_", "game_throw", "game_bm"}) {
                // The plain name is the large pip, and the same name with an s before the
                // extension is the small one.
                testsupport::addStubFrame(std::string(kind) + suit + ".png", 30, 30);
                testsupport::addStubFrame(std::string(kind) + suit + "s.png", 12, 12);
            }
    }
    static std::string frameOf(eng::Node* node) { return testsupport::stubFrameName(node); }
};

// Ids run through the suits thirteen at a time: 14 / 13 = 1 gives club and 14 % 13 + 1 = 2 gives
// the value, while 51 gives spade and 13.
TEST_F(CardSpritesTest, HandFacesByIdWithThePipsWhereTheyBelong) {
    struct Case {
        int id;
        const char* value;
        const char* large;
        const char* small;
    };
    for (const Case& c : {Case{0, "red_1.png", "game_diamond.png", "game_diamonds.png"},
                          Case{14, "black_2.png", "game_club.png", "game_clubs.png"},
                          Case{51, "black_13.png", "game_spade.png", "game_spades.png"}}) {
        SCOPED_TRACE(c.id);
        // The card is created with the back frame on purpose: a valid id has to swap it for the
        // hand base, which the next frame check confirms.
        CCard* card = CCard::createWithID(c.id, "game_cardback.png");
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(frameOf(card), "game_handbase.png");
        EXPECT_EQ(frameOf(card->getChildByTag(1)), c.value);
        EXPECT_EQ(frameOf(card->getChildByTag(2)), c.large);
        EXPECT_EQ(frameOf(card->getChildByTag(3)), c.small);
        EXPECT_EQ(card->getChildByTag(1)->getPosition(), Point(14, card->getContentSize().height - 14));
        EXPECT_EQ(card->getChildByTag(2)->getAnchorPoint(), Point(0, 0));
        EXPECT_EQ(card->getChildByTag(2)->getPosition(), Point(76, 15));
        EXPECT_EQ(card->getChildByTag(3)->getPosition(), Point(16, card->getContentSize().height - 64));
        // The mask exists from creation but starts hidden, so showMask only has to change its
        // visibility.
        ASSERT_NE(card->getChildByTag(CCard::kTagMask), nullptr);
        EXPECT_FALSE(card->getChildByTag(CCard::kTagMask)->isVisible());
    }
}

// Jokers sit after the 52 suited cards, black at 52 and red at 53. Their small picture takes the
// value's tag 1, so tag 3 stays empty.
TEST_F(CardSpritesTest, JokersDrawTheirPipsAndNoValue) {
    CCard* red = CCard::createWithID(53, "game_handbase.png");
    EXPECT_EQ(frameOf(red->getChildByTag(1)), "game_rjokers.png");
    EXPECT_EQ(frameOf(red->getChildByTag(2)), "game_rjoker.png");
    EXPECT_EQ(red->getChildByTag(3), nullptr);
    EXPECT_EQ(red->getChildByTag(2)->getPosition(), Point(35, red->getContentSize().height - 57));
    SpriteCard* black = SpriteCard::createWithID(52, "game_throwbase.png");
    EXPECT_EQ(frameOf(black->getChildByTag(1)), "game_throwbjokers.png");
    EXPECT_EQ(frameOf(black->getChildByTag(2)), "game_throwbjoker.png");
}

TEST_F(CardSpritesTest, ResettingAnIdReplacesTheFace) {
    CCard* card = CCard::createWithID(0, "game_handbase.png");
    // Going from a suited card to a joker must remove the old small pip, as a joker adds nothing
    // under tag 3 to replace it.
    card->setId(53);
    EXPECT_EQ(card->getChildByTag(3), nullptr);
    // Covering takes the face children away as well as changing the frame; otherwise the value
    // would still show on the back.
    card->coverCardWithSpriteFrame("game_cardback.png");
    EXPECT_EQ(card->getChildByTag(1), nullptr);
    EXPECT_EQ(frameOf(card), "game_cardback.png");
    // An id outside the deck draws no face rather than reading past the names.
    card->setId(200);
    EXPECT_EQ(card->getChildByTag(1), nullptr);
}

TEST_F(CardSpritesTest, ThrownCardBackAndBottomCardPositions) {
    SpriteCard* thrown = SpriteCard::createWithID(13, "game_throwbase.png");
    EXPECT_EQ(frameOf(thrown->getChildByTag(2)), "game_throwclub.png");
    EXPECT_EQ(thrown->getChildByTag(2)->getPosition(), Point(46, thrown->getContentSize().height - 69));
    // An id of -1 turns the card face down, and a thrown card picks the back of its own size, not
    // the frame it was created with.
    thrown->setId(-1);
    EXPECT_EQ(thrown->getChildByTag(1), nullptr);
    EXPECT_EQ(frameOf(thrown), "game_throwcardback.png");
    // No mask on thrown cards: showing it does nothing.
    EXPECT_EQ(thrown->getChildByTag(CCard::kTagMask), nullptr);
    thrown->showMask(true);

    BottomCard* bottom = BottomCard::createWithID(26, "game_bmbase.png");
    EXPECT_EQ(frameOf(bottom), "game_bmbase.png");
    EXPECT_EQ(frameOf(bottom->getChildByTag(1)), "game_bmred1.png");
    // Id 26 is the first heart, hence the red 1 above. On the 56 high stub the small pip lands at
    // y = 56 - 29 = 27.
    EXPECT_EQ(bottom->getChildByTag(3)->getPosition(), Point(6, bottom->getContentSize().height - 29));
}

TEST_F(CardSpritesTest, FaceDownCardKeepsItsOriginAndTheHitTestIncludesTheEdge) {
    // This factory takes a value and an origin instead of an id, so the id stays at -1 and no face
    // is drawn, though the value is kept.
    CCard* card = CCard::createWithSpriteFrame(1, 30, 40, "game_cardback.png");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->getId(), -1);
    EXPECT_EQ(card->getValue(), 1);
    EXPECT_EQ(card->getOriginX(), 30);
    EXPECT_EQ(card->getOriginY(), 40);
    EXPECT_EQ(card->getChildByTag(1), nullptr);
    card->showMask(true);
    EXPECT_TRUE(card->getChildByTag(CCard::kTagMask)->isVisible());

    card->setPosition(200, 300);  // anchor at the centre: 140..260 x 220..380
    // The first touch lies exactly on the top right corner and must count as a hit; the third is
    // one unit past the right edge and must not.
    eng::Touch edge(1, Point(260, 380)), inside(2, Point(200, 300)), outside(3, Point(261, 300));
    EXPECT_TRUE(card->containsTouchLocation(&edge));
    EXPECT_TRUE(card->containsTouchLocation(&inside));
    EXPECT_FALSE(card->containsTouchLocation(&outside));
    // A missing base frame yields null, so callers have to check the result before using the card.
    EXPECT_EQ(CCard::createWithID(3, "no_such_frame.png"), nullptr);
}

TEST_F(CardSpritesTest, RenderOfTheThreeSizes) {
    loadSheet("game_card_all_new.plist");
    eng::Layer* layer = eng::Layer::create();
    // One ace of each of diamond, club and heart, then the spade king and both jokers, cover the
    // four suits and the two joker layouts.
    const int hand[] = {0, 14, 27, 51, 52, 53};
    for (int i = 0; i < 6; ++i) {
        CCard* card = CCard::createWithID(hand[i], "game_handbase.png");
        card->setPosition(120 + i * 140, 500);
        // Index 3 is the spade king, the one card drawn with its mask on.
        if (i == 3) card->showMask(true);
        layer->addChild(card);
        SpriteCard* thrown = SpriteCard::createWithID(hand[i], "game_throwbase.png");
        thrown->setPosition(120 + i * 100, 300);
        layer->addChild(thrown);
        BottomCard* bottom = BottomCard::createWithID(hand[i], "game_bmbase.png");
        bottom->setPosition(120 + i * 60, 150);
        layer->addChild(bottom);
    }
    runWith(layer);
    EXPECT_TRUE(testsupport::saveGalleryShot("card_sprites"));
}

}  // namespace
