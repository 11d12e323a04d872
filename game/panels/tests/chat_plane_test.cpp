// The tables' chat panel and bubble.
#include <gtest/gtest.h>

#include "core/Charset.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "framework/GbText.h"
#include "game/panels/MyChatPlane.h"
#include "game/panels/tests/PanelsTest.h"
#include "game/scenes/ConsoleScene.h"

namespace {

// Keeps each text byte for byte as the panel hands it over, so the tests can check lengths and GBK
// content.
class RecordingChat : public ChatDelegate {
public:
    void chatToTable(const char* text) override { sent.push_back(text); }
    std::vector<std::string> sent;
};

// The offline table, recording what the chat panel hands it.
class RecordingConsole : public ConsoleScene {
public:
    // The override copies the text into a std::string, so the caller's buffer need not outlive the
    // call. Declaring it would hide other overloads of the name in the base class, which the using
    // line brings back.
    ENG_CREATE_FUNC(RecordingConsole)
    void onChatFromTable(char* text, int chair) override { chats.push_back({text, chair}); }
    using ConsoleScene::onChatFromTable;
    std::vector<std::pair<std::string, int>> chats;
};

class ChatPlaneTest : public panels::PanelsTest {
protected:
    // Adds the panel under the tag that isOpen looks for; a panel added without it would count as
    // closed.
    CMyChatPlane* open(bool admin = false, bool member = false) {
        CMyChatPlane* plane = CMyChatPlane::create(admin, member, 0, 10);
        plane->setDelegate(&chat_);
        table_->addChild(plane, CMyChatPlane::kZOrderOnTable, CMyChatPlane::kTagOnTable);
        frame();
        return plane;
    }
    bool isOpen() const { return table_->getChildByTag(CMyChatPlane::kTagOnTable) != nullptr; }
    // Calls the send handler directly, then runs a frame so that the closing takes effect. The
    // panel may be gone afterwards, so callers should not use the pointer again.
    void send(CMyChatPlane* plane, const std::string& text) {
        plane->getEditBox()->setText(text.c_str());
        plane->sendChatMessage(nullptr);
        frame();
    }
    // The base fixture goes first, since runWith needs the screen it prepares.
    void SetUp() override {
        PanelsTest::SetUp();
        table_ = eng::Layer::create();
        runWith(table_);
    }

    RecordingChat chat_;
    eng::Layer* table_ = nullptr;
};

// The limit is 60 bytes for an ordinary player and 250 for a member, counted in GBK. In the mixed
// case one byte and 29 two-byte characters make 59; a 30th would end at 61, so it is dropped
// whole.
TEST_F(ChatPlaneTest, MessagesAreCutOnACharacterBoundaryAtTheLimit) {
    const struct {
        bool member;
        std::string text;
        std::size_t bytes;
    } cases[] = {
        {true, std::string(100, 'a'), 100},
        {false, std::string(100, 'a'), 60},
        // One byte, then two-byte characters: the 60th byte would halve one.
        {false, "a胡胡胡胡胡胡胡胡胡胡胡胡胡胡胡胡胡胡胡胡胡胡胡胡胡胡胡胡胡胡胡", 59},
        {true, std::string(300, 'b'), 250},
    };
    // Each case opens a new panel and empties the record, so one case's message cannot count for
    // the next.
    for (const auto& c : cases) {
        chat_.sent.clear();
        CMyChatPlane* plane = open(false, c.member);
        EXPECT_TRUE(testsupport::saveGalleryShot("chat_plane"));
        send(plane, c.text);
        ASSERT_EQ(chat_.sent.size(), 1u) << c.bytes;
        // The next check looks for EF BF BD, the UTF-8 form of U+FFFD, which stands for bytes that
        // could not be read as a character.
        EXPECT_EQ(chat_.sent[0].size(), c.bytes);
        // Whatever is cut, the rest still reads as text.
        EXPECT_EQ(Charset::convertToString(Charset::kGbkToUtf8, chat_.sent[0]).find("\xEF\xBF\xBD"), std::string::npos);
        EXPECT_FALSE(isOpen());
    }
}

TEST_F(ChatPlaneTest, SendingClosesThePanelAndTheTwoSecondRuleHoldsWithinOnePanel) {
    // An empty field closes without sending.
    CMyChatPlane* plane = open();
    send(plane, "");
    EXPECT_FALSE(isOpen());
    EXPECT_TRUE(chat_.sent.empty());
    // The send event is logged even though the empty field sent nothing.
    EXPECT_TRUE(logged("ChatPlane_Player_Send"));

    // Out, reopened at once and out again: a new panel has no last time.
    send(open(), "one");
    send(open(), "two");
    EXPECT_EQ(chat_.sent, (std::vector<std::string>{"one", "two"}));

    // Two faces from one panel within 2 s: the second is held, the panel stays.
    CMyChatPlane* faces = open();
    faces->onSelectFace(faces->getFaceMenu()->getChildByTag(0));
    // GbText turns the expected literal into GBK, the encoding in which the panel sends.
    EXPECT_EQ(chat_.sent.back(), GbText("#坏笑"));
    CMyChatPlane* held = open();
    held->getEditBox()->setText("x");
    // First message of this panel goes; a face right after is held silently.
    held->sendChatMessage(nullptr);
    frame();
    CMyChatPlane* again = open();
    again->onSelectFace(again->getFaceMenu()->getChildByTag(1));
    // No frame runs between the two calls, so both reach the same panel. The last recorded text is
    // still the one from child 1, which shows that this second face was held.
    again->onSelectFace(again->getFaceMenu()->getChildByTag(2));
    EXPECT_EQ(chat_.sent.back(), GbText("#耍酷"));
    // An admin is not held back.
    CMyChatPlane* admin = open(true);
    send(admin, "a");
    EXPECT_EQ(chat_.sent.back(), "a");

    // A phrase row goes as its text.
    CMyChatPlane* phrases = open();
    // Row 3 is expected to send the string with id G_CHAT_3, so row order and string numbering
    // have to stay in step.
    phrases->tableCellTouched(phrases->getTableView(), phrases->getTableView()->cellAtIndex(3));
    frame();
    EXPECT_EQ(chat_.sent.back(), GbText(StringUtils::getStringById("G_CHAT_3")));
    EXPECT_TRUE(logged("ChatPlane_Player_Message"));
    EXPECT_FALSE(isOpen());
}

// The room has to be switched to the offline one before the face is chosen. The console then gets
// the text with chair 0, and the empty delegate record shows that the normal route was not used.
TEST_F(ChatPlaneTest, OfflineAFaceReachesTheOfflineSceneWithoutARequest) {
    offlineRoom();
    RecordingConsole* console = RecordingConsole::create();
    ASSERT_NE(console, nullptr);
    table_->addChild(console);
    CMyChatPlane* plane = open();
    plane->onSelectFace(plane->getFaceMenu()->getChildByTag(8));
    ASSERT_EQ(console->chats.size(), 1u);
    EXPECT_EQ(console->chats[0].first, GbText("#好衰"));
    EXPECT_EQ(console->chats[0].second, 0);
    EXPECT_TRUE(chat_.sent.empty());
    EXPECT_TRUE(logged("ChatPlane_Player_Face"));
}

// Both bubbles start at 0 s, and the upper one gets a new text at 4 s. At 6 s the lower one has
// passed its 5 s while the upper one runs until 9 s; at 9.1 s that is gone too.
TEST_F(ChatPlaneTest, TheBubbleShowsForFiveSecondsAfterTheLastText) {
    loadSheet("game_widgets.plist");
    CMyChatTip* up = CMyChatTip::create("game_chatTip.png", false);
    CMyChatTip* down = CMyChatTip::create(CMyChatTip::kDownFrame, true);
    ASSERT_NE(up, nullptr);
    ASSERT_NE(down, nullptr);
    up->setPosition(300, 400);
    down->setPosition(900, 200);
    table_->addChild(up);
    table_->addChild(down);
    EXPECT_FALSE(up->isVisible());
    up->show("你好");
    down->show("快点出牌");
    EXPECT_EQ(up->getLabel()->getString(), "你好");
    // The label sits off the middle by a different amount in each direction: 9.5 below it in the
    // down bubble, 10.5 above it in the other.
    EXPECT_FLOAT_EQ(down->getLabel()->getPositionY(), down->getContentSize().height / 2 - 9.5f);
    EXPECT_FLOAT_EQ(up->getLabel()->getPositionY(), up->getContentSize().height / 2 + 10.5f);
    EXPECT_TRUE(testsupport::saveGalleryShot("chat_tips"));
    advance(4);
    up->show("再来");
    advance(2);
    EXPECT_TRUE(up->isVisible());
    EXPECT_FALSE(down->isVisible());
    advance(3.1);
    EXPECT_FALSE(up->isVisible());
}

}  // namespace
