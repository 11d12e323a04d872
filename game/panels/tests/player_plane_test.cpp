// The seat panels of both tables: a seated player, an empty seat, the
// banker, likes online and offline.
#include <gtest/gtest.h>

#include <cstring>

#include "core/NumberLabel.h"
#include "engine/Label.h"
#include "game/panels/MyPlayerPlane.h"
#include "game/panels/tests/PanelsTest.h"
#include "game/rules/MyRequest.h"
#include "game/scenes/Game.h"
#include "tests/support/CapturingClient.h"

namespace {

class PlayerPlaneTest : public panels::PanelsTest {
protected:
    static eng::Node* child(eng::Node* plane, int tag) { return plane->getChildByTag(tag); }
};

TEST_F(PlayerPlaneTest, APlayerSitsDownAndTheSeatIsClearedAgain) {
    eng::Layer* table = eng::Layer::create();
    CMyPlayerPlane* seats[3];
    const eng::Point at[3] = {eng::Point(80, 60), eng::Point(1060, 420), eng::Point(80, 420)};
    for (int i = 0; i < 3; ++i) {
        seats[i] = CMyPlayerPlane::create("", 0, 0, i);
        ASSERT_NE(seats[i], nullptr);
        seats[i]->setPosition(at[i]);
        table->addChild(seats[i]);
    }
    runWith(table);
    seats[0]->updateplayer_("player1", 0, 3000, 1);
    seats[1]->updateplayer_("东家", 1, 0, 2);
    seats[2]->updateplayer_("西家", -1, -1500, 3);
    seats[1]->SetBanker(true);
    EXPECT_TRUE(seats[0]->isFilled());

    // A negative deposit: the minus sign and 1500; 0 hides the sign.
    EXPECT_TRUE(child(seats[2], CMyPlayerPlane::kTagMinus)->isVisible());
    EXPECT_EQ(dynamic_cast<NumberLabel*>(child(seats[2], CMyPlayerPlane::kTagAmount))->getDigits(), "1500");
    EXPECT_FALSE(child(seats[1], CMyPlayerPlane::kTagMinus)->isVisible());
    EXPECT_TRUE(child(seats[1], CMyPlayerPlane::kTagMoneyIcon)->isVisible());
    // Sex -1 is a man; the mirrored seat's photo is flipped.
    EXPECT_TRUE(shows(child(seats[2], CMyPlayerPlane::kTagPhoto), "game_man30.png"));
    EXPECT_TRUE(child(seats[2], CMyPlayerPlane::kTagPhoto)->isFlipX());
    EXPECT_TRUE(shows(child(seats[1], CMyPlayerPlane::kTagPhoto), "game_woman21.png"));
    EXPECT_FALSE(child(seats[1], CMyPlayerPlane::kTagPhoto)->isFlipX());
    EXPECT_EQ(dynamic_cast<eng::Label*>(child(seats[1], CMyPlayerPlane::kTagName))->getString(), "东家");
    EXPECT_FALSE(dynamic_cast<eng::Label*>(child(seats[1], CMyPlayerPlane::kTagTitle))->getString().empty());
    // The banker's mark and animation.
    EXPECT_TRUE(child(seats[1], CMyPlayerPlane::kTagBankerMark)->isVisible());
    EXPECT_NE(child(seats[1], CMyPlayerPlane::kTagBankerAni), nullptr);
    EXPECT_EQ(seats[0]->GetUserSliverPos(), child(seats[0], CMyPlayerPlane::kTagAmount)->getPosition());
    // The frame's corner is the panel's origin and its box (W, H + 20); the
    // photo hangs below by less than the 35 points the own seat stands above
    // the screen's bottom. The banker's mark stays clear of the name.
    for (CMyPlayerPlane* seat : seats) {
        const eng::Node* frame = child(seat, CMyPlayerPlane::kTagFrame);
        EXPECT_EQ(frame->getPosition(), eng::Point(0, 0));
        EXPECT_EQ(seat->getContentSize(),
                  eng::Size(frame->getContentSize().width, frame->getContentSize().height + 20));
        EXPECT_GT(child(seat, CMyPlayerPlane::kTagPhoto)->getPositionY(), -35) << seat->getDrawIndex();
        EXPECT_FALSE(child(seat, CMyPlayerPlane::kTagBankerMark)
                         ->boundingBox()
                         .intersectsRect(child(seat, CMyPlayerPlane::kTagName)->boundingBox()))
            << seat->getDrawIndex();
    }
    // Amounts of every width stay inside the frame, on both sides.
    for (CMyPlayerPlane* seat : {seats[0], seats[2]}) {
        const float w = child(seat, CMyPlayerPlane::kTagFrame)->getContentSize().width;
        for (int deposit : {5, -1500, 1234567, -12345678}) {
            seat->updateplayer_("x", 0, deposit, 1);
            for (int tag : {CMyPlayerPlane::kTagAmount, CMyPlayerPlane::kTagMinus}) {
                eng::Node* part = child(seat, tag);
                if (!part->isVisible()) continue;
                const eng::Rect box = part->boundingBox();
                EXPECT_GE(box.getMinX(), 0) << seat->getDrawIndex() << " " << deposit << " " << tag;
                EXPECT_LE(box.getMaxX(), w) << seat->getDrawIndex() << " " << deposit << " " << tag;
            }
        }
    }
    seats[0]->updateplayer_("player1", 0, 3000, 1);
    seats[2]->updateplayer_("西家", -1, -1500, 3);
    EXPECT_TRUE(testsupport::saveGalleryShot("player_planes"));

    // Cleared: the unflipped default photo, nothing else.
    seats[2]->clearplayer_();
    EXPECT_TRUE(shows(child(seats[2], CMyPlayerPlane::kTagPhoto), "game_default_photo.png"));
    EXPECT_FALSE(child(seats[2], CMyPlayerPlane::kTagPhoto)->isFlipX());
    EXPECT_FALSE(child(seats[2], CMyPlayerPlane::kTagAmount)->isVisible());
    EXPECT_FALSE(child(seats[2], CMyPlayerPlane::kTagMinus)->isVisible());
    seats[1]->SetBanker(false);
    EXPECT_EQ(child(seats[1], CMyPlayerPlane::kTagBankerAni), nullptr);
    seats[2]->updateplayer_("西家", 0, 10, 3);
    EXPECT_TRUE(child(seats[2], CMyPlayerPlane::kTagPhoto)->isFlipX());
    EXPECT_TRUE(testsupport::saveGalleryShot("player_planes_cleared"));

    // The 4-seat panel mirrors its fourth seat.
    CZeltPlayerPlane* fourth = CZeltPlayerPlane::create("", 0, 0, 3);
    ASSERT_NE(fourth, nullptr);
    EXPECT_TRUE(fourth->isMirrored());
    EXPECT_FALSE(CZeltPlayerPlane::create("", 0, 0, 2)->isMirrored());
}

TEST_F(PlayerPlaneTest, LikesCountWithTheFlightAndObeyTheDailyLimit) {
    CMyPlayerPlane* seat = CMyPlayerPlane::create("", 0, 0, 1);
    runWith(seat);
    tagUpPlayerRes_t res{};
    res.nUpCount = 5;
    res.nGivenToday = 1;
    res.nDailyLimit = 3;
    // A state report: the count at once, no flight.
    res.bLocal = 1;
    seat->NTF_PlayerUp(&res);
    EXPECT_EQ(seat->getUpCountLabel()->getString(), "(5)");
    EXPECT_FALSE(seat->getPlusOne()->isVisible());
    EXPECT_TRUE(seat->getUpButton()->isEnabled());
    // A new like: count - 1 and the "+1" growing, then the count.
    res.bLocal = 0;
    res.nUpCount = 6;
    seat->NTF_PlayerUp(&res);
    EXPECT_EQ(seat->getUpCountLabel()->getString(), "(5)");
    EXPECT_TRUE(seat->getPlusOne()->isVisible());
    advance(0.3);
    res.nUpCount = 7;
    seat->NTF_PlayerUp(&res);  // restarts from scale 1
    EXPECT_FLOAT_EQ(seat->getPlusOne()->getScaleX(), 1.0f);
    advance(0.6);
    EXPECT_FALSE(seat->getPlusOne()->isVisible());
    EXPECT_EQ(seat->getUpCountLabel()->getString(), "(7)");
    // The daily limit used up: disabled online.
    res.nGivenToday = 3;
    seat->UpdataUpButton(&res);
    EXPECT_FALSE(seat->getUpButton()->isEnabled());

    // A press sends one like for the chair of the seat through the live table.
    testsupport::CapturingClient client;
    Game* game = Game::create();
    game->setConnect(new CMyRequest(&client));
    res.nGivenToday = 0;
    seat->UpdataUpButton(&res);
    seat->menuUpCallback(nullptr);
    seat->menuUpCallback(nullptr);
    EXPECT_EQ(client.sent.size(), 1u);
    EXPECT_EQ(client.sent[0].id, huzimsg::kUpPlayer);
    EXPECT_TRUE(logged("Game_UpPlayer_Table"));
    game->setConnect(nullptr);

    // Offline: always enabled, whatever the result says.
    offlineRoom();
    seat->UpdataUpButton(&res);
    EXPECT_TRUE(seat->getUpButton()->isEnabled());
    res.bAlreadyGiven = 1;
    seat->NTF_PlayerUp(&res);
    seat->UpdataUpButton(&res);
    EXPECT_TRUE(seat->getUpButton()->isEnabled());
    seat->menuUpCallback(nullptr);
    EXPECT_TRUE(seat->getUpButton()->isEnabled());
}

}  // namespace
