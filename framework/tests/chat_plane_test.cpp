/*
 * Exercises the chat panel and the speech bubble that shows a message at the table. Text typed or
 * picked as a phrase is converted to GBK, cut to a byte limit and handed to the delegate, after
 * which the panel removes itself from its parent. The tests therefore read two things: what the
 * recording delegate received, and whether the panel still has a parent. Time is moved forward by
 * hand, which makes the send interval and the bubble's hiding exact.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Charset.h"
#include "engine/Label.h"
#include "framework/ChatPlane.h"
#include "framework/tests/WidgetTest.h"

namespace {

using eng::Point;

// Stores each text as a std::string, so the bytes stay readable after the panel that sent them is
// gone.
struct Sent : ChatDelegate {
    std::vector<std::string> texts;
    void chatToTable(const char* text) override { texts.push_back(text); }
};

class ChatPlaneTest : public fwtest::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        frames({{"chat_board.png", 660, 520},
                {"chat_editbk.png", 60, 60},
                {"chat_send.png", 110, 60},
                {"chat_sendlight.png", 110, 60},
                {"chat_line.png", 555, 2},
                {"chat_light.png", 60, 60},
                {"game_chatTip.png", 310, 120}});
    }
    // The delegate is set before the panel runs, so whatever it sends is recorded in the fixture.
    ChatPlane* open(bool admin, bool member) {
        ChatPlane* plane = ChatPlane::create(admin, member, 9);
        EXPECT_NE(plane, nullptr);
        plane->setDelegate(&sent);
        runWith(plane);
        return plane;
    }
    // Literals in this file are UTF-8 while the table receives GBK, so expected texts go through
    // the same conversion.
    static std::string gbk(const std::string& utf8) { return Charset::convertToString(Charset::kUtf8ToGbk, utf8); }
    Sent sent;
};

TEST_F(ChatPlaneTest, MessagesAreCutToTheLimitOnACharacterBoundary) {
    const std::string ascii300(300, 'a');
    EXPECT_EQ(ChatPlane::messageBytes(ascii300, true).size(), 250u);
    EXPECT_EQ(ChatPlane::messageBytes(ascii300, false).size(), 60u);
    // 59 ASCII bytes then two-byte characters: the 60th byte would be half of one.
    const std::string mixed = std::string(59, 'b') + "中文";
    EXPECT_EQ(ChatPlane::messageBytes(mixed, false), std::string(59, 'b'));
    std::string han;
    for (int i = 0; i < 130; ++i) han += "好";  // 260 GBK bytes
    // Each of these characters takes two GBK bytes, so 250 bytes hold exactly 125 of the 130.
    const std::string cut = ChatPlane::messageBytes(han, true);
    EXPECT_EQ(cut.size(), 250u);
    // EF BF BD is the UTF-8 form of U+FFFD, the usual mark for bytes that could not be decoded;
    // its absence shows no half character was left at the cut.
    EXPECT_EQ(Charset::convertToString(Charset::kGbkToUtf8, cut).find("\xEF\xBF\xBD"), std::string::npos);
}

TEST_F(ChatPlaneTest, SendGoesToTheTableAndClosesThePanel) {
    ChatPlane* plane = open(false, true);
    EXPECT_TRUE(testsupport::saveGalleryShot("chat_panel"));
    plane->getEditBox()->setText("你好");
    plane->sendChatMessage(nullptr);
    ASSERT_EQ(sent.texts.size(), 1u);
    EXPECT_EQ(sent.texts[0], gbk("你好"));
    EXPECT_EQ(plane->getParent(), nullptr);
}

TEST_F(ChatPlaneTest, ASecondSendWithinTwoSecondsIsHeldBackUnlessUnlimited) {
    for (bool admin : {false, true}) {
        SCOPED_TRACE(admin);
        sent.texts.clear();
        ChatPlane* plane = open(admin, false);
        // A successful send takes the panel out of its parent, which could free it; the extra
        // reference lets the same panel, with its send time, be added again.
        plane->retain();
        plane->getEditBox()->setText("one");
        plane->sendChatMessage(nullptr);
        director()->getRunningScene()->addChild(plane);  // the same panel again
        advance(1.0);
        plane->getEditBox()->setText("two");
        plane->sendChatMessage(nullptr);
        EXPECT_EQ(sent.texts.size(), admin ? 2u : 1u);
        // A send that is held back leaves the panel open, so the player keeps the typed text and
        // can try again.
        EXPECT_EQ(plane->getParent() != nullptr, !admin);
        if (!admin) {
            // 1.0 + 1.1 = 2.1 seconds after the first send, the limit of two seconds has passed.
            advance(1.1);
            plane->sendChatMessage(nullptr);
            EXPECT_EQ(sent.texts.size(), 2u);
        }
        plane->release();
    }
}

TEST_F(ChatPlaneTest, EmptyFieldClosesWithoutSendingAndAPhraseIsSentAsItsText) {
    ChatPlane* plane = open(false, false);
    plane->sendChatMessage(nullptr);
    EXPECT_TRUE(sent.texts.empty());
    EXPECT_EQ(plane->getParent(), nullptr);

    plane = open(false, false);
    eng::TableViewCell* row = plane->getTableView()->cellAtIndex(2);
    ASSERT_NE(row, nullptr);
    plane->tableCellTouched(plane->getTableView(), row);
    ASSERT_EQ(sent.texts.size(), 1u);
    // A phrase follows the same path as typed text, including the GBK conversion and the 60 byte
    // limit.
    EXPECT_EQ(sent.texts[0], ChatPlane::messageBytes(ChatPlane::phraseText(2), false));
    EXPECT_EQ(plane->getParent(), nullptr);
}

TEST_F(ChatPlaneTest, ATouchEndingOutsideTheBoardCloses) {
    ChatPlane* plane = open(false, false);
    plane->retain();
    // The middle of the screen lies on the board, so this tap must leave the panel open.
    tap(Point(640, 360));
    EXPECT_NE(plane->getParent(), nullptr);
    tap(Point(20, 20));
    EXPECT_EQ(plane->getParent(), nullptr);
    plane->release();
}

TEST_F(ChatPlaneTest, BubbleKeepsTheLatestTextAndHidesSixSecondsAfterIt) {
    ChatTip* tip = ChatTip::create("game_chatTip.png");
    ASSERT_NE(tip, nullptr);
    EXPECT_FALSE(tip->isVisible());
    EXPECT_EQ(tip->getContentSize(), eng::Size(310, 120));
    // The label is placed from the bubble's frame: half of the 120 high stub plus 10.5.
    EXPECT_EQ(tip->getLabel()->getPosition(), Point(7, 60 + 10.5f));
    tip->setAnchorPoint(Point(0, 1));
    tip->setPosition(100, 500);
    runWith(tip);
    tip->show("first");
    advance(4.0);
    tip->show("second");
    EXPECT_TRUE(testsupport::saveGalleryShot("chat_bubble"));
    // Nine seconds after the first text but five after the second: still visible, because show
    // starts the six seconds afresh. The later 1.2 seconds bring it to 6.2.
    advance(5.0);
    EXPECT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->getLabel()->getString(), "second");
    advance(1.2);
    EXPECT_FALSE(tip->isVisible());
    EXPECT_EQ(ChatTip::create("missing.png"), nullptr);
}

}  // namespace
