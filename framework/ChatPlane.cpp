/*
 * Builds the chat panel and the speech bubble, and carries a message from input to the table.
 * Typed text and tapped phrases share one path: a tapped row is copied into the edit box, then
 * sendChatMessage turns the box's UTF-8 text into limited GBK bytes, applies the rate limit, calls
 * the delegate and closes the panel. init loads the sprite sheet the panel and its rows draw from,
 * and onExit drops it. The bubble works apart from this and hides itself by a timed action.
 */
#include "framework/ChatPlane.h"

#include <cstdio>
#include <cstring>

#include "core/Charset.h"
#include "core/StringUtils.h"
#include "core/TwoPhase.h"
#include "core/VisibleArea.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"
#include "engine/ui/Scale9Sprite.h"

namespace {

constexpr const char* kSheet = "chat_widgets.plist";
constexpr const char* kTexture = "chat_widgets.png";

double now() { return eng::Director::getInstance()->getTotalTime(); }

}  // namespace

// ---- ChatPlane ----

ChatPlane* ChatPlane::create(bool noRateLimit, bool longMessages, int phraseCount) {
    return createInited<ChatPlane>(noRateLimit, longMessages, phraseCount);
}

bool ChatPlane::init(bool noRateLimit, bool longMessages, int phraseCount) {
    if (!initWithColor(eng::Color4B(0, 0, 0, 127))) return false;
    m_bNoRateLimit = noRateLimit;
    m_bLongMessages = longMessages;
    // Clamped because numberOfCellsInTableView casts it to unsigned, where -1 would become
    // 4294967295 rows. It must be set before reloadData, which asks for the count.
    m_nPhraseCount = phraseCount > 0 ? phraseCount : 0;
    setTouchEnabled(true);
    setTouchMode(eng::TouchMode::OneByOne);
    // The controls use -130, one below the panel's -129, so they are offered a touch before the
    // panel, whose onTouchBegan claims whatever reaches it.
    setTouchPriority(kTouchPriority);

    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet);
    eng::Sprite* board = eng::Sprite::createWithSpriteFrameName("chat_board.png");
    if (!board) return false;
    board->setPosition(visible_area::center());
    addChild(board, 0, kTagBoard);
    const eng::Point bp = board->getPosition();
    const eng::Size bs = board->getContentSize();
    const float left = bp.x - bs.width / 2;
    const float top = bp.y + bs.height / 2;

    if (eng::Scale9Sprite* frame = eng::Scale9Sprite::createWithSpriteFrameName("chat_editbk.png")) {
        m_pEditBox = eng::EditBox::create(eng::Size(393, 60), frame);
        if (m_pEditBox) {
            m_pEditBox->setAnchorPoint(eng::Point(0, 1));
            m_pEditBox->setPosition(left + 58, top - 56);
            m_pEditBox->setReturnType(eng::KeyboardReturnType::Done);
            m_pEditBox->setFont("Arial", 28);
            m_pEditBox->setFontColor(eng::Color3B(0, 0, 0));
            m_pEditBox->setPlaceHolder(StringUtils::getStringById("G_CHAT_EDIT"));
            m_pEditBox->setDelegate(this);
            m_pEditBox->setTouchPriority(kControlPriority);
            addChild(m_pEditBox);
        }
    }
    if (!m_pEditBox) return false;

    eng::Sprite* send = eng::Sprite::createWithSpriteFrameName("chat_send.png");
    eng::Sprite* sendLight = eng::Sprite::createWithSpriteFrameName("chat_sendlight.png");
    if (send && sendLight) {
        eng::MenuItemSprite* item =
            eng::MenuItemSprite::create(send, sendLight, this, menu_selector(ChatPlane::sendChatMessage));
        item->setAnchorPoint(eng::Point(0, 1));
        item->setPosition(left + 451, top - 49);
        eng::Menu* menu = eng::Menu::create(item, nullptr);
        menu->setPosition(0, 0);
        menu->setTouchPriority(kControlPriority);
        addChild(menu);
    }

    m_pTableView = eng::TableView::create(this, eng::Size(kRowWidth, kListHeight));
    if (!m_pTableView) return false;
    m_pTableView->setDirection(eng::ScrollViewDirection::Vertical);
    m_pTableView->setDelegate(this);
    m_pTableView->setVerticalFillOrder(eng::TableViewVerticalFillOrder::TopDown);
    m_pTableView->setTouchPriority(kControlPriority);
    // The table is placed by its lower edge: with top at 600 it sits at 144, and its upper edge at
    // 474 is 126 below the board's top.
    m_pTableView->setPosition(left + 44, top - 126 - kListHeight);
    addChild(m_pTableView);
    m_pTableView->reloadData();
    return true;
}

std::string ChatPlane::phraseText(unsigned idx) {
    char id[32];
    std::snprintf(id, sizeof id, "G_CHAT_%u", idx);
    return StringUtils::getStringById(id);
}

// The text ends at the first zero byte, and the limit counts bytes, not characters. One letter and
// 30 two-byte characters make 61 bytes; with the limit of 60 they come out as 59, since the last
// character would be halved.
std::string ChatPlane::messageBytes(const std::string& utf8, bool longMessages) {
    const std::string gbk = Charset::convertToString(Charset::kUtf8ToGbk, utf8);
    // A cut never splits a two-byte character (half a character would reach
    // every seat as garbage).
    const std::size_t n = Charset::gbkPrefixLength(gbk.data(), strnlen(gbk.c_str(), gbk.size()),
                                                   longMessages ? kLongMessage : kShortMessage);
    return gbk.substr(0, n);
}

// An empty box closes the panel. When the conversion yields nothing or the rate limit refuses the
// message, the panel stays open with the text still in the box.
void ChatPlane::sendChatMessage(eng::Ref*) {
    const std::string text = m_pEditBox ? m_pEditBox->getText() : "";
    if (text.empty()) {
        close();
        return;
    }
    // Zero-filled and longer than the 250 bytes messageBytes can return, so the text is always
    // terminated. kLongMessage must stay below kBufferSize.
    char buffer[kBufferSize] = {};
    const std::string bytes = messageBytes(text, m_bLongMessages);
    std::memcpy(buffer, bytes.data(), bytes.size());
    if (buffer[0] == '\0') return;
    if (!m_bNoRateLimit) {
        // Without m_bSentOnce a first message at second 1 would be refused, because m_dLastSend is
        // still 0.
        if (m_bSentOnce && now() - m_dLastSend < kRateSeconds) return;
        m_dLastSend = now();
        m_bSentOnce = true;
    }
    if (m_pDelegate) m_pDelegate->chatToTable(buffer);
    close();
}

void ChatPlane::close() {
    if (!getParent()) return;
    // Keeps the panel alive until the autorelease pool is drained, because removeFromParent may
    // drop the last other reference while a method of the panel is still running.
    retain();
    autorelease();
    removeFromParent();
}

void ChatPlane::onExit() {
    LayerColor::onExit();
    eng::TextureCache::getInstance()->removeTextureForKey(kTexture);
    eng::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kSheet);
}

bool ChatPlane::onTouchBegan(eng::Touch*, eng::Event*) { return true; }

// Only the point of release counts, so a drag that ends on the board leaves the panel open.
// boundingBox is in the layer's coordinates, hence the conversion to the layer's space.
void ChatPlane::onTouchEnded(eng::Touch* touch, eng::Event*) {
    eng::Node* board = getChildByTag(kTagBoard);
    if (touch && board && !board->boundingBox().containsPoint(convertTouchToNodeSpace(touch))) close();
}

eng::Size ChatPlane::cellSizeForTable(eng::TableView*) { return eng::Size(kRowWidth, kRowHeight); }

unsigned ChatPlane::numberOfCellsInTableView(eng::TableView*) { return static_cast<unsigned>(m_nPhraseCount); }

eng::TableViewCell* ChatPlane::tableCellAtIndex(eng::TableView* table, unsigned idx) {
    const std::string text = phraseText(idx);
    eng::TableViewCell* cell = table->dequeueCell();
    if (cell) {
        if (auto* label = dynamic_cast<eng::Label*>(cell->getChildByTag(kTagRowText))) label->setString(text);
        return cell;
    }
    cell = eng::TableViewCell::create();
    eng::Label* label = eng::Label::create(text, "Arial", 28);
    label->setColor(eng::Color3B(255, 255, 255));
    label->setAnchorPoint(eng::Point(0, 0.5f));
    label->setPosition(14, 35);
    // Order 1 keeps the text above the highlight, which is added later at 0.
    cell->addChild(label, 1, kTagRowText);
    if (eng::Sprite* line = eng::Sprite::createWithSpriteFrameName("chat_line.png")) {
        line->setAnchorPoint(eng::Point(0, 0));
        line->setPosition(4, 0);
        cell->addChild(line);
    }
    return cell;
}

void ChatPlane::tableCellHighlight(eng::TableView*, eng::TableViewCell* cell) {
    if (!cell || cell->getChildByTag(kTagRowLight)) return;
    eng::Scale9Sprite* light = eng::Scale9Sprite::createWithSpriteFrameName("chat_light.png");
    if (!light) return;
    light->setContentSize(eng::Size(565, kRowHeight));
    light->setAnchorPoint(eng::Point(0, 0));
    light->setPosition(4, 0);
    cell->addChild(light, 0, kTagRowLight);
}

void ChatPlane::tableCellUnhighlight(eng::TableView*, eng::TableViewCell* cell) {
    if (cell) cell->removeChildByTag(kTagRowLight);
}

void ChatPlane::tableCellTouched(eng::TableView*, eng::TableViewCell* cell) {
    if (!cell || !m_pEditBox) return;
    m_pEditBox->setText(phraseText(cell->getIdx()).c_str());
    sendChatMessage(nullptr);
    // After a successful send the panel is already off the screen and close() returns at once. The
    // call matters when the send was refused: a tapped phrase still closes the panel.
    close();
}

// ---- ChatTip ----

ChatTip* ChatTip::create(const char* bubbleFrame) { return createInited<ChatTip>(bubbleFrame); }

void ChatTip::GetRectSize(int& width, int& height) {
    width = 294;
    height = 93;
}

bool ChatTip::init(const char* bubbleFrame) {
    if (!Sprite::init()) return false;
    eng::Sprite* picture = eng::Sprite::createWithSpriteFrameName(bubbleFrame ? bubbleFrame : "");
    if (!picture) return false;
    picture->setAnchorPoint(eng::Point(0, 0));
    picture->setPosition(0, 0);
    addChild(picture);
    int w = 0, h = 0;
    // Virtual, so a derived bubble can supply another text box; the size is read only here.
    GetRectSize(w, h);
    m_pLabel = eng::Label::create("", "Arial", 24, eng::Size(static_cast<float>(w), static_cast<float>(h)),
                                  eng::TextHAlignment::Left, eng::TextVAlignment::Center);
    m_pLabel->setAnchorPoint(eng::Point(0, 0.5f));
    m_pLabel->setColor(eng::Color3B(60, 40, 20));  // dark on the light bubble
    m_pLabel->setPosition(7, picture->getContentSize().height / 2 + 10.5f);
    addChild(m_pLabel);
    setContentSize(picture->getContentSize());
    setVisible(false);
    return true;
}

void ChatTip::show(const char* text) {
    // Cancels the pending hide. With 6 seconds to show, a text arriving 4 seconds after the last
    // one would otherwise vanish after 2.
    stopAllActions();
    if (m_pLabel) m_pLabel->setString(text ? text : "");
    setVisible(true);
    runAction(eng::Sequence::create(eng::DelayTime::create(showSeconds()), eng::Hide::create(), nullptr));
}
