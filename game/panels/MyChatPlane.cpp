/*
 * Builds the chat panel and the bubble that shows a message at a seat. A typed text, a touched
 * phrase and a face end in hand(), which passes GBK bytes to the offline table or to the delegate.
 * Typed text and phrases share sendChatMessage, faces have their own path, and both paths must get
 * past mayGo, which keeps one time stamp for the two. The phrase list is fed through table view
 * callbacks that reuse row cells and so set a row's content anew. The bubble restarts its hide
 * timer with each message.
 */
#include "game/panels/MyChatPlane.h"

#include <cmath>
#include <cstring>
#include <ctime>

#include "core/HallInterface.h"
#include "core/StringUtils.h"
#include "core/TwoPhase.h"
#include "core/VisibleArea.h"
#include "engine/Action.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/SpriteFrame.h"
#include "engine/ui/Scale9Sprite.h"
#include "framework/GbText.h"
#include "framework/MyGameDelegate.h"
#include "game/panels/TablePanelHost.h"
#include "game/rules/MyGameWinApp.h"

namespace {

constexpr const char* kSheet = "chat_widgets.plist";
constexpr int kPriority = -130;
// Size of the outgoing buffer including its closing zero, so at most 255 bytes of text fit.
constexpr std::size_t kBuffer = 256;

// Whether the text is one of the ten phrases.
bool isPhrase(const std::string& text) {
    // A text counts when it is contained in a phrase, so a fragment of one passes as well. The
    // empty text would be found in any phrase, hence the extra test.
    for (unsigned i = 0; i < 10; ++i)
        if (ChatPlane::phraseText(i).find(text) != std::string::npos && !text.empty()) return true;
    return false;
}

}  // namespace

// The index ties the parts together: it is the menu item's tag, the place in the three-column grid
// and the key to the message. Entry 4, for one, uses face_wg.png and sits in the middle of the
// grid.
const CMyChatPlane::Face CMyChatPlane::kFaceTable[kFaces] = {
    {"#坏笑", "huaix"}, {"#耍酷", "ku"}, {"#拍砖", "paiz"}, {"#好色", "se"},    {"#无辜", "wg"},
    {"#爱钱", "aiq"},   {"#抽烟", "cy"}, {"#鄙视", "bs"},   {"#好衰", "shuai"},
};

// ---- CMyChatTip ----

CMyChatTip* CMyChatTip::create(const char* frame, bool flip) {
    return createInited<CMyChatTip>([&](CMyChatTip* tip) { return tip->init(frame, flip); });
}

bool CMyChatTip::init(const char* frame, bool flip) {
    if (!Sprite::init()) return false;
    m_strFrame = frame ? frame : "";
    // Nothing here loads a sheet, so the frame must already be in the cache; without it the
    // bubble's init fails.
    eng::Sprite* picture = eng::Sprite::createWithSpriteFrameName(m_strFrame);
    if (!picture) return false;
    const eng::Size ps = picture->getContentSize();
    setContentSize(ps);
    picture->setPosition(ps.width / 2, ps.height / 2);
    picture->setFlipX(flip);
    addChild(picture);
    int w = 0, h = 0;
    // Reads m_strFrame and falls back on the content size, so both have to be set before this
    // call.
    GetRectSize(w, h);
    m_pLabel = eng::Label::create("", "Arial", 24, eng::Size(static_cast<float>(w), static_cast<float>(h)),
                                  eng::TextHAlignment::Center, eng::TextVAlignment::Center);
    m_pLabel->setColor(eng::Color3B(50, 5, 0));
    // The text is centred in the picture's body, not in the whole picture: at a height of 100 its
    // centre lies at 40.5 for kDownFrame and at 60.5 for another frame.
    m_pLabel->setPosition(picture->getPositionX(),
                          m_strFrame == kDownFrame ? ps.height / 2 - 9.5f : ps.height / 2 + 10.5f);
    addChild(m_pLabel);
    setVisible(false);
    return true;
}

void CMyChatTip::GetRectSize(int& width, int& height) {
    eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance()->spriteFrameByName(m_strFrame);
    const eng::Size ps = frame ? frame->getOriginalSize() : getContentSize();
    width = static_cast<int>(ps.width - 100);
    height = static_cast<int>(ps.height - 28);
}

void CMyChatTip::show(const char* text) {
    // The pending hide is dropped first so that a new message gets its full time. Shown at 0 s and
    // again at 3 s, the bubble hides at 8 s and not at 5 s.
    unschedule(schedule_selector(CMyChatTip::disapper));
    if (m_pLabel) m_pLabel->setString(text ? text : "");
    setVisible(true);
    schedule(schedule_selector(CMyChatTip::disapper), kShowSeconds);
}

// Hides without removing: the bubble stays a child of its parent, and the next show reuses it.
void CMyChatTip::disapper(float) { setVisible(false); }

// ---- CMyChatPlane ----

CMyChatPlane* CMyChatPlane::create(bool admin, bool member, int sex, int phraseCount) {
    return createInited<CMyChatPlane>(
        [&](CMyChatPlane* plane) { return plane->init(admin, member, sex, phraseCount); });
}

bool CMyChatPlane::init(bool admin, bool member, int sex, int phraseCount) {
    // The panel's own layout replaces the framework's.
    if (!initWithColor(eng::Color4B(0, 0, 0, 127))) return false;
    m_bNoRateLimit = admin;
    m_bLongMessages = member;
    m_nSex = sex;
    m_nPhraseCount = phraseCount > 0 ? phraseCount : 0;
    setTouchEnabled(true);
    setTouchMode(eng::TouchMode::OneByOne);
    setTouchPriority(kTouchPriority);
    // The sheet has to be loaded before the first sprite is created by frame name below.
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet);
    eng::Sprite* board = eng::Sprite::createWithSpriteFrameName("chat_board.png");
    if (!board) return false;
    const eng::Point c = visible_area::center();
    board->setPosition(c.x, c.y + 40);
    addChild(board, 0, kTagBoard);
    // Controls are children of the panel, not of the board, so their places are worked out from
    // the board's centre: b.x - bw / 2 is its left edge and b.y - bh / 2 its lower edge.
    const eng::Point b = board->getPosition();
    const float bw = board->getContentSize().width;
    const float bh = board->getContentSize().height;

    eng::Scale9Sprite* frame = eng::Scale9Sprite::createWithSpriteFrameName("chat_editbk.png");
    m_pEditBox = frame ? eng::EditBox::create(eng::Size(490, 62), frame) : nullptr;
    if (!m_pEditBox) return false;
    m_pEditBox->setAnchorPoint(eng::Point(0, 0.5f));
    m_pEditBox->setPosition(b.x + 35 - bw / 2, b.y + 55 - bh / 2);
    m_pEditBox->setReturnType(eng::KeyboardReturnType::Done);
    m_pEditBox->setFont("Arial", 24);
    m_pEditBox->setFontColor(eng::Color3B(33, 102, 154));
    m_pEditBox->setPlaceHolder(StringUtils::getStringById("G_CHAT_EDIT"));
    m_pEditBox->setDelegate(this);
    m_pEditBox->setTouchPriority(kPriority);
    addChild(m_pEditBox);

    m_pMenu = eng::Menu::create();
    m_pMenu->setPosition(0, 0);
    m_pMenu->setTouchPriority(kPriority);
    addChild(m_pMenu);
    // A missing button picture only costs that button, while a missing board, edit box or phrase
    // list makes init fail.
    if (eng::Sprite* send = eng::Sprite::createWithSpriteFrameName("chat_send.png")) {
        eng::MenuItemSprite* item =
            eng::MenuItemSprite::create(send, eng::Sprite::createWithSpriteFrameName("chat_sendlight.png"), this,
                                        menu_selector(CMyChatPlane::sendChatMessage));
        item->setAnchorPoint(eng::Point(0, 0.5f));
        item->setPosition(b.x + 550 - bw / 2, b.y + 55 - bh / 2);
        m_pMenu->addChild(item);
    }
    if (eng::Sprite* close = eng::Sprite::createWithSpriteFrameName("btn_close.png")) {
        eng::MenuItemSprite* item = eng::MenuItemSprite::create(
            close, eng::Sprite::createWithSpriteFrameName("btn_closelight.png"),
            eng::Sprite::createWithSpriteFrameName("btn_closedark.png"), this, menu_selector(CMyChatPlane::onClose));
        item->setAnchorPoint(eng::Point(0, 0.5f));
        item->setPosition(b.x + bw / 2 - item->getContentSize().width / 2 - 10, b.y + bh / 2 - 90);
        m_pMenu->addChild(item);
    }

    m_pTableView = eng::TableView::create(this, eng::Size(330, 300));
    if (!m_pTableView) return false;
    m_pTableView->setDirection(eng::ScrollViewDirection::Vertical);
    m_pTableView->setDelegate(this);
    m_pTableView->setVerticalFillOrder(eng::TableViewVerticalFillOrder::TopDown);
    m_pTableView->setTouchPriority(kPriority);
    const eng::Point t(b.x + 400 - bw / 2, b.y + bh / 2 - 80);
    // With the 80 taken off in t, the list's y ends up 448 below the board's upper edge.
    m_pTableView->setPosition(t.x, t.y - 300 - 68);
    addChild(m_pTableView);
    m_pTableView->reloadData();

    m_pFaceMenu = eng::Menu::create();
    // The menu's origin is the centre of the visible area, which lies 40 below the board's centre,
    // and the face places are offsets from it.
    m_pFaceMenu->setPosition(c);
    m_pFaceMenu->setTouchPriority(kPriority);
    addChild(m_pFaceMenu);
    // First column 100 in from the board's left edge: a board 800 wide gives -300, so the columns
    // stand at -300, -200 and -100.
    const float x0 = std::trunc(100 - bw / 2);
    const float y0 = std::trunc(bh / 2 - 158);
    for (int i = 0; i < kFaces; ++i) {
        const std::string picture = std::string("face_") + kFaceTable[i].code + ".png";
        eng::Sprite* normal = eng::Sprite::createWithSpriteFrameName(picture);
        // A face without a picture leaves a gap; the others keep their places and tags, because
        // both come from i and not from a running count.
        if (!normal) continue;
        eng::MenuItemSprite* item = eng::MenuItemSprite::create(normal, eng::Sprite::createWithSpriteFrameName(picture),
                                                                this, menu_selector(CMyChatPlane::onSelectFace));
        item->setPosition(x0 + 100 * (i % 3), y0 - 100 * (i / 3));
        m_pFaceMenu->addChild(item, 0, i);
    }
    return true;
}

bool CMyChatPlane::mayGo() {
    if (m_bNoRateLimit) return true;
    const int now = static_cast<int>(std::time(nullptr));
    // Counted in whole seconds: after a message at second 100, one at 101 is refused and one at
    // 102 goes. A refusal leaves the stamp alone, so repeated tries don't lengthen the wait.
    if (now - m_nLastSend < 2) return false;
    m_nLastSend = now;
    return true;
}

void CMyChatPlane::hand(const char* gbk) {
    // Without a delegate nothing is handed on, not even at the offline table. The bytes lie in the
    // caller's stack buffer and are valid only during the call.
    if (!m_pDelegate) return;
    if (CMyGameWinApp::sharedGpGameWinApp()->IsOffLineRoom()) {
        if (TablePanelHost* table = CMyGameDelegate::sharedGameDelegate()->getConsolePanelHost())
            table->receiveOwnChat(gbk);
        return;
    }
    m_pDelegate->chatToTable(gbk);
}

void CMyChatPlane::sendChatMessage(eng::Ref*) {
    HallInterface::logEvent("ChatPlane_Player_Send", nullptr);
    const std::string text = m_pEditBox ? m_pEditBox->getText() : "";
    // Sending an empty field just closes the panel and does not use up the rate limit.
    if (text.empty()) {
        close();
        return;
    }
    // Cut to the limit on a character boundary.
    char buffer[kBuffer] = {};
    const std::string bytes = messageBytes(text, m_bLongMessages);
    // The buffer starts zeroed and its last byte is never written, so the text is always
    // terminated.
    std::memcpy(buffer, bytes.data(), std::min(bytes.size(), kBuffer - 1));
    if (buffer[0] == '\0') return;
    // Asked last, because a yes records the send time. On a refusal the panel stays open with the
    // text still in the field.
    if (!mayGo()) return;
    hand(buffer);
    close();
}

void CMyChatPlane::onSelectFace(eng::Ref* sender) {
    HallInterface::logEvent("ChatPlane_Player_Face", nullptr);
    auto* item = dynamic_cast<eng::Node*>(sender);
    // A sender that is no node gives -1, which the range test below turns away together with
    // foreign tags.
    const int index = item ? item->getTag() : -1;
    if (index < 0 || index >= kFaces) return;
    if (!mayGo()) return;
    if (m_pDelegate) {
        char buffer[kBuffer] = {};
        const std::string& gbk = GbText(kFaceTable[index].message);
        std::memcpy(buffer, gbk.data(), std::min(gbk.size(), kBuffer - 1));
        hand(buffer);
    }
    close();
}

void CMyChatPlane::onClose(eng::Ref*) {
    if (getChildByTag(kTagBoard)) close();
}

eng::Size CMyChatPlane::cellSizeForTable(eng::TableView*) { return eng::Size(kRowWidth, kRowHeight); }

eng::TableViewCell* CMyChatPlane::tableCellAtIndex(eng::TableView* table, unsigned idx) {
    const std::string text = phraseText(idx);
    const bool phrase = isPhrase(text);
    const float x = phrase ? 30 : 8;
    eng::TableViewCell* cell = table->dequeueCell();
    if (!cell) {
        cell = eng::TableViewCell::create();
        eng::Label* label = eng::Label::create(text, "Arial", 18);
        label->setColor(eng::Color3B(157, 210, 251));
        label->setAnchorPoint(eng::Point(0, 0.5f));
        cell->addChild(label, 0, kTagRowText);
        if (eng::Sprite* light = eng::Sprite::createWithSpriteFrameName("chat_light.png")) {
            light->setAnchorPoint(eng::Point(0, 0));
            light->setPosition(0, 0);
            cell->addChild(light, 1);
        }
        if (eng::Sprite* mark = eng::Sprite::createWithSpriteFrameName("mark.png")) {
            mark->setAnchorPoint(eng::Point(0, 0.5f));
            mark->setPosition(5, 22);
            cell->addChild(mark, 2, kTagRowMark);
        }
    }
    // Runs for new and reused cells alike: a dequeued cell still carries another row's text,
    // indent and mark. Phrases start at 30 to leave room for the mark, other texts at 8.
    if (auto* label = dynamic_cast<eng::Label*>(cell->getChildByTag(kTagRowText))) {
        label->setString(text);
        label->setPosition(x, 22);
    }
    if (eng::Node* mark = cell->getChildByTag(kTagRowMark)) mark->setVisible(phrase);
    return cell;
}

void CMyChatPlane::tableCellHighlight(eng::TableView*, eng::TableViewCell* cell) {
    // The tag keeps a cell from collecting a second light when it is highlighted again.
    if (!cell || cell->getChildByTag(kTagRowLight)) return;
    eng::Scale9Sprite* light = eng::Scale9Sprite::createWithSpriteFrameName("chat_light.png");
    if (!light) return;
    light->setContentSize(eng::Size(325, 45));
    light->setAnchorPoint(eng::Point(0, 0));
    light->setPosition(3, 0);
    cell->addChild(light, 0, kTagRowLight);
}

void CMyChatPlane::tableCellTouched(eng::TableView*, eng::TableViewCell* cell) {
    if (!cell || !m_pEditBox) return;
    HallInterface::logEvent("ChatPlane_Player_Message", nullptr);
    // The phrase travels through the edit box, so it gets the same length limit and rate rule as
    // typed text, and is logged as a send too.
    m_pEditBox->setText(phraseText(cell->getIdx()).c_str());
    sendChatMessage(nullptr);
    // Reached after a refusal by mayGo as well, so a touched phrase closes the panel even when it
    // was not sent.
    close();
}
