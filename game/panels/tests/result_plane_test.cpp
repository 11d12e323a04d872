// The game-over dialogs of both tables, built from real records.
#include <gtest/gtest.h>

#include <cstring>

#include "core/NumberLabel.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "game/panels/ResultPlane.h"
#include "game/panels/ZeltResultPlane.h"
#include "game/panels/tests/PanelsTest.h"
#include "host/HostBridge.h"
#include "host/HostClasses.h"

namespace {

using panels::PanelsTest;

// The codes are kept in arrival order and compared as a whole vector, so a dialog that reports
// twice or with another code fails the test. Tests create it on the stack and pass its address, so
// it has to live until the dialog has been dismissed.
class RecordingListener : public OnDialogDismissListener {
public:
    void onDialogDissmiss(int code) override { codes.push_back(code); }
    std::vector<int> codes;
};

// Writes the kind and the four faces and leaves the rest of the unit as it was. A face of 0 is an
// empty place, so a three-card unit can leave out d.
void setUnit(_tagHU_UNIT& unit, int kind, int a, int b, int c, int d = 0) {
    unit.nKind = kind;
    unit.nFaces[0] = a;
    unit.nFaces[1] = b;
    unit.nFaces[2] = c;
    unit.nFaces[3] = d;
}

// A won 3-seat game: chair 2 wins with a laid chi 1-2-3, a chi 4-5-6, a big
// ti of 拾 and a peng; the local player (chair 1) loses 120 with a fee of 20.
_tagGAME_WIN_RESULT plainWin() {
    _tagGAME_WIN_RESULT r;
    // Cleared first because the dialog reads more fields than are set below; a zero nFirstCard,
    // for instance, is what keeps the TIANHU label hidden.
    std::memset(&r, 0, sizeof r);
    r.gameWin.nResultKind = 1;
    r.gameWin.nOdds = 2;
    // The changes add up to 0. With the fee of 20 added to each, the rows show -60 + 20 = 40 lost,
    // -120 + 20 = 100 lost and 180 + 20 = 200 won.
    const int diffs[3] = {-60, -120, 180};
    for (int c = 0; c < 3; ++c) {
        r.gameWin.nDepositDiffs[c] = diffs[c];
        r.gameWin.nTableFees[c] = 20;
    }
    r.nWinner = 2;
    // This total is shown as it stands in the record: the units below are worth 3 + 0 + 12 + 3 =
    // 18, yet the header is expected to read 27.
    r.huDetails.nTotalPoints = 27;
    r.huDetails.nBase = 5;
    r.huDetails.nSelfDraw = 1;
    r.huDetails.nRedMultiple = 2;
    r.huDetails.nUnitCount = 4;
    // The faces are out of order so that the dialog has something to sort before it lays the
    // column and counts its huxi.
    setUnit(r.huDetails.huUnits[0], HUZI_UNIT_CHI, 1, 3, 2);
    setUnit(r.huDetails.huUnits[1], HUZI_UNIT_CHI, 4, 5, 6);
    setUnit(r.huDetails.huUnits[2], HUZI_UNIT_TI, 20, 20, 20, 20);
    setUnit(r.huDetails.huUnits[3], HUZI_UNIT_PENG, 17, 17, 17);
    return r;
}

_tagZELT_GAME_WIN_RESULT zeltWin() {
    _tagZELT_GAME_WIN_RESULT r;
    // The table fees are not set below, so they stay 0, and so do the multiples, which makes this
    // a plain win with the PING label.
    std::memset(&r, 0, sizeof r);
    r.gameWin.nResultKind = 1;
    r.gameWin.nOdds = 1;
    // The winner's 150 is the sum of the three losses of 50.
    const int diffs[4] = {-50, 150, -50, -50};
    for (int c = 0; c < 4; ++c) r.gameWin.nDepositDiffs[c] = diffs[c];
    r.nWinner = 1;  // the local player
    r.huDetails.nTotalPoints = 21;
    r.huDetails.nBase = 3;
    r.huDetails.nUnitCount = 2;
    setUnit(r.huDetails.huUnits[0], HUZI_UNIT_SAO, 12, 12, 12);
    setUnit(r.huDetails.huUnits[1], HUZI_UNIT_SMELLY_SAO, 3, 3, 3);
    return r;
}

class ResultPlaneTest : public PanelsTest {
protected:
    // The base fixture goes first. The seats are filled before a test creates a dialog, since the
    // rows take names, sexes and deposits from the app.
    void SetUp() override {
        PanelsTest::SetUp();
        // The table has its card sheet loaded.
        loadSheet("game_card_all_new.plist");
        app_ = CMyGameWinApp::sharedGpGameWinApp();
        // Each entry is chair, user id, name, sex (1 is a woman) and deposit. Chair 1 carries the
        // session's user id, which makes it the local player, and chair 2's negative deposit gives
        // one row a minus sign.
        seat(app_, {{0, 501, "东家", 1, 2400},
                    {1, testsupport::GameSession::kUserId, "player1", 0, 3000},
                    {2, 503, "赢家老三", 0, -1500}});
    }

    // The labels of the content whose text is the text of the id.
    static eng::Label* labelOf(eng::Node* content, const char* id) {
        // The text is looked up by id, so the tests do not depend on the wording. Hidden labels
        // are found too, which lets a test assert that one is invisible; null means no direct
        // child has the text.
        const std::string wanted = StringUtils::getStringById(id);
        for (eng::Node* child : content->getChildren())
            if (auto* label = dynamic_cast<eng::Label*>(child))
                if (label->getString() == wanted) return label;
        return nullptr;
    }
    // The digit label placed right after a header label.
    static NumberLabel* numberAt(eng::Node* content, const eng::Point& at) {
        // Digit labels carry no id, so they are told apart by position. Half a point of slack
        // absorbs float rounding in the computed coordinates.
        for (eng::Node* child : content->getChildren())
            if (auto* n = dynamic_cast<NumberLabel*>(child))
                if (std::abs(n->getPositionX() - at.x) < 0.5f && std::abs(n->getPositionY() - at.y) < 0.5f) return n;
        return nullptr;
    }
    static eng::Node* frameNode(eng::Node* parent, const std::string& frame) {
        // Looks at direct children only and returns the first match in child order, visible or
        // not.
        for (eng::Node* child : parent->getChildren())
            if (shows(child, frame)) return child;
        return nullptr;
    }
    // The menu item whose normal picture shows the frame.
    static eng::Node* item(eng::Node* menu, const std::string& frame) {
        // Hidden items are returned as well, so a test can tell a button that is switched off from
        // one that was never made.
        for (eng::Node* child : menu->getChildren())
            if (auto* i = dynamic_cast<eng::MenuItemSprite*>(child))
                if (shows(i->getNormalImage(), frame)) return i;
        return nullptr;
    }
    // Child order is kept, and the tests lean on it: the first card frame found belongs to the
    // first unit.
    static std::vector<eng::Node*> frameNodes(eng::Node* parent, const std::string& frame) {
        std::vector<eng::Node*> out;
        for (eng::Node* child : parent->getChildren())
            if (shows(child, frame)) out.push_back(child);
        return out;
    }

    // The shared app object, borrowed and not deleted here.
    CMyGameWinApp* app_ = nullptr;
};

TEST_F(ResultPlaneTest, AWonGameShowsItsFiguresUnitsAndSignedRows) {
    _tagGAME_WIN_RESULT record = plainWin();
    // One portrait number for each chair, visible in the photo's frame name: chair 0 is a woman
    // with portrait 1, game_woman11, and chair 2 a man with portrait 3, game_man30.
    const int portraits[3] = {1, 2, 3};
    RecordingListener listener;
    ResultPlane* plane = ResultPlane::create(&record, &listener, portraits);
    ASSERT_NE(plane, nullptr);
    runWith(plane);
    eng::Node* content = plane->getContent();
    eng::Node* bg = plane->getBackground();
    // Left and top edges of the panel, worked out from its centre, which holds as long as the
    // background keeps a centred anchor. The header positions below are offsets from these two.
    const float L = bg->getPositionX() - bg->getContentSize().width / 2;
    const float T = bg->getPositionY() + bg->getContentSize().height / 2;

    // Header: odds at the won position, self-drawn with its sprite, no heavenly hand.
    eng::Label* odds = labelOf(content, "G_GAME_RESULT_ODDS");
    ASSERT_NE(odds, nullptr);
    EXPECT_EQ(odds->getPosition(), eng::Point(L + 70, T - 150));
    EXPECT_EQ(numberAt(content, eng::Point(L + 130, T - 147))->getDigits(), "2");
    EXPECT_TRUE(labelOf(content, "G_GAME_RESULT_ZIMO")->isVisible());
    EXPECT_FALSE(labelOf(content, "G_GAME_RESULT_TIANHU")->isVisible());
    EXPECT_EQ(numberAt(content, eng::Point(L + 198, T - 257))->getDigits(), "20");  // fee of chair 0
    // Not the right edge but the start of the header's right column: a quarter of the panel's
    // width right of the centre, less 40.
    const float R = bg->getPositionX() + bg->getContentSize().width / 4 - 40;
    EXPECT_EQ(numberAt(content, eng::Point(R + 85, T - 147))->getDigits(), "27");
    EXPECT_EQ(numberAt(content, eng::Point(R + 85, T - 202))->getDigits(), "5");
    EXPECT_EQ(numberAt(content, eng::Point(R + 85, T - 257))->getDigits(), "2");
    EXPECT_FALSE(frameNode(content, "game_result_huang.png")->isVisible());

    // Units: kind sprites in columns, huxi under each, cards sorted with the
    // empty places on top.
    std::vector<eng::Node*> chis = frameNodes(content, "game_result_chi.png");
    ASSERT_EQ(chis.size(), 2u);
    // Badges start a sixth of the panel's width left of the centre plus 10, and the next one
    // follows after the badge's width plus 22.
    const float x0 = bg->getPositionX() - bg->getContentSize().width / 6 + 10;
    const eng::Size kind = chis[0]->getContentSize();
    const float huxiY = T - 80 - kind.height - 190;
    EXPECT_EQ(chis[0]->getPosition(), eng::Point(x0, T - 80 - kind.height));
    EXPECT_EQ(chis[1]->getPositionX(), x0 + kind.width + 22);
    // The small run 1-2-3 is worth 3 and 4-5-6 nothing, but its 0 is still written out.
    EXPECT_EQ(numberAt(content, eng::Point(x0 + 2, huxiY))->getDigits(), "3");
    EXPECT_EQ(numberAt(content, eng::Point(x0 + kind.width + 22 + 2, huxiY))->getDigits(), "0");
    eng::Node* ti = frameNode(content, "game_result_ti.png");
    // A ti of big cards is worth 12. Its two digits start 3 points left of the badge, while the
    // one-digit values start 2 points right of it.
    EXPECT_EQ(numberAt(content, eng::Point(ti->getPositionX() - 3, huxiY))->getDigits(), "12");
    eng::Node* peng = frameNode(content, "game_result_peng.png");
    EXPECT_EQ(numberAt(content, eng::Point(peng->getPositionX() + 2, huxiY))->getDigits(), "3");
    std::vector<eng::Node*> cards = frameNodes(content, CResultPlaneBase::kCardFrame);
    // Empty places make no card: the fourth face of both chis and of the peng is 0, so 13 cards
    // are laid instead of 16.
    EXPECT_EQ(cards.size(), 3u + 3u + 4u + 3u);
    const float x1 = bg->getPositionX() - bg->getContentSize().width / 6 + 3;
    EXPECT_EQ(cards[0]->getPosition(), eng::Point(x1, T - 270));
    EXPECT_EQ(cards[0]->getTag(), 1);
    // Cards are stacked upwards from T - 270 in steps of the card height less 3, so neighbours
    // overlap by 3 points; the third card is two steps up.
    EXPECT_EQ(cards[2]->getPosition(), eng::Point(x1, T - 270 + 2 * (cards[0]->getContentSize().height - 3)));

    // Rows: the winner (chair 2) in the middle slot, chairs 0 and 1 left and right.
    std::vector<eng::Node*> wins = frameNodes(content, "game_result_win_userbg.png");
    ASSERT_EQ(wins.size(), 1u);
    // Half the strip's width is taken off the panel's centre, which centres a strip that is placed
    // by its left edge.
    EXPECT_EQ(wins[0]->getPositionX(), bg->getPositionX() - wins[0]->getContentSize().width / 2);
    eng::Node* winnerPhoto = frameNode(content, "game_man30.png");
    ASSERT_NE(winnerPhoto, nullptr);
    EXPECT_EQ(winnerPhoto->getPositionX(), wins[0]->getPositionX() - 5);
    EXPECT_NE(frameNode(content, "game_woman11.png"), nullptr);  // chair 0 is a woman
    eng::Label* winner = nullptr;
    for (eng::Node* child : content->getChildren())
        if (auto* l = dynamic_cast<eng::Label*>(child))
            if (l->getString() == "赢家老三") winner = l;
    ASSERT_NE(winner, nullptr);
    EXPECT_EQ(winner->getPosition(), eng::Point(wins[0]->getPositionX() + 90,
                                                wins[0]->getPositionY() + wins[0]->getContentSize().height / 2 + 20));
    // The winner's negative deposit: minus sign and 1500.
    std::vector<eng::Node*> minus = frameNodes(content, "game_result_money_del.png");
    // Minus sprites may be present but hidden, so the visible ones are counted and not the nodes.
    int shown = 0;
    for (eng::Node* m : minus) shown += m->isVisible() ? 1 : 0;
    EXPECT_EQ(shown, 1);
    // Signed changes: 180 + 20 won, -120 + 20 lost.
    std::vector<std::string> won, lost, signs;
    for (eng::Node* child : content->getChildren()) {
        auto* n = dynamic_cast<NumberLabel*>(child);
        // A label without digit sprites has no first child to look at and is skipped.
        if (!n || !n->getBatchNode() || n->getBatchNode()->getChildren().empty()) continue;
        eng::Node* first = n->getBatchNode()->getChildren()[0];
        // Colour cannot be asked of a NumberLabel, so the first digit's sprite is compared with
        // the frame of that digit in each set. The won 200 starts with 2 and matches
        // game_result_win_num02.png.
        const std::string d(1, n->getDigits()[0]);
        if (shows(first, "game_result_win_num0" + d + ".png")) won.push_back(n->getDigits());
        if (shows(first, "game_result_loss_num0" + d + ".png")) lost.push_back(n->getDigits());
        if (shows(first, "game_result_ope0" + d + ".png")) signs.push_back(n->getDigits());
    }
    EXPECT_EQ(won, std::vector<std::string>{"200"});
    EXPECT_EQ(lost, (std::vector<std::string>{"40", "100"}));
    // In chair order, with 1 as the frame number of the minus and 0 of the plus: chairs 0 and 1
    // lost, chair 2 won.
    EXPECT_EQ(signs, (std::vector<std::string>{"1", "1", "0"}));
    // The local player's row is highlighted; the title says lost.
    EXPECT_NE(plane->getChildByTag(CResultPlaneBase::kTagUserFrameAni), nullptr);
    EXPECT_NE(frameNode(content, "game_result_titlelose.png"), nullptr);
    EXPECT_NE(plane->getChildByTag(CResultPlaneBase::kTagRestartAni), nullptr);
    EXPECT_TRUE(testsupport::saveGalleryShot("result_plane_lost"));
}

TEST_F(ResultPlaneTest, ADrawnGameHidesTheWinnersPartsAndAWinnerSeesTheWinTitle) {
    _tagGAME_WIN_RESULT drawn;
    std::memset(&drawn, 0, sizeof drawn);
    drawn.gameWin.nResultKind = 2;
    drawn.gameWin.nOdds = 1;
    // A unit is filled in and the count is above zero on purpose: a drawn game must lay no cards
    // even when the record holds some.
    drawn.huDetails.nUnitCount = 3;
    setUnit(drawn.huDetails.huUnits[0], HUZI_UNIT_CHI, 1, 2, 3);
    // Both the listener and the portraits may be null.
    ResultPlane* plane = ResultPlane::create(&drawn, nullptr, nullptr);
    ASSERT_NE(plane, nullptr);
    runWith(plane);
    eng::Node* content = plane->getContent();
    eng::Node* bg = plane->getBackground();
    const float T = bg->getPositionY() + bg->getContentSize().height / 2;
    // Without a winner the odds line sits 55 points lower than the T - 150 of a won game.
    EXPECT_EQ(labelOf(content, "G_GAME_RESULT_ODDS")->getPositionY(), T - 205);
    // The winner's labels are still created for a drawn game and merely hidden, which is why they
    // can be looked up here.
    for (const char* id : {"G_GAME_RESULT_ZIMO", "G_GAME_RESULT_TIANHU", "G_GAME_RESULT_HUPOINT",
                           "G_GAME_RESULT_MATTER", "G_GAME_RESULT_COURSE"})
        EXPECT_FALSE(labelOf(content, id)->isVisible()) << id;
    EXPECT_TRUE(frameNode(content, "game_result_huang.png")->isVisible());
    EXPECT_TRUE(frameNodes(content, CResultPlaneBase::kCardFrame).empty());
    EXPECT_EQ(frameNodes(content, "game_result_ping_userbg.png").size(), 3u);
    EXPECT_NE(frameNode(content, "game_result_titleping.png"), nullptr);
    EXPECT_TRUE(testsupport::saveGalleryShot("result_plane_drawn"));

    // A heavenly hand that was also self-drawn shows TIANHU alone; the local
    // player won.
    _tagGAME_WIN_RESULT win = plainWin();
    win.nWinner = testsupport::GameSession::kChair;
    // nSelfDraw is still 1 from plainWin, so both conditions hold and the heavenly hand has to win
    // over ZIMO.
    win.huDetails.nFirstCard = 1;
    clearScreen();
    ResultPlane* mine = ResultPlane::create(&win, nullptr, nullptr);
    ASSERT_NE(mine, nullptr);
    runWith(mine);
    EXPECT_FALSE(labelOf(mine->getContent(), "G_GAME_RESULT_ZIMO")->isVisible());
    EXPECT_TRUE(labelOf(mine->getContent(), "G_GAME_RESULT_TIANHU")->isVisible());
    EXPECT_NE(frameNode(mine->getContent(), "game_result_titlewin.png"), nullptr);
    EXPECT_TRUE(testsupport::saveGalleryShot("result_plane_won"));
}

TEST_F(ResultPlaneTest, EachButtonLeavesWithItsCode) {
    // The numbers are what the listener receives for each button, so the table behind the dialog
    // depends on them staying as they are.
    const struct {
        const char* frame;
        int code;
    } buttons[] = {{"game_resultrestart.png", 0},
                   {"game_resultlose.png", 1},
                   {"game_result_help.png", 2},
                   {"game_result_pay.png", 3}};
    // A tap closes the dialog, so each button gets a fresh screen, record, listener and dialog.
    for (const auto& b : buttons) {
        clearScreen();
        _tagGAME_WIN_RESULT record = plainWin();
        RecordingListener listener;
        ResultPlane* plane = ResultPlane::create(&record, &listener, nullptr);
        ASSERT_NE(plane, nullptr);
        eng::Scene* scene = runWith(plane);
        tapNode(item(plane->getMenu(), b.frame));
        EXPECT_EQ(listener.codes, std::vector<int>{b.code}) << b.frame;
        // The dialog takes itself off the scene; the listener is only told the code.
        EXPECT_EQ(scene->getChildren().size(), 0u) << b.frame;
    }
    // A tap beside the buttons does nothing; a null listener still closes.
    _tagGAME_WIN_RESULT record = plainWin();
    clearScreen();
    ResultPlane* quiet = ResultPlane::create(&record, nullptr, nullptr);
    eng::Scene* scene = runWith(quiet);
    tap(eng::Point(5, 5));
    ASSERT_EQ(scene->getChildren().size(), 1u);
    // The callback is called directly and with a null sender, so it must not rely on the menu item
    // that was pressed.
    quiet->menuSureCallback(nullptr);
    EXPECT_EQ(scene->getChildren().size(), 0u);
}

// The kind badges and the laid cards of each unit, in the order the dialog
// made them: a badge starts a unit, the cards after it are its column.
struct UnitColumn {
    eng::Node* badge = nullptr;
    std::vector<eng::Node*> cards;
};
// Relies on child order alone: nothing in a card names its unit, so a dialog that made all its
// badges first would put every card in the last column.
std::vector<UnitColumn> unitColumns(eng::Node* content) {
    std::vector<UnitColumn> columns;
    eng::SpriteFrame* cardFrame = eng::SpriteFrameCache::getInstance()->spriteFrameByName(CResultPlaneBase::kCardFrame);
    // If the card frame is not loaded the size stays empty, no real card matches it, and the
    // caller's check for empty columns fails instead of the lookup crashing.
    const eng::Size cardSize = cardFrame ? cardFrame->getOriginalSize() : eng::Size();
    for (eng::Node* child : content->getChildren()) {
        auto* sprite = dynamic_cast<eng::Sprite*>(child);
        if (!sprite) continue;
        bool badge = false;
        for (int kind : {HUZI_UNIT_CHI, HUZI_UNIT_PENG, HUZI_UNIT_SAO, HUZI_UNIT_SMELLY_SAO, HUZI_UNIT_KAN,
                         HUZI_UNIT_PAO_LAYOUT, HUZI_UNIT_TI}) {
            eng::SpriteFrame* f =
                eng::SpriteFrameCache::getInstance()->spriteFrameByName(CResultPlaneBase::UnitKindFrame(kind));
            // A sprite is a badge when it shows the frame of one of the listed kinds; a kind whose
            // frame is not loaded is passed over.
            badge = badge || (f && sprite->isFrameDisplayed(f));
        }
        if (badge) columns.push_back({sprite, {}});
        else if (!columns.empty() && child->getTag() >= 1 && child->getTag() <= 4 &&
                 child->getContentSize().equals(cardSize))
            columns.back().cards.push_back(child);
    }
    return columns;
}

// Badges and cards may be anchored differently, so positions are not compared directly. A node 40
// wide at x 100 has its centre at 120 with a left anchor and at 100 with a centred one. Scale is
// not taken into account.
float centreX(const eng::Node* node) {
    return node->getPositionX() + node->getContentSize().width * (0.5f - node->getAnchorPoint().x);
}

// Units of every kind with badges, 0 to 6 of them: each badge stands over
// its own column of cards, in both dialogs.
TEST_F(ResultPlaneTest, EveryBadgeStandsOverItsOwnUnitsCards) {
    // A round with n units uses the first n kinds, so each step up adds a new kind at the right
    // end.
    const int kinds[] = {HUZI_UNIT_CHI, HUZI_UNIT_PENG,       HUZI_UNIT_TI,      HUZI_UNIT_SAO,
                         HUZI_UNIT_KAN, HUZI_UNIT_SMELLY_SAO, HUZI_UNIT_PAO_HAND};
    auto fill = [&](_tagHU_UNIT* units, int n) {
        for (int i = 0; i < n; ++i) {
            // Every unit gets its own value from 11 upwards, the peng at index 1 for example 12.
            // The chi is the exception because it needs a run, and a ti gets a fourth card so that
            // the columns differ in height.
            const int v = 11 + i;
            if (kinds[i] == HUZI_UNIT_CHI) setUnit(units[i], kinds[i], 1, 2, 3);
            else
                setUnit(units[i], kinds[i], v, v, v,
                        kinds[i] == HUZI_UNIT_TI || kinds[i] == HUZI_UNIT_PAO_HAND ? v : 0);
        }
    };
    auto check = [&](CResultPlaneBase* plane, int n, const char* which) {
        // ASSERT leaves only this lambda, not the test, so after a failure the loop below goes on
        // with the next count.
        ASSERT_NE(plane, nullptr) << which << n;
        runWith(plane);
        const std::vector<UnitColumn> columns = unitColumns(plane->getContent());
        // With n = 0 this demands that no badge is shown at all, although plainWin has already put
        // four units into the record.
        ASSERT_EQ(columns.size(), static_cast<std::size_t>(n)) << which;
        for (int i = 0; i < n; ++i) {
            ASSERT_FALSE(columns[i].cards.empty()) << which << " unit " << i;
            for (eng::Node* card : columns[i].cards)
                EXPECT_NEAR(centreX(columns[i].badge), centreX(card), 3.0f) << which << " unit " << i << " of " << n;
        }
    };
    for (int n = 0; n <= 6; ++n) {
        clearScreen();
        // Starts from a won game because a drawn one lays no cards.
        _tagGAME_WIN_RESULT plain = plainWin();
        plain.huDetails.nUnitCount = n;
        fill(plain.huDetails.huUnits, n);
        check(ResultPlane::create(&plain, nullptr, nullptr), n, "3-seat ");
        if (n == 6) {
            EXPECT_TRUE(testsupport::saveGalleryShot("result_plane_six_units"));
        }
        // The 4-seat record has room for ZELT_HU_UNITS units; filling more would write past its
        // array.
        if (n > ZELT_HU_UNITS) continue;
        clearScreen();
        _tagZELT_GAME_WIN_RESULT zelt = zeltWin();
        zelt.huDetails.nUnitCount = n;
        fill(zelt.huDetails.huUnits, n);
        check(ZeltResultPlane::create(&zelt, nullptr, nullptr), n, "4-seat ");
        if (n == ZELT_HU_UNITS) {
            EXPECT_TRUE(testsupport::saveGalleryShot("zelt_result_plane_five_units"));
        }
    }
}

// The change sign and the digits follow the deposit change, the amount adds
// the fee: (-120, 20) minus and 100 in loss digits, (180, 20) plus and 200,
// (-20, 20) minus and 0.
TEST_F(ResultPlaneTest, TheChangeSignFollowsTheDepositChange) {
    // The last case separates sign and amount: -20 with a fee of 20 comes to 0, yet the sign stays
    // minus because it is taken from the change before the fee is added.
    const struct {
        int diff, fee;
        bool negative;
        int amount;
    } cases[] = {{-120, 20, true, 100}, {180, 20, false, 200}, {-20, 20, true, 0}};
    for (const auto& c : cases) {
        const ResultChange change = ResultChange::of(c.diff, c.fee);
        EXPECT_EQ(change.negative, c.negative) << c.diff;
        EXPECT_EQ(change.amount, c.amount) << c.diff;
    }
    // As the rows show them: chair 0 loses 120, chair 2 wins 180, chair 1
    // loses 20, each with a fee of 20.
    _tagGAME_WIN_RESULT record = plainWin();
    const int diffs[3] = {-120, -20, 180};
    // Only the changes are replaced; the fees of 20 and the winner, chair 2, stay as plainWin set
    // them.
    for (int chair = 0; chair < 3; ++chair) record.gameWin.nDepositDiffs[chair] = diffs[chair];
    ResultPlane* plane = ResultPlane::create(&record, nullptr, nullptr);
    ASSERT_NE(plane, nullptr);
    runWith(plane);
    std::vector<std::string> rows;  // sign, then digits with their colour
    for (eng::Node* child : plane->getContent()->getChildren()) {
        auto* n = dynamic_cast<NumberLabel*>(child);
        if (!n || !n->getBatchNode() || n->getBatchNode()->getChildren().empty()) continue;
        eng::Node* first = n->getBatchNode()->getChildren()[0];
        const std::string d(1, n->getDigits()[0]);
        // The sign opens a row and the digits after it are appended to that row, so the dialog has
        // to create the sign before its digits. Chair 0 gives "-" first and then "- loss 100".
        if (shows(first, "game_result_ope0" + d + ".png")) rows.push_back(d == "1" ? "-" : "+");
        if (shows(first, "game_result_win_num0" + d + ".png")) rows.back() += " win " + n->getDigits();
        if (shows(first, "game_result_loss_num0" + d + ".png")) rows.back() += " loss " + n->getDigits();
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"- loss 100", "- loss 0", "+ win 200"}));
}

TEST_F(ResultPlaneTest, FiguresAreReadSafelyAndCountedAsTheHeaderShowsThem) {
    // A unit count beyond the record's room reads only the units it holds.
    _tagGAME_WIN_RESULT record = plainWin();
    // The count is taken from the record and later drives a loop over the units, so it has to be
    // held between 0 and the number of units the record holds: 1000 becomes HUZI_HU_UNITS and -4
    // becomes 0.
    record.huDetails.nUnitCount = 1000;
    EXPECT_EQ(ResultFigures::read(&record, sizeof record, HUZI_HU_UNITS).unitCount, HUZI_HU_UNITS);
    record.huDetails.nUnitCount = -4;
    EXPECT_EQ(ResultFigures::read(&record, sizeof record, HUZI_HU_UNITS).unitCount, 0);
    // The size argument says how many bytes may be read. The winner lies within the first 3200, so
    // it still comes out as 2.
    EXPECT_EQ(ResultFigures::read(&record, 3200, HUZI_HU_UNITS).winner, 2);
    EXPECT_EQ(ResultFigures::read(&record, 3200, HUZI_HU_UNITS).unitCount, 0);

    // Figures without a multiplier count as 1, never 0. A last-card win counts 4, and a further
    // multiplier of 2 is added, not multiplied: 4 + 2 = 6.
    ResultFigures f;
    EXPECT_EQ(resultMultiplierCount(f), 1);
    f.lastCard = 1;
    EXPECT_EQ(resultMultiplierCount(f), 4);
    f.multipliers[8] = 2;
    EXPECT_EQ(resultMultiplierCount(f), 6);

    // Descending order puts the zeros of the empty places at the end, which is the order UnitHuxi
    // gets its faces in below.
    int cards[4] = {2, 10, 0, 7};
    CResultPlaneBase::SortByValue(cards, 4);
    EXPECT_EQ(std::vector<int>(cards, cards + 4), (std::vector<int>{10, 7, 2, 0}));
    // Values up to 10 are small cards and 11 to 20 big ones. The runs 1-2-3 and 2-7-10 score 3
    // small and 6 big, other runs 0. The same kind is worth more in big cards, a peng 1 against 3,
    // and a pair gives -1, which sets it apart from a unit worth 0.
    const struct {
        int kind;
        int sorted[4];
        int huxi;
    } units[] = {{HUZI_UNIT_CHI, {3, 2, 1, 0}, 3},
                 {HUZI_UNIT_CHI, {10, 7, 2, 0}, 3},
                 {HUZI_UNIT_CHI, {20, 17, 12, 0}, 6},
                 {HUZI_UNIT_CHI, {6, 5, 4, 0}, 0},
                 {HUZI_UNIT_PENG, {5, 5, 5, 0}, 1},
                 {HUZI_UNIT_PENG, {15, 15, 15, 0}, 3},
                 {HUZI_UNIT_KAN, {15, 15, 15, 0}, 6},
                 {HUZI_UNIT_PAO_HAND, {4, 4, 4, 4}, 6},
                 {HUZI_UNIT_PAO_LAYOUT, {14, 14, 14, 14}, 9},
                 {HUZI_UNIT_TI, {9, 9, 9, 9}, 9},
                 {HUZI_UNIT_PAIR, {9, 9, 0, 0}, -1}};
    for (const auto& u : units) EXPECT_EQ(CResultPlaneBase::UnitHuxi(u.kind, u.sorted), u.huxi) << u.kind;
    EXPECT_EQ(CResultPlaneBase::CardIdOfValue(1), 0);
    // Ids do not simply continue from the small cards to the big ones: value 1 has id 0, but value
    // 11 has id 50.
    EXPECT_EQ(CResultPlaneBase::CardIdOfValue(11), 50);
}

TEST_F(ResultPlaneTest, OfflineTheRowsComeFromTheOfflineRecordsWithoutPayAndHelp) {
    offlineRoom();
    const char* names[3] = {"电脑甲", "我", "电脑乙"};
    // The records go in before the dialog is created because its rows are built from them. Their
    // names differ from those seated in SetUp, so finding them proves where the rows came from.
    for (int c = 0; c < 3; ++c) {
        _tagCONSOLE_USER_INFO info;
        info.name = names[c];
        info.nSex = c == 2 ? 1 : 0;
        info.nTotal = 100 * (c + 1);
        app_->InsertOffLineInfo(c, &info);
    }
    _tagGAME_WIN_RESULT record = plainWin();
    ResultPlane* plane = ResultPlane::create(&record, nullptr, nullptr);
    ASSERT_NE(plane, nullptr);
    runWith(plane);
    // Offline the two buttons stay in the menu and are hidden.
    EXPECT_FALSE(item(plane->getMenu(), "game_result_pay.png")->isVisible());
    EXPECT_FALSE(item(plane->getMenu(), "game_result_help.png")->isVisible());
    // Chair 2 is the woman here; with null portraits the frame name carries portrait 0.
    EXPECT_NE(frameNode(plane->getContent(), "game_woman01.png"), nullptr);
    int found = 0;
    for (eng::Node* child : plane->getContent()->getChildren())
        if (auto* l = dynamic_cast<eng::Label*>(child))
            for (const char* n : names) found += l->getString() == n ? 1 : 0;
    EXPECT_EQ(found, 3);
    EXPECT_TRUE(testsupport::saveGalleryShot("result_plane_offline"));
}

// ---- the 4-seat dialog ----

class ZeltResultPlaneTest : public ResultPlaneTest {
protected:
    // The base SetUp loads the card sheet and seats the 3-seat app; the 4-seat dialog reads its
    // own app, which is seated separately here.
    void SetUp() override {
        ResultPlaneTest::SetUp();
        zapp_ = CZeltGameWinApp::sharedGpGameWinApp();
        // The names lie on both sides of the 8-byte limit, in Latin letters and in two-byte
        // characters.
        seat(zapp_, {{0, 601, "甲乙丙丁戊", 0, 900},
                     {1, testsupport::GameSession::kUserId, "player1", 0, 3000},
                     {2, 603, "abcdefgh", 1, 1200},
                     {3, 604, "abcdefghij", 0, 800}});
    }
    CZeltGameWinApp* zapp_ = nullptr;
};

TEST_F(ZeltResultPlaneTest, TheWinnerSharesInsteadOfPayingAndSeesTheTitleAfterTheAnimation) {
    _tagZELT_GAME_WIN_RESULT record = zeltWin();
    RecordingListener listener;
    ZeltResultPlane* plane = ZeltResultPlane::create(&record, &listener, nullptr);
    ASSERT_NE(plane, nullptr);
    eng::Scene* scene = runWith(plane);
    eng::Node* content = plane->getContent();
    // Share and pay exclude each other: the local winner gets share, a loser gets pay.
    EXPECT_TRUE(item(plane->getMenu(), "result_share.png")->isVisible());
    EXPECT_FALSE(item(plane->getMenu(), "game_result_pay.png")->isVisible());
    eng::Node* title = content->getChildByTag(ZeltResultPlane::kTagTitle);
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(shows(title, "game_result_titlewin.png"));
    // The title waits while the win animation plays and appears once it has run out, which the 1.6
    // seconds below cover.
    EXPECT_FALSE(title->isVisible());
    // The animation is a child of the dialog itself, not of its content node.
    EXPECT_NE(frameNode(plane, "game_result_win00.png"), nullptr);
    advance(1.6);
    EXPECT_TRUE(title->isVisible());
    EXPECT_TRUE(labelOf(content, "G_GAME_RESULT_PING")->isVisible());
    EXPECT_NE(plane->getChildByTag(ZeltResultPlane::kTagZeltUserFrameAni), nullptr);
    // Names: 10 bytes are cut to 8 and "...", 8 bytes stay, a GBK character
    // is never cut in half (甲乙丙丁 is 8 bytes, 戊 would be the 9th and 10th).
    std::vector<std::string> texts;
    for (eng::Node* child : content->getChildren())
        if (auto* l = dynamic_cast<eng::Label*>(child)) texts.push_back(l->getString());
    auto has = [&](const std::string& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
    EXPECT_TRUE(has("abcdefgh"));
    EXPECT_TRUE(has("abcdefgh..."));
    EXPECT_TRUE(has("甲乙丙丁..."));
    EXPECT_TRUE(testsupport::saveGalleryShot("zelt_result_plane_won"));

    // Share: the dialog alone is saved and shared; it goes as closed, so the
    // table gives its restart back.
    const std::string folder = files_.dir() + "/shared/";
    std::filesystem::create_directories(folder);
    // The host answers the path request with this folder; without an answer the share fails, as
    // the last part of the next test shows.
    eng::HostBridge::getInstance()->setResult(eng::kHostCommonActivity, "getCommonFilePath", "()Ljava/lang/String;",
                                              eng::HostValue::ofString(folder));
    tapNode(item(plane->getMenu(), "result_share.png"));
    EXPECT_TRUE(logged("Game_ResultLayer"));
    // Saving and sharing do not happen within the tap, so a few frames have to pass before the
    // file is checked.
    advance(0.2);
    EXPECT_TRUE(std::filesystem::exists(folder + "screenshot.png"));
    ASSERT_EQ(eng::ShareKit::getInstance()->shares().size(), 1u);
    const auto share = eng::ShareKit::getInstance()->shares()[0];
    EXPECT_EQ(share.platform, 23);
    EXPECT_EQ(share.content.at("image"), folder + "screenshot.png");
    EXPECT_EQ(share.content.at("type"), "1");
    EXPECT_EQ(scene->getChildren().size(), 0u);
    EXPECT_EQ(listener.codes, std::vector<int>{CResultPlaneBase::kDismissClose});
    // The result arrives when the dialog has already left the scene, so handling and logging it
    // must not depend on the dialog still being shown.
    eng::ShareKit::getInstance()->fireShareResult(eng::kShareSuccess);
    frame();
    EXPECT_TRUE(logged("Game_ResultLayer_Timeline_S"));
}

TEST_F(ZeltResultPlaneTest, HuKindsSlotsAndAFailedScreenshot) {
    // A discard win with a red hand: FANG, KONG and RED on one line.
    _tagZELT_GAME_WIN_RESULT record = zeltWin();
    // The record is won by someone other than the local player, who therefore gets the loser's
    // buttons and animation.
    record.nWinner = 3;
    record.huDetails.nRedMultiple = 1;    // +3032: discard win
    record.huDetails.nBlackMultiple = 1;  // +3036: red hand
    ZeltResultPlane* plane = ZeltResultPlane::create(&record, nullptr, nullptr);
    ASSERT_NE(plane, nullptr);
    runWith(plane);
    eng::Node* content = plane->getContent();
    eng::Node* bg = plane->getBackground();
    const float L = bg->getPositionX() - bg->getContentSize().width / 2;
    EXPECT_TRUE(labelOf(content, "G_GAME_RESULT_FANG")->isVisible());
    EXPECT_TRUE(labelOf(content, "G_GAME_RESULT_KONG")->isVisible());
    EXPECT_TRUE(labelOf(content, "G_GAME_RESULT_RED")->isVisible());
    EXPECT_EQ(labelOf(content, "G_GAME_RESULT_RED")->getPositionX(), L + 150);
    EXPECT_FALSE(labelOf(content, "G_GAME_RESULT_PING")->isVisible());
    // Not the winner: pay shows, share does not; the lose animation runs.
    EXPECT_TRUE(item(plane->getMenu(), "game_result_pay.png")->isVisible());
    EXPECT_FALSE(item(plane->getMenu(), "result_share.png")->isVisible());
    EXPECT_NE(frameNode(plane, "game_result_lose00.png"), nullptr);
    advance(1.6);
    EXPECT_TRUE(testsupport::saveGalleryShot("zelt_result_plane_lost"));

    // One seat pays alone: winner chair 3 in S2, payer chair 0 in S3, chair 1 in S1, chair 2 in S4.
    ResultFigures f;
    f.kind = 1;
    f.winner = 3;
    f.huKind = ZeltResultPlane::kHuKindOnePays;
    f.depositDiff[0] = -300;
    int slots[4];
    ZeltResultPlane::slotsOfChairs(f, slots);
    // Indexed by chair, with slots counted from 0, so S1 is 0. The only chair with a negative
    // change is taken as the payer and put next to the winner.
    EXPECT_EQ(std::vector<int>(slots, slots + 4), (std::vector<int>{2, 0, 3, 1}));
    f.huKind = 0;
    ZeltResultPlane::slotsOfChairs(f, slots);
    // When the losers share the payment the winner keeps slot 1 and the others fill 0, 2 and 3 in
    // chair order.
    EXPECT_EQ(std::vector<int>(slots, slots + 4), (std::vector<int>{0, 2, 3, 1}));
    f.kind = 2;
    ZeltResultPlane::slotsOfChairs(f, slots);
    // A drawn game ignores the winner and the payer, though both are still set in f, and gives
    // every chair its own number as slot.
    EXPECT_EQ(std::vector<int>(slots, slots + 4), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(ZeltResultPlane::multiplierCount(ResultFigures()), 1);

    // A drawn game shows its title at once.
    _tagZELT_GAME_WIN_RESULT drawn;
    std::memset(&drawn, 0, sizeof drawn);
    drawn.gameWin.nResultKind = 2;
    clearScreen();
    ZeltResultPlane* draw = ZeltResultPlane::create(&drawn, nullptr, nullptr);
    ASSERT_NE(draw, nullptr);
    runWith(draw);
    // No animation runs before a drawn game's title, so it is checked without advancing the clock.
    EXPECT_TRUE(draw->getContent()->getChildByTag(ZeltResultPlane::kTagTitle)->isVisible());
    EXPECT_EQ(frameNodes(draw->getContent(), "game_result_ping_user.png").size(), 4u);
    EXPECT_TRUE(testsupport::saveGalleryShot("zelt_result_plane_drawn"));

    // Without the host's shared folder nothing is shared and the dialog stays.
    _tagZELT_GAME_WIN_RESULT mine = zeltWin();
    clearScreen();
    // No folder has been set on the host in this test, so the request for the shared path yields
    // nothing usable.
    ZeltResultPlane* winner = ZeltResultPlane::create(&mine, nullptr, nullptr);
    eng::Scene* scene = runWith(winner);
    winner->menuShareCallback(nullptr);
    advance(0.2);
    EXPECT_TRUE(eng::ShareKit::getInstance()->shares().empty());
    EXPECT_TRUE(logged("Game_ResultLayer_Timeline_F"));
    // The failure is logged but the dialog does not close, unlike after a successful share.
    EXPECT_EQ(scene->getChildren().size(), 1u);
}

}  // namespace
