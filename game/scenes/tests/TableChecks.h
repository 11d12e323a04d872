// Checks the three Huzi tables share: the table's own picture and logo under
// everything else, the stock count, and what a chat line that reaches the
// table shows.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/Charset.h"
#include "core/NumberLabel.h"
#include "core/VisibleArea.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "engine/audio/SoundEngine.h"
#include "engine/ui/Scale9Sprite.h"
#include "framework/BaseGame.h"
#include "framework/ChatPlane.h"
#include "framework/GameProtocol.h"
#include "game/rules/HuziCardManager.h"

namespace tablechecks {

// The table picture stretched over the screen is drawn first, the logo on it
// 150 points above the middle next; no other child in view covers the
// screen (menus are only holders of their items).
inline void expectTableBase(eng::Node* table) {
    std::vector<eng::Node*> children(table->getChildren().begin(), table->getChildren().end());
    std::stable_sort(children.begin(), children.end(),
                     [](const eng::Node* a, const eng::Node* b) { return a->getZOrder() < b->getZOrder(); });
    ASSERT_GE(children.size(), 2u);
    const eng::Rect screen(visible_area::origin(), visible_area::size());
    auto* picture = dynamic_cast<eng::Scale9Sprite*>(children[0]);
    ASSERT_NE(picture, nullptr) << "the table picture is drawn first";
    EXPECT_TRUE(picture->isVisible());
    const eng::Rect box = picture->boundingBox();
    EXPECT_NEAR(box.origin.x, screen.origin.x, 1);
    EXPECT_NEAR(box.origin.y, screen.origin.y, 1);
    EXPECT_NEAR(box.size.width, screen.size.width, 1);
    EXPECT_NEAR(box.size.height, screen.size.height, 1);
    auto* logo = dynamic_cast<eng::Sprite*>(children[1]);
    ASSERT_NE(logo, nullptr) << "the logo is drawn next";
    EXPECT_TRUE(logo->isVisible());
    EXPECT_FLOAT_EQ(logo->getPositionX(), visible_area::center().x);
    EXPECT_FLOAT_EQ(logo->getPositionY(), visible_area::center().y + 150);
    for (std::size_t i = 2; i < children.size(); ++i) {
        eng::Node* child = children[i];
        if (!child->isVisible() || dynamic_cast<eng::Menu*>(child)) continue;
        const eng::Rect b = child->boundingBox();
        const bool covers = b.origin.x <= screen.origin.x && b.origin.y <= screen.origin.y &&
                            b.getMaxX() >= screen.getMaxX() && b.getMaxY() >= screen.getMaxY();
        EXPECT_FALSE(covers) << "child " << child->getTag() << " at z " << child->getZOrder() << " covers the table";
    }
}

// The stock count's digits while it shows, "" while it is hidden.
inline std::string stockShown(eng::Node* table) {
    auto* count = dynamic_cast<NumberLabel*>(table->getChildByTag(CHuziCardManager::kTagSurplusNumber));
    return count && count->isVisible() ? count->getDigits() : "";
}

// A received chat record (kind 8 a table line) of the user with that text.
inline _tagCHAT_FROM_TABLE chatLine(int userId, const std::string& utf8, int kind = 8) {
    _tagCHAT_FROM_TABLE chat{};
    chat.nUserID = userId;
    chat.dwFlags = kind;
    const std::string gb = Charset::convertToString(Charset::kUtf8ToGbk, utf8);
    std::memcpy(chat.szChatMsg, gb.data(), std::min(gb.size(), sizeof chat.szChatMsg - 1));
    return chat;
}

// The text a seat's bubble shows, "" when it is hidden or missing.
inline std::string bubbleText(eng::Node* table, int tag) {
    auto* tip = dynamic_cast<ChatTip*>(table->getChildByTag(tag));
    return tip && tip->isVisible() && tip->getLabel() ? tip->getLabel()->getString() : "";
}

// How often an effect whose path holds the name was played since the last clear.
inline int played(const std::string& name) {
    int n = 0;
    for (const eng::SoundCall& c : eng::SoundEngine::getInstance()->calls())
        if (c.op == "playEffect" && c.path.find(name) != std::string::npos) ++n;
    return n;
}

// The chat lines every table shows: a plain line in the sender's bubble, a
// quick phrase in the bubble with its voice, a face at the sender's seat.
struct ChatCase {
    const char* what;
    const char* text;
    const char* voice;  // played once, or null
    bool face;          // a face animation instead of a bubble line
};
inline const std::vector<ChatCase>& chatCases() {
    static const std::vector<ChatCase> cases = {
        {"a plain line", "hello", nullptr, false},
        {"a quick phrase", "各位，快放胡过来吧！", "quickchat_3", false},
        {"a face", "#坏笑", nullptr, true},
    };
    return cases;
}

// A sender at the table: what to send as, and the seat it shows at.
struct Sender {
    int id;  // user id, or the chair at the offline table
    int drawIndex;
    int bubbleTag;
};

// Every case from every sender: the line in the sender's own bubble (never
// in the framework's bubble over the dialogs), the phrase's voice once, the
// face at the sender's seat.
template <class Table>
void expectChatShown(Table* table, const std::vector<Sender>& senders,
                     const std::function<void(int id, const char* text)>& send) {
    for (const Sender& sender : senders)
        for (const ChatCase& c : chatCases()) {
            table->removeChildByTag(Table::kTagFace + sender.drawIndex);
            eng::SoundEngine::getInstance()->clearCalls();
            send(sender.id, c.text);
            const std::string where = std::string(c.what) + " from seat " + std::to_string(sender.drawIndex);
            if (c.face) {
                EXPECT_NE(table->getChildByTag(Table::kTagFace + sender.drawIndex), nullptr) << where;
                EXPECT_NE(bubbleText(table, sender.bubbleTag), c.text) << where;
            } else {
                EXPECT_EQ(bubbleText(table, sender.bubbleTag), c.text) << where;
            }
            if (c.voice) {
                EXPECT_EQ(played(c.voice), 1) << where;
            }
            EXPECT_NE(bubbleText(table, BaseGame::kTagChatTipOwn), c.text) << where;
        }
}

}  // namespace tablechecks
