/*
 * Shows a dimmed full-screen dialog whose rows are titles and descriptions parsed from a JSON
 * file, and draws plain coloured lines. The file is read once before the table is built and again
 * when the download notification arrives; both times the entries and their cached heights are
 * replaced together. The table then asks for row sizes and cells, and both answers rest on the
 * same measured description height. While the dialog is on stage its parent layer's back key is
 * switched off, and leaving switches it on again.
 */
#include "pay/VipPrivilegeLayer.h"

#include "core/Charset.h"
#include "core/JsonFields.h"
#include "core/StringUtils.h"
#include "core/TwoPhase.h"
#include "core/VisibleArea.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/NotificationCenter.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/ui/Scale9Sprite.h"

namespace {

constexpr float kRowWidth = 851;
constexpr float kTextWidth = 820;

// Does nothing when the node has no parent or the parent is not a Layer, since the cast then gives
// null.
void setParentKeypad(eng::Node* node, bool on) {
    if (auto* layer = dynamic_cast<eng::Layer*>(node ? node->getParent() : nullptr)) layer->setKeypadEnabled(on);
}

}  // namespace

VipPrivilegeLayer* VipPrivilegeLayer::create(int touchPriority) {
    return createInited<VipPrivilegeLayer>(touchPriority);
}

bool VipPrivilegeLayer::init(int p) {
    if (!initWithColor(eng::Color4B(0, 0, 0, 77))) return false;
    setTouchMode(eng::TouchMode::OneByOne);
    // The layer, its close menu and its list share one priority, a step below the number the
    // caller passed.
    setTouchPriority(p - 1);
    setTouchEnabled(true);
    setKeypadEnabled(true);
    eng::SpriteFrameCache* frames = eng::SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile("pay_vip_scene.plist");
    frames->addSpriteFramesWithFile("h_info_dialog.plist");

    eng::Sprite* dialog = eng::Sprite::createWithSpriteFrameName("h_titledialog_bg.png");
    // Without the frame an empty sprite takes its place, so the title and the close button still
    // have a parent.
    if (!dialog) dialog = eng::Sprite::create();
    dialog->setPosition(visible_area::center());
    addChild(dialog, 0);
    loadPrivilegeConfig();

    const eng::Size box = dialog->getContentSize();
    eng::Label* title = eng::Label::create(StringUtils::getStringById("HLS_PAY_VIP_Privilege"), "Arial", 42);
    title->setColor(eng::Color3B(233, 209, 132));
    title->setAnchorPoint(eng::Point(0.5f, 1));
    title->setPosition(box.width / 2, box.height - 25);
    dialog->addChild(title);

    if (eng::MenuItemImage* close =
            eng::MenuItemImage::createWithFrames("h_dialog_close_normal.png", "h_dialog_close_press.png", "", this,
                                                 menu_selector(VipPrivilegeLayer::onClose))) {
        close->setPosition(box.width * 0.95f + 6, box.height * 0.95f - 4);
        eng::Menu* menu = eng::Menu::create(close, nullptr);
        menu->setPosition(0, 0);
        menu->setTouchPriority(p - 1);
        dialog->addChild(menu, 1);
    }

    m_pList = eng::TableView::create(this, eng::Size(kRowWidth, 411));
    if (!m_pList) return false;
    m_pList->setDirection(eng::ScrollViewDirection::Vertical);
    m_pList->setVerticalFillOrder(eng::TableViewVerticalFillOrder::TopDown);
    m_pList->setDelegate(this);
    const eng::Point c = visible_area::center();
    // The list is a child of the layer, not of the dialog, so its place is counted from the screen
    // centre. Moving left by 425 centres the 851 wide rows to within half a unit.
    m_pList->setPosition(c.x - 425, c.y - 231);
    m_pList->setTouchPriority(p - 1);
    addChild(m_pList, 1);
    m_pList->reloadData();
    return true;
}

void VipPrivilegeLayer::loadPrivilegeConfig() {
    m_entries.clear();
    // Heights are kept by row index, so those of the old entries would be given to new texts if
    // they stayed.
    m_heights.clear();
    eng::FileUtils* files = eng::FileUtils::getInstance();
    bool ok = false;
    const std::string bytes = files->getFileData(files->getWritablePath() + kFileName, &ok);
    if (!ok) return;
    const Json::Value doc = SimpleFileOperator::loadJsonFromString(bytes);
    if (!doc.isObject()) return;
    const Json::Value& items = jsonf::member(doc, "items");
    if (!items.isArray()) return;
    for (const Json::Value& item : items)
        m_entries.push_back({jsonf::textAt(item, "title"), jsonf::textAt(item, "description")});
}

void VipPrivilegeLayer::onPrivilegeResponsed(void*) {
    loadPrivilegeConfig();
    if (m_pList) m_pList->reloadData();
}

void VipPrivilegeLayer::onClose(eng::Ref*) { removeFromParentAndCleanup(true); }

void VipPrivilegeLayer::keyBackClicked() { removeFromParentAndCleanup(true); }

// Measures with a throwaway label and remembers the result, because both the size and the cell
// callbacks ask for it. Font, size and width must match the description label made in
// tableCellAtIndex, or rows would be too tall or too short. An index past the end counts as height
// 0.
int VipPrivilegeLayer::descriptionHeight(unsigned idx) {
    auto it = m_heights.find(idx);
    if (it != m_heights.end()) return it->second;
    int height = 0;
    if (idx < m_entries.size()) {
        eng::Label* measure = eng::Label::create(m_entries[idx].description, "Arial", 28, eng::Size(kTextWidth, 0),
                                                 eng::TextHAlignment::Left);
        height = static_cast<int>(measure->getContentSize().height);
    }
    m_heights[idx] = height;
    return height;
}

eng::Size VipPrivilegeLayer::tableCellSizeForIndex(eng::TableView*, unsigned idx) {
    // The 72 above the description hold the title strip. With a description 100 high the row is
    // 172, the strip runs from 111 to 163 and the title is centred at 135.
    return eng::Size(kRowWidth, static_cast<float>(descriptionHeight(idx) + 72));
}

// Reuses a cell the table has given up, finding its parts by tag, and builds whatever part is
// missing. Texts, size and positions are then set for new and reused cells alike, since a reused
// one still carries those of another row.
eng::TableViewCell* VipPrivilegeLayer::tableCellAtIndex(eng::TableView* table, unsigned idx) {
    if (idx >= m_entries.size()) return eng::TableViewCell::create();
    const MyData& entry = m_entries[idx];
    const float h = static_cast<float>(descriptionHeight(idx));
    eng::TableViewCell* cell = table->dequeueCell();
    eng::Label* description = nullptr;
    eng::Label* title = nullptr;
    eng::Node* background = nullptr;
    if (cell) {
        description = dynamic_cast<eng::Label*>(cell->getChildByTag(kTagDescription));
        title = dynamic_cast<eng::Label*>(cell->getChildByTag(kTagTitle));
        background = cell->getChildByTag(kTagBackground);
    } else {
        cell = eng::TableViewCell::create();
    }
    if (!description) {
        description = eng::Label::create("", "Arial", 28, eng::Size(kTextWidth, 0), eng::TextHAlignment::Left);
        description->setColor(eng::Color3B(50, 30, 0));
        description->setAnchorPoint(eng::Point(0, 0));
        description->setPosition(15, 0);
        cell->addChild(description, 1, kTagDescription);
    }
    if (!background) {
        eng::Scale9Sprite* bk =
            eng::Scale9Sprite::createWithSpriteFrameName("vip_knowmore_bk.png", eng::Rect(37, 15, 48, 22));
        // A plain node stands in when the strip's picture is missing, so the positioning below has
        // something to move.
        background = bk ? static_cast<eng::Node*>(bk) : eng::Node::create();
        if (bk) bk->setPreferredSize(eng::Size(848, 52));
        background->setAnchorPoint(eng::Point(0, 0));
        cell->addChild(background, 0, kTagBackground);
    }
    if (!title) {
        title = eng::Label::create("", "Arial", 32, eng::Size(813, 0), eng::TextHAlignment::Left);
        title->setColor(eng::Color3B(170, 70, 0));
        title->setAnchorPoint(eng::Point(0, 0.5f));
        cell->addChild(title, 1, kTagTitle);
    }
    cell->setContentSize(eng::Size(kRowWidth, h + 72));
    description->setString(entry.description);
    title->setString(entry.title);
    background->setPosition(0, h + 11);
    title->setPosition(37, h + 35);
    return cell;
}

// The parent's keypad goes off so that one back key press closes this dialog without also acting
// on the page below. Both this and the observer are undone in onExit.
void VipPrivilegeLayer::onEnter() {
    LayerColor::onEnter();
    setParentKeypad(this, false);
    eng::NotificationCenter::getInstance()->addObserver(
        this, notification_selector(VipPrivilegeLayer::onPrivilegeResponsed), kDownloaded);
}

void VipPrivilegeLayer::onExit() {
    setParentKeypad(this, true);
    eng::NotificationCenter::getInstance()->removeAllObservers(this);
    LayerColor::onExit();
}

// ---- LineSprite ----

LineSprite* LineSprite::create(const eng::Size& size) {
    auto* line = new LineSprite();
    if (!line->init()) {
        delete line;
        return nullptr;
    }
    line->autorelease();
    line->setContentSize(size);
    line->setAnchorPoint(eng::Point(0.5f, 0.5f));
    // The end points come from the content size and the anchor, so both must be set before the
    // first drawing.
    line->redraw();
    return line;
}

void LineSprite::setLineColor(unsigned char r, unsigned char g, unsigned char b) {
    m_r = r;
    m_g = g;
    m_b = b;
    redraw();
}

// A line of 100 by 2 with the middle anchor runs from (-50, -1) to (50, -1).
eng::Point LineSprite::lineFrom() const {
    const eng::Size s = getContentSize();
    const eng::Point a = getAnchorPoint();
    return eng::Point(-s.width * a.x, -s.height * a.y);
}

eng::Point LineSprite::lineTo() const {
    const eng::Point from = lineFrom();
    return eng::Point(from.x + getContentSize().width, from.y);
}

void LineSprite::redraw() {
    // Segments add up in a draw node, so the previous one is removed before a new colour or size
    // is drawn. The last size argument is a radius, hence half the height.
    clear();
    const eng::Color4F colour(m_r / 255.0f, m_g / 255.0f, m_b / 255.0f, 1);
    drawSegment(lineFrom(), lineTo(), getContentSize().height / 2, colour);
}
