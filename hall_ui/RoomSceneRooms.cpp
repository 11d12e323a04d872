// The lobby's areas and rooms: the room cards (room mode) or the area cards
// with each area's rooms behind them (area mode), the offline room, and the
// card clicks that enter a room.
#include <algorithm>

#include "core/AudioEngine.h"
#include "core/Charset.h"
#include "core/GameData.h"
#include "core/StandardButton.h"
#include "core/StringUtils.h"
#include "core/Toast.h"
#include "core/VisibleArea.h"
#include "engine/GLView.h"
#include "engine/Menu.h"
#include "engine/Objects.h"
#include "engine/SpriteFrame.h"
#include "engine/UserDefault.h"
#include "hall/HallCore.h"
#include "hall/HallObjects.h"
#include "hall/ICore.h"
#include "hall_ui/MyTableView.h"
#include "hall_ui/RoomPanels.h"
#include "hall_ui/RoomScene.h"

namespace {

// createRoomPanelsExForArea stores the opened area's name under this key, converted to UTF-8
// first.
constexpr const char* kAreaNameKey = "area.name";
constexpr int kOfflineMaxDeposit = 100000000;
constexpr int kFourSeatArea = RoomKinds::kFourSeatArea;
constexpr int kThreeSeatArea = RoomKinds::kThreeSeatArea;
// Children of an area's room list that go with it.
constexpr int kTagAreaExtra = 106;
constexpr int kTagAreaChoiceMark = 1234;
constexpr int kTagAreaChoiceButton = 1235;

GameConfig* config() { return GameData::sharedGameData()->getGameConfig(); }

const char* defaultRankBg() { return config()->getRoomConfig().getDefaultRankBg(); }

// insertOfflineArea creates the offline area from its id alone, so its title comes from the string
// table. Other areas hold their names in GBK, which must become UTF-8 before a card can show them.
std::string areaTitle(IArea* area) {
    if (area->getAreaId() == RoomScene::kOfflineRoomId)
        return StringUtils::getStringById("HLS_ROOM_OFFLINE_AREA_TITLE");
    return Charset::convertToString(Charset::kGbkToUtf8, area->getAreaName());
}

// A null list, an index past the end and an object of another type all give null, so callers need
// one test for the three cases.
template <class T>
T* itemAt(eng::Array* items, std::size_t i) {
    return items && i < items->count() ? dynamic_cast<T*>(items->objectAtIndex(i)) : nullptr;
}

// Places one to three cards around the centre: one at it, two meeting 100
// units apart, three side by side 30 units apart.
void layOutFew(const std::vector<eng::Node*>& cards, float w) {
    const eng::Point c = visible_area::center();
    if (cards.size() == 1) {
        // The anchors decide which part of a card sits at the given point. With two cards the
        // facing edges are anchored, so the 100 unit gap holds whatever the cards' widths. An
        // empty list, or more than three cards, is left untouched.
        cards[0]->setAnchorPoint(eng::Point(0.5f, 0.5f));
        cards[0]->setPosition(c);
    } else if (cards.size() == 2) {
        cards[0]->setAnchorPoint(eng::Point(1, 0.5f));
        cards[0]->setPosition(c.x - 50, c.y);
        cards[1]->setAnchorPoint(eng::Point(0, 0.5f));
        cards[1]->setPosition(c.x + 50, c.y);
    } else if (cards.size() == 3) {
        // The outer cards are placed from the middle card's half width, scaled by the view ratio.
        // With a 300 wide middle card and w = 1, half is 150: the left card ends at c.x - 180 and
        // the right one begins at c.x + 180.
        const float half = cards[1]->getContentSize().width * 0.5f * w;
        cards[0]->setAnchorPoint(eng::Point(1, 0.5f));
        cards[0]->setPosition(c.x - half - 30, c.y);
        cards[1]->setAnchorPoint(eng::Point(0.5f, 0.5f));
        cards[1]->setPosition(c);
        cards[2]->setAnchorPoint(eng::Point(0, 0.5f));
        cards[2]->setPosition(c.x + half + 30, c.y);
    }
}

// The lobby's top (logo, banner) over its plain background, or the full
// background of an area's room list.
void showLobbyTop(eng::Node* lobby, bool top) {
    // A tag without a node is skipped, so this can run before the lobby has built all four nodes.
    auto show = [lobby](int tag, bool on) {
        if (eng::Node* n = lobby->getChildByTag(tag)) n->setVisible(on);
    };
    show(RoomScene::kTagTopLogo, top);
    show(RoomScene::kTagFullBackground, !top);
    show(RoomScene::kTagOfficialBanner, top);
    show(RoomScene::kTagOfficialLabel, top);
}

}  // namespace

// Gives the share by which the real frame exceeds the scaled design size on each axis. A frame
// 1920 wide with a design width of 1280 gives w = 1.5 at scale 1 and w = 1 at scale 1.5. A scale
// of zero or less yields 1, which avoids a division by zero.
void RoomScene::viewRatio(float& w, float& h) {
    eng::GLView* view = eng::GLView::getInstance();
    const eng::Size frame = view->getFrameSize();
    const eng::Size design = view->getDesignResolutionSize();
    w = view->getScaleX() > 0 ? frame.width / (design.width * view->getScaleX()) : 1;
    h = view->getScaleY() > 0 ? frame.height / (design.height * view->getScaleY()) : 1;
}

// The cell count is taken from this list, and tableCellAtIndex picks areas or rooms by the same
// setting. Change both together, or the indexes will no longer match the items.
eng::Array* RoomScene::listedItems() {
    return config()->isAreaPanelSupport() ? m_pHallCore->getAreas() : m_pHallCore->getRooms();
}

// ---- room mode

void RoomScene::createRoomPanels() {
    // The offline room has to be in its area before the room list is read for the cards.
    if (config()->isOfflineSupport()) insertOfflineRoom();
    float w = 1, h = 1;
    viewRatio(w, h);
    // For up to three rooms the first call makes blank cards and the second fills them. Cards in
    // the scrolling table get their rooms in tableCellAtIndex instead and are not put in
    // m_pRoomPanels.
    createNewRoomPanels(0, w, h);
    setNewRoomPanels();
}

void RoomScene::createNewRoomPanels(int, float w, float h) {
    eng::Array* rooms = m_pHallCore->getRooms();
    // The card list and the container that shows the cards are cleared together, so the list keeps
    // no card of an earlier build.
    m_pRoomPanels->removeAllObjects();
    removeChildByTag(kTagCards);
    const std::size_t n = rooms->count();
    // An empty list counts as "no rooms" only once the rooms have been fetched. Before that the
    // method goes on and adds an empty container, without a message.
    if (n == 0 && m_pHallCore->areRoomsFetched()) {
        Toast::show(StringUtils::getStringById("HLS_HALL_NO_ROOMS"), Toast::kShort, this);
        return;
    }
    eng::Layer* container = eng::Layer::create();
    if (n <= 3) {
        std::vector<eng::Node*> cards;
        for (std::size_t i = 0; i < n; ++i) {
            NewRoomPanel* card = NewRoomPanel::create(defaultRankBg(), defaultRankBg(), this,
                                                      control_selector(RoomScene::onRoomPanelClicked), 0,
                                                      eng::kControlEventTouchUpInside);
            // A card that could not be created is left out of both lists, so the layout and the
            // pairing with rooms work on the cards that exist.
            if (!card) continue;
            container->addChild(card, 2);
            m_pRoomPanels->addObject(card);
            cards.push_back(card);
        }
        layOutFew(cards, w);
    } else if (MyTableView* table = MyTableView::create(this, eng::Size(w * 1280, h * 720))) {
        table->setDirection(eng::ScrollViewDirection::Horizontal);
        table->setPosition(visible_area::origin());
        table->setDelegate(this);
        container->addChild(table);
        // Loading comes after the direction and the delegate are set, because it makes the table
        // ask this scene for cell sizes and cells.
        table->reloadData();
    }
    // The tag lets the next build, or a switch to another list, remove this container with
    // everything in it.
    addChild(container, 0, kTagCards);
}

// Pairs cards and rooms by index. If there are three cards but the list now has two rooms, the
// third card is hidden rather than left showing an old room.
void RoomScene::setNewRoomPanels() {
    eng::Array* rooms = m_pHallCore->getRooms();
    for (std::size_t i = 0; i < m_pRoomPanels->count(); ++i) {
        auto* card = dynamic_cast<NewRoomPanel*>(m_pRoomPanels->objectAtIndex(i));
        if (!card) continue;
        if (IRoom* room = itemAt<IRoom>(rooms, i)) card->setRoom(room);
        else card->setVisible(false);
    }
}

// ---- the lists' cells

eng::Size RoomScene::cellSizeForTable(eng::TableView*) {
    // The height matches the table's own, 720 scaled by h, so a cell fills the table from top to
    // bottom. The width is fixed and does not follow the ratio.
    float w = 1, h = 1;
    viewRatio(w, h);
    return eng::Size(kCellWidth, 720 * h);
}

unsigned RoomScene::numberOfCellsInTableView(eng::TableView*) {
    eng::Array* items = listedItems();
    return items ? static_cast<unsigned>(items->count()) : 0;
}

eng::TableViewCell* RoomScene::tableCellAtIndex(eng::TableView* table, unsigned idx) {
    const float middle = visible_area::size().height / 2;
    if (config()->isAreaPanelSupport()) {
        // Area cells are not recycled: a cell the table already holds at this index is returned as
        // it is, and otherwise a new one is built. This keeps a second card from being made for a
        // cell on show.
        if (eng::TableViewCell* shown = table->cellAtIndex(idx)) return shown;
        eng::TableViewCell* cell = eng::TableViewCell::create();
        IArea* area = itemAt<IArea>(m_pHallCore->getAreas(), idx);
        // The table still needs a cell for this index, so a missing area gives an empty one.
        if (!area) return cell;
        const std::string name = areaTitle(area);
        RoomAreaPanel* card = RoomAreaPanel::create(
            "room_bk_dashijichang.png", "room_bk_dashijichang.png", name.c_str(), "room_bk_frame.png", this,
            control_selector(RoomScene::onAreaPanelClickedForArea), 0, eng::kControlEventTouchUpInside);
        if (card) {
            card->setAnchorPoint(eng::Point(0, 0.5f));
            card->setPosition(120, middle);
            cell->addChild(card, 0, kTagCellCard);
            if (m_pAreaPanels) m_pAreaPanels->addObject(card);
            card->setArea(area);
        }
        return cell;
    }
    // Room cells are recycled. A dequeued cell still carries its card under kTagCellCard, so
    // usually only the room on it has to change.
    eng::TableViewCell* cell = table->dequeueCell();
    NewRoomPanel* card = cell ? dynamic_cast<NewRoomPanel*>(cell->getChildByTag(kTagCellCard)) : nullptr;
    if (!cell) cell = eng::TableViewCell::create();
    // Reached for a new cell, or for a reused one whose card could not be made earlier. The click
    // handler finds the card through the pressed button, so the card needs no index and stays
    // valid when its cell is reused.
    if (!card) {
        card =
            NewRoomPanel::create(defaultRankBg(), defaultRankBg(), this,
                                 control_selector(RoomScene::onRoomPanelClicked), 0, eng::kControlEventTouchUpInside);
        if (!card) return cell;
        card->setAnchorPoint(eng::Point(0, 0.5f));
        card->setPosition(10, middle);
        cell->addChild(card, 0, kTagCellCard);
    }
    if (IRoom* room = itemAt<IRoom>(m_pHallCore->getRooms(), idx)) card->setRoom(room);
    return cell;
}

void RoomScene::myScrollViewDidScroll(MyScrollView* view, bool atRest) {
    // The arrows of a scroll view tagged 102 come back once it has moved.
    if (!view || view->getTag() != 102 || !atRest) return;
    eng::Node* forward = getChildByTag(100);
    eng::Node* retreat = getChildByTag(101);
    // The arrows are shown as a pair; if one of them is absent, neither is touched.
    if (!forward || !retreat) return;
    forward->setVisible(true);
    retreat->setVisible(true);
}

// ---- the offline room

void RoomScene::insertOfflineArea() { m_pHallCore->insertArea(IArea::create(kOfflineRoomId)); }

// Both modes call this on every build, so it looks for the area first to avoid a second offline
// card.
void RoomScene::insertPractiseAreaForArea() {
    if (!m_pHallCore->findAreaById(kOfflineRoomId)) insertOfflineArea();
}

// Can be called repeatedly: once the area holds a room, nothing more is added. It makes sure of
// the area itself, so callers need not insert it beforehand.
void RoomScene::insertOfflineRoom() {
    insertPractiseAreaForArea();
    IArea* area = m_pHallCore->findAreaById(kOfflineRoomId);
    if (!area || area->getRoomCount() > 0) return;
    IRoom* room = IRoom::create(kOfflineRoomId);
    room->setMinDeposit(0);
    room->setMaxDeposit(kOfflineMaxDeposit);
    // The deposit bit is added with OR, so the options the new room started with are kept.
    if (config()->isOfflineDeposit()) room->setOptions(room->getOptions() | RoomKinds::kDepositOption);
    const std::string name =
        Charset::convertToString(Charset::kUtf8ToGbk, StringUtils::getStringById("HLS_ROOM_OFFLINE"));
    // Room names are kept in GBK like those from the hall, hence the conversion from UTF-8 above.
    // The length passed is in bytes, not characters: a name of four two-byte characters has length
    // 8.
    room->setRoomName(name.c_str(), static_cast<int>(name.size()));
    area->addRoom(room);
}

// ---- card clicks

void RoomScene::onRoomPanelClicked(eng::Ref* sender, unsigned) {
    AudioEngine::shareAudioEngine()->playPressEffect();
    auto* button = dynamic_cast<eng::Node*>(sender);
    // The card is reached through the pressed button's user data. That cast is unchecked, so a
    // button wired to this handler must carry a RoomPanel pointer there, or null, which ends the
    // click.
    auto* card = button ? static_cast<RoomPanel*>(button->getUserData()) : nullptr;
    if (!card) return;
    const int id = card->getRoomId();
    // The offline room has its own way in and passes neither the click gate nor enterRoom. Without
    // offline support the id is treated like any other room's.
    if (id == kOfflineRoomId && config()->isOfflineSupport()) {
        enterOfflineRoom(kOfflineRoomId);
        return;
    }
    // The gate is asked with the room's id as well as the kind of action, and a refused click ends
    // here.
    if (buttonClickable(kGateEnterRoom, id)) enterRoom(id);
}

void RoomScene::onRoomPanelClickedForArea(eng::Ref* sender, unsigned event) {
    AudioEngine::shareAudioEngine()->playPressEffect();
    // The choice node is taken down before the room is entered, so it does not stay over the
    // lobby. The rest is the same as a click in room mode.
    removeChildByTag(kTagAreaChoice);
    onRoomPanelClicked(sender, event);
}

// ---- area mode

void RoomScene::createAreaPanels() {
    // The mode is true when an area's room list was the last thing shown. That list is then
    // reopened after a short delay instead of showing the area cards. onAreaPanelClickedForArea
    // sets the mode and createRoomAreasForArea clears it.
    if (m_pHallCore->getAreaPanelMode()) {
        scheduleOnce(schedule_selector(RoomScene::delayedCreatingRoomPanelForArea), kReopenAreaSeconds);
        return;
    }
    createRoomAreasForArea();
}

// The shown area is read when the timer fires, not when it was set, so the latest value counts.
void RoomScene::delayedCreatingRoomPanelForArea(float) { onAreaPanelClickedForArea(m_pHallCore->getShownArea()); }

void RoomScene::createRoomAreasForArea() {
    // Zero stands for no area, since the cards of the areas themselves are about to show.
    m_pHallCore->setShownArea(0);
    // Inserted before the areas are counted, so the offline area takes part in the choice between
    // fixed cards and a table.
    if (config()->isOfflineSupport()) insertPractiseAreaForArea();
    if (m_pAreaPanels) m_pAreaPanels->removeAllObjects();
    removeChildByTag(kTagCards);
    eng::Array* areas = m_pHallCore->getAreas();
    const std::size_t n = areas ? areas->count() : 0;
    eng::Layer* container = eng::Layer::create();
    const eng::Point c = visible_area::center();
    if (n >= 1 && n <= 3) {
        for (std::size_t i = 0; i < n; ++i) {
            IArea* area = itemAt<IArea>(areas, i);
            if (!area) continue;
            const std::string name = areaTitle(area);
            RoomAreaPanel* card = RoomAreaPanel::create(
                "room_bk_danjichang.png", "room_bk_danjichang.png", name.c_str(), "room_bk_frame.png", this,
                control_selector(RoomScene::onAreaPanelClickedForArea), 0, eng::kControlEventTouchUpInside);
            if (!card) continue;
            if (n == 1) {
                card->setAnchorPoint(eng::Point(0.5f, 0.5f));
                card->setPosition(c);
            } else {
                // The cards are anchored at their left edge here. Two cards start at c.x - 300 and
                // c.x + 140; three start at c.x - 450, c.x - 86 and c.x + 278.
                const float step = n == 2 ? 440.0f : 364.0f;
                const float first = n == 2 ? -300.0f : -450.0f;
                card->setAnchorPoint(eng::Point(0, 0.5f));
                card->setPosition(c.x + first + step * static_cast<float>(i), c.y);
            }
            container->addChild(card, 2);
            if (m_pAreaPanels) m_pAreaPanels->addObject(card);
            card->setArea(area);
        }
    } else if (n > 3) {
        float w = 1, h = 1;
        viewRatio(w, h);
        // With four areas or more the cards are made by tableCellAtIndex, which adds them to
        // m_pAreaPanels as the table asks for them.
        if (MyTableView* table = MyTableView::create(this, eng::Size(w * 1280, h * 720))) {
            table->setDirection(eng::ScrollViewDirection::Horizontal);
            table->setPosition(visible_area::origin());
            table->setDelegate(this);
            container->addChild(table);
            table->reloadData();
        }
    }
    // Cleared so that the next createAreaPanels builds the area cards at once instead of reopening
    // a room list.
    m_pHallCore->setAreaPanelMode(false);
    addChild(container, 0, kTagCards);
}

void RoomScene::onAreaPanelClickedForArea(eng::Ref* sender, unsigned) {
    AudioEngine::shareAudioEngine()->playPressEffect();
    auto* button = dynamic_cast<eng::Node*>(sender);
    // The same rule as for room cards: the button's user data must be a RoomAreaPanel pointer or
    // null.
    auto* card = button ? static_cast<RoomAreaPanel*>(button->getUserData()) : nullptr;
    if (card) onAreaPanelClickedForArea(card->getAreaId());
}

void RoomScene::onAreaPanelClickedForArea(int areaId) {
    m_pHallCore->setShownArea(areaId);
    // The offline area has no room list to open: a click on it leads straight into its room. The
    // early return also leaves the area panel mode as it was.
    if (areaId == kOfflineRoomId && config()->isOfflineSupport()) {
        if (m_pHallCore->findAreaById(kOfflineRoomId)) {
            // The offline area's one room, so the table sees its limits.
            insertOfflineRoom();
            enterOfflineRoom(kOfflineRoomId);
        }
        return;
    }
    areasOutCallBackForArea(this, m_pHallCore->findAreaById(areaId));
    // From here on, createAreaPanels reopens this area's list until the player goes back to the
    // area cards.
    m_pHallCore->setAreaPanelMode(true);
}

void RoomScene::areasOutCallBackForArea(eng::Node*, IArea* area) {
    if (!area) return;
    showLobbyTop(this, false);
    createRoomPanelsMenuForArea(area);
    createRoomPanelsExForArea(area);
}

void RoomScene::createRoomPanelsMenuForArea(IArea* area) {
    // Both nodes are hidden again by backtoAreasForArea. Either may be missing.
    if (eng::Node* back = getChildByTag(kTagBackToAreas)) back->setVisible(true);
    if (eng::Node* start = getChildByTag(kTagStartButton)) start->setVisible(true);
    const char* title = nullptr;
    int tag = 0;
    if (area->getAreaId() == kFourSeatArea) {
        title = "room_zelt_name.png";
        tag = kTagFourSeatTitle;
    } else if (area->getAreaId() == kThreeSeatArea) {
        title = "room_drix_name.png";
        tag = kTagThreeSeatTitle;
    }
    // Two areas have title art. For the others title stays null and the method ends before the tag
    // is used.
    if (!title) return;
    // Opening the same area again would otherwise stack a second title on the first.
    removeChildByTag(tag);
    if (eng::Sprite* art = eng::Sprite::createWithSpriteFrameName(title)) {
        const eng::Point top = visible_area::topLeft();
        art->setPosition(visible_area::center().x, top.y - 50);
        addChild(art, 2, tag);
    }
}

void RoomScene::createRoomPanelsExForArea(IArea* area) {
    m_pHallCore->setShownArea(area->getAreaId());
    eng::UserDefault* store = eng::UserDefault::getInstance();
    store->setStringForKey(kAreaNameKey, Charset::convertToString(Charset::kGbkToUtf8, area->getAreaName()));
    store->flush();

    // The area cards and an area's room cards use the same container tag, so opening either list
    // removes the other.
    removeChildByTag(kTagCards);
    eng::Layer* container = eng::Layer::create();
    addChild(container, 1, kTagCards);
    eng::Node* toggle = nullptr;
    if (eng::Node* menu = getChildByTag(kTagSilenceMenu)) toggle = menu->getChildByTag(kTagSilenceToggle);
    // The toggle is hidden but its pointer is kept, because the back button below takes its place.
    // clearRoomPanelsForArea shows it again.
    if (toggle) toggle->setVisible(false);

    // The back button lies outside the container and survives a change of list, so it is made only
    // when absent.
    if (!getChildByTag(kTagAreaBackButton)) {
        if (eng::ControlButton* back = standardButtonWithTitle("all_back_normal.png", "all_back_select.png", "", this,
                                                               control_selector(RoomScene::backtoAreasForArea),
                                                               eng::kControlEventTouchUpInside, -129)) {
            // The fallback place near the top left, used when there is no toggle to copy the
            // position from.
            eng::Point at(visible_area::origin().x + 60, visible_area::topLeft().y - 18);
            float half = 0;
            if (toggle) {
                // The toggle's position is relative to its menu, while the back button is a child
                // of the scene, so it is converted first. A toggle 80 high puts the button 40
                // units below that point.
                at = toggle->getParent()->convertToWorldSpace(toggle->getPosition());
                half = toggle->getContentSize().height / 2;
            }
            back->setPosition(at.x, at.y - half);
            addChild(back, 1, kTagAreaBackButton);
        }
    }

    float w = 1, h = 1;
    viewRatio(w, h);
    const eng::Size visible = visible_area::size();
    const eng::Point c = visible_area::center();
    // 300 units are kept free above and below together: a visible height of 720 leaves a view 420
    // high.
    eng::ScrollView* scroll = eng::ScrollView::create(eng::Size(visible.width, visible.height - 300));
    if (scroll) container->addChild(scroll);

    // The cards of the last area shown went with its container.
    m_pRoomPanels->removeAllObjects();
    std::vector<eng::Node*> cards;
    for (std::size_t i = 0; i < area->getRoomCount(); ++i) {
        IRoom* room = area->getRoomAt(i);
        // Missing rooms are skipped before a card is made, so the cards stay side by side without
        // gaps.
        if (!room) continue;
        NewRoomPanel* card = NewRoomPanel::create(defaultRankBg(), defaultRankBg(), this,
                                                  control_selector(RoomScene::onRoomPanelClickedForArea), 0,
                                                  eng::kControlEventTouchUpInside);
        if (!card) continue;
        m_pRoomPanels->addObject(card);
        card->setRoom(room);
        cards.push_back(card);
    }
    // Up to three cards go straight into the container and are centred there; the scroll view then
    // stays empty.
    if (cards.size() <= 3) {
        for (eng::Node* card : cards) container->addChild(card, 2);
        layOutFew(cards, w);
        return;
    }
    if (!scroll) return;
    // The scroll view makes its children's anchor (0, 0): the cards are
    // anchored after they go in, and centred in the view's height, so no
    // card is cut by the view's edge.
    const float viewHeight = scroll->getViewSize().height;
    float right = 0;
    for (std::size_t i = 0; i < cards.size(); ++i) {
        scroll->addChild(cards[i], 2);
        cards[i]->setAnchorPoint(eng::Point(0, 0.5f));
        // With cards 300 wide, the left edges fall at 30, 350, 670 and 990. After the last of four
        // cards, right is 1290.
        const float x = static_cast<float>(i) * (cards[i]->getContentSize().width + 20) + 30;
        cards[i]->setPosition(x, viewHeight / 2);
        right = x + cards[i]->getContentSize().width;
    }
    scroll->setDirection(eng::ScrollViewDirection::Horizontal);
    scroll->setAnchorPoint(eng::Point(0, 0.5f));
    scroll->setPosition(visible_area::origin().x, c.y - (viewHeight / 2 + 20) * h);
    float cardWidth = 0;
    // The content width is the larger of an estimate from this art and the real right edge plus
    // 30. Four cards 300 wide, with art of the same width, give 3 * 355 + 260 = 1325 against 1320,
    // so 1325 is used. Without the frame the art counts as 0 wide.
    if (eng::SpriteFrame* drix = eng::SpriteFrameCache::getInstance()->spriteFrameByName("room_bk_drix.png"))
        cardWidth = drix->getOriginalSize().width;
    // Wide enough to scroll the last card fully into view.
    const float width = std::max((static_cast<float>(cards.size()) - 1) * (cardWidth + 55) + 260, right + 30);
    const eng::Size content(width, h * viewHeight);
    scroll->setContentSize(content);
    container->setContentSize(content);
    scroll->setViewSize(eng::Size(visible.width, viewHeight));
}

void RoomScene::backtoAreasForArea(eng::Ref*, unsigned) {
    AudioEngine::shareAudioEngine()->playPressEffect();
    // The old list must be cleared before the area cards are built. Both use kTagCards, so
    // clearing afterwards would remove the new cards.
    clearRoomPanelsForArea();
    createRoomAreasForArea();
    showLobbyTop(this, true);
    for (int tag : {static_cast<int>(kTagBackToAreas), static_cast<int>(kTagStartButton)})
        if (eng::Node* n = getChildByTag(tag)) n->setVisible(false);
}

void RoomScene::clearRoomPanelsForArea() {
    if (eng::Node* menu = getChildByTag(kTagSilenceMenu))
        if (eng::Node* toggle = menu->getChildByTag(kTagSilenceToggle)) toggle->setVisible(true);
    // The casts give the list one element type: the scene's tags are mixed here with this file's
    // int constants.
    for (int tag : {kTagAreaExtra, static_cast<int>(kTagAreaBackButton), static_cast<int>(kTagCards),
                    static_cast<int>(kTagAreaChoice), kTagAreaChoiceButton, kTagAreaChoiceMark,
                    static_cast<int>(kTagThreeSeatTitle), static_cast<int>(kTagFourSeatTitle)})
        removeChildByTag(tag);
    // The cards left the scene with their container above, so their list is emptied too.
    m_pRoomPanels->removeAllObjects();
}
