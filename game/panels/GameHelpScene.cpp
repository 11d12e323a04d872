/*
 * Shows help pages in a web view below a row of tabs, either over a running table or in a scene of
 * its own. m_nPage is the state everything follows: init, a touched tab and the resume
 * notification all end in actionCallback, which makes sure the web view exists, closes the
 * feedback panel and loads the link of the current page. The tabs are painted from the same
 * number. Closing goes through goBack, which tells the table, if there is one, before the layer
 * removes itself.
 */
#include "game/panels/GameHelpScene.h"

#include <cmath>

#include "core/Backgrounds.h"
#include "core/HallEvents.h"
#include "core/HallInterface.h"
#include "core/StringUtils.h"
#include "core/TopBar.h"
#include "core/TwoPhase.h"
#include "core/VisibleArea.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/NotificationCenter.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/ui/WebView.h"
#include "framework/BaseGame.h"
#include "framework/GameDelegate.h"
#include "game/panels/GameAudio.h"
#include "hall/HallCore.h"
#include "hall_ui/FeedbackClient.h"
#include "hall_ui/FeedbackUI.h"
#include "pay/BaseMultiTabLayer.h"

namespace {

// The position in this array is also the page number in actionCallback's switch and the cell index
// from fillCells, so the three must keep the same order.
const char* const kTabTexts[] = {"HLS_HELP_GAMERULES", "HLS_HELP_FAQ", "HLS_HELP_ABOUT"};
const eng::Color3B kTabColour(235, 210, 135);
const eng::Color3B kTabSelected(255, 187, 0);
constexpr float kDesignWidth = 1280;

}  // namespace

GameHelpScene* GameHelpScene::create(int page, BaseGame* game) {
    return createInited<GameHelpScene>([&](GameHelpScene* layer) { return layer->init(page, game); });
}

// There is no table here, so goBack only removes the layer. If the layer cannot be created, the
// scene comes back empty.
eng::Scene* GameHelpScene::scene(int page) {
    eng::Scene* scene = eng::Scene::create();
    if (GameHelpScene* layer = create(page, nullptr)) scene->addChild(layer);
    return scene;
}

GameHelpScene* GameHelpScene::openOn(BaseGame* table) {
    if (!table) return nullptr;
    GameHelpScene* layer = create(0, table);
    if (!layer) return nullptr;
    layer->setPosition(0, 0);
    table->addChild(layer, kZOrderOnTable, kTagOnTable);
    layer->setTouchPriority(kTouchPriorityOnTable);
    // The layer switched its own keypad on in init. With the table's off, the back key closes the
    // help and does not reach the table as well.
    table->setKeypadEnabled(false);
    return layer;
}

GameHelpScene::~GameHelpScene() {
    // The client frees itself once its requests are answered.
    FeedbackProxy::releaseFeedbackClient(m_pFeedbackClient);
    m_pFeedbackClient = nullptr;
    removeFeedback();
}

// The order matters: the cells, the page number and the tab size must be set before the tab table
// loads, because its data source callbacks read them, and actionCallback needs the page number to
// choose a link.
bool GameHelpScene::init(int page, BaseGame* game) {
    if (!BaseScene::init()) return false;
    m_pGame = game;
    setKeypadEnabled(true);
    setTouchMode(eng::TouchMode::OneByOne);
    setTouchEnabled(true);
    eng::SpriteFrameCache* frames = eng::SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile("base_all.plist");
    frames->addSpriteFramesWithFile("helpScene.plist");
    const eng::Point c = visible_area::center();
    const eng::Size vs = visible_area::size();
    if (eng::Sprite* background = eng::Sprite::create("all_background.jpg")) {
        background->setPosition(c);
        addChild(background);
    }
    initFeedbackParas();
    // removeFeedback restores this size and position with the same factors, so change both
    // together. At a visible height of 720 the panel is 576 high and its centre lies 51.12 below
    // the middle.
    if (RoundRectBG* content = RoundRectBG::Create(eng::Size(0.96f * vs.width, 0.8f * vs.height))) {
        content->setPosition(c.x, c.y - 0.071f * vs.height);
        addChild(content, 0, kTagContent);
    }
    CTopBar::addPlainTop(this, nullptr, 1, kTagTopLine);

    const eng::Point topLeft = visible_area::topLeft();
    if (eng::MenuItemImage* back = eng::MenuItemImage::createWithFrames(
            "all_back_normal.png", "all_back_select.png", "", this, menu_selector(GameHelpScene::onBackClicked))) {
        back->setAnchorPoint(eng::Point(0, 1));
        back->setPosition(topLeft.x + 30, topLeft.y - 5);
        eng::Menu* menu = eng::Menu::createWithItems({back});
        menu->setPosition(0, 0);
        addChild(menu, 0, kTagBackMenu);
    }

    fillCells();
    m_nPage = page < 0 ? 0 : page;
    if (eng::SpriteFrame* bar = frames->spriteFrameByName("all_topbar2.png")) {
        m_fCellWidth = bar->getOriginalSize().width;
        m_fCellHeight = bar->getOriginalSize().height;
    }
    eng::GLView* view = eng::GLView::getInstance();
    const eng::Size frame = view->getFrameSize();
    m_webArea = eng::Size(frame.width, frame.height - CTopBar::GetTopBarHeight() * view->getScaleY());
    // The two 1280s cancel out, leaving the frame width in design units divided by 0.667. A frame
    // 1920 wide at scale 1.5 is 1280 units, which gives a table about 1919 wide.
    const float tableWidth = frame.width / (kDesignWidth * view->getScaleX()) * 1280 / 0.667f;
    m_pTabs = UnmovableTableView::create(this, eng::Size(tableWidth, m_fCellHeight));
    if (m_pTabs) {
        m_pTabs->setDirection(eng::ScrollViewDirection::Horizontal);
        m_pTabs->setAnchorPoint(eng::Point(0, 1));
        const eng::Point topRight = visible_area::topRight();
        // The 3 stands for the three tabs of fillCells. Three cells of cellSizeForTable's width w
        // - 89.955, started at -3w + 204.8 from the right edge, end about 65 units short of it.
        m_pTabs->setPosition(topRight.x - 3 * m_fCellWidth + 0.16f * kDesignWidth, topRight.y - m_fCellHeight);
        m_pTabs->setDelegate(this);
        addChild(m_pTabs);
        m_pTabs->reloadData();
    }
    // This loads the first page, so opening the screen also plays the press sound, and for the
    // first two pages records their hall event.
    actionCallback();
    HallInterface::logEvent(openEventName(), nullptr);
    return true;
}

void GameHelpScene::fillCells() {
    for (int i = 0; i < 3; ++i) m_cells.emplace_back("help_topbar.png", "all_topline.png");
}

// The modulo keeps the index inside kTabTexts whatever the cell count: 4 would give entry 1.
const char* GameHelpScene::tabTextId(unsigned idx) const { return kTabTexts[idx % 3]; }

// A client that already exists is kept, so repeated calls do not replace it.
void GameHelpScene::initFeedbackParas() {
    if (m_pFeedbackClient) return;
    m_pFeedbackClient = FeedbackProxy::prepareClient(nullptr, {{"curLayer", "helpScene"}});
}

// Hides the page at once and leaves the panel to createFeedback about 0.01 seconds later, outside
// this callback. The page comes back when createHelp next runs.
void GameHelpScene::feedbackCallback() {
    HallInterface::recordHallEvent(37);
    GameAudio::shareGameAudio()->playPressEffect();
    if (m_pWebView) m_pWebView->setVisible(false);
    scheduleOnce(schedule_selector(GameHelpScene::createFeedback), 0.01f);
}

void GameHelpScene::createFeedback(float) {
    // Two quick calls of feedbackCallback still give one panel, and without a client there is
    // none.
    if (m_pFeedback || !m_pFeedbackClient) return;
    m_pFeedback = FeedbackProxy::createFeedbackUI(m_pFeedbackClient, getTouchPriority());
    if (!m_pFeedback) return;
    m_pFeedback->setPosition(0, 0);
    addChild(m_pFeedback);
    if (eng::Node* content = getChildByTag(kTagContent)) {
        const eng::Size size = content->getContentSize();
        // Shortens the content panel from below. Anchored at its centre and 576 high, it shrinks
        // to 489.6 and moves up 43.2, so the top edge stays in place and the bottom edge rises by
        // 86.4.
        content->setPositionY(content->getPosition().y + 0.075f * size.height);
        content->setContentSize(eng::Size(size.width, 0.85f * size.height));
    }
    setKeypadEnabled(true);
}

void GameHelpScene::removeFeedback() {
    if (m_pFeedback) {
        // The panel is released through the proxy while it is still a child, because removing it
        // may drop the last reference.
        FeedbackProxy::releaseFeedbackUI(m_pFeedback);
        m_pFeedback->removeFromParent();
        m_pFeedback = nullptr;
    }
    // Size and position are computed afresh instead of undoing the shrink, so the panel does not
    // drift when actionCallback calls this with no feedback open.
    if (eng::Node* content = getChildByTag(kTagContent)) {
        const eng::Point c = visible_area::center();
        const eng::Size vs = visible_area::size();
        content->setContentSize(eng::Size(0.96f * vs.width, 0.8f * vs.height));
        content->setPosition(c.x, c.y - 0.071f * vs.height);
    }
}

// A lower number is served earlier: with the layer at -20128 the tabs and the back menu get
// -20129, otherwise the layer, which accepts every touch, could take theirs. The null checks allow
// calls before the tabs and the menu exist.
void GameHelpScene::setTouchPriority(int priority) {
    BaseScene::setTouchPriority(priority);
    if (m_pTabs) m_pTabs->setTouchPriority(priority - 1);
    if (auto* menu = dynamic_cast<eng::Menu*>(getChildByTag(kTagBackMenu))) menu->setTouchPriority(priority - 1);
}

// The observers capture a bare this, so they live only between onEnter and onExit, which removes
// both under the same names.
void GameHelpScene::onEnter() {
    BaseScene::onEnter();
    eng::NotificationCenter* center = eng::NotificationCenter::getInstance();
    center->addObserver(
        this, [this](void*) { itemBack(); }, kResumeNotification);
    center->addObserver(
        this, [this](void*) { goBack(); }, kGoBackNotification);
}

void GameHelpScene::onExit() {
    BaseScene::onExit();
    eng::NotificationCenter* center = eng::NotificationCenter::getInstance();
    center->removeObserver(this, kResumeNotification);
    center->removeObserver(this, kGoBackNotification);
}

// The KeepAlive holds the layer until the method ends, since both the table's reaction and
// removeFromParent may drop the last reference to it.
void GameHelpScene::goBack() {
    // The table may be told first; the layer then goes, the table runs on.
    eng::KeepAlive keep(this);
    if (m_pGame) m_pGame->onLayerRemoved();
    removeFromParent();
}

void GameHelpScene::onBackClicked(eng::Ref*) {
    GameAudio::shareGameAudio()->playPressEffect();
    goBack();
}

// The page goes first because actionCallback may reset an unknown m_nPage to 0, and reloadData
// then paints the tabs from the final value.
void GameHelpScene::itemBack() {
    actionCallback();
    if (m_pTabs) m_pTabs->reloadData();
}

void GameHelpScene::gotoPage(int page) {
    if (page > 0) m_nPage = page;
    actionCallback();
}

// The web view has to exist before a page callback reaches createHelp, which does nothing without
// one. After the first success createWebView returns at once.
void GameHelpScene::actionCallback() {
    createWebView();
    removeFeedback();
    switch (m_nPage) {
    case 0: gameRuleCallback(); break;
    case 1: questionCallback(); break;
    case 2:
    case 3: jxCallback(); break;
    default: m_nPage = 0; break;
    }
}

void GameHelpScene::gameRuleCallback() {
    HallInterface::recordHallEvent(kHallEventHelpRules);
    GameAudio::shareGameAudio()->playPressEffect();
    createHelp(StringUtils::getStringById("HLS_HELP_GAMERULES_LINK"));
}

void GameHelpScene::questionCallback() {
    HallInterface::recordHallEvent(kHallEventHelpQuestions);
    GameAudio::shareGameAudio()->playPressEffect();
    createHelp(StringUtils::getStringById("HLS_HELP_FAQ_LINK"));
}

// Serves pages 2 and 3 and, unlike the other two page callbacks, records no hall event.
void GameHelpScene::jxCallback() {
    GameAudio::shareGameAudio()->playPressEffect();
    createHelp(StringUtils::getStringById("HLS_HELP_ABOUT_LINK"));
}

void GameHelpScene::createWebView() {
    if (m_bWebViewCreated) return;
    eng::GLView* view = eng::GLView::getInstance();
    const eng::Size frame = view->getFrameSize();
    const float s = view->getScaleY();
    const float h = CTopBar::GetTopBarHeight();
    // Everything here is in frame pixels, so the bar height is scaled first. With a 1920 by 1080
    // frame, scale 1.5 and a bar of 100, f is 930 and the view starts at 38, 196 and measures 1843
    // by 837, leaving a gap of about 5% of f above and below.
    const float f = std::trunc(frame.height - h * s);
    m_pWebView = eng::WebView::create();
    if (!m_pWebView) return;
    m_pWebView->setWebViewRect(static_cast<int>(0.02f * frame.width), static_cast<int>(h * s + 0.05f * f),
                               static_cast<int>(0.96f * frame.width), static_cast<int>(0.9f * f));
    m_pWebView->setVisible(false);
    addChild(m_pWebView.get());
    // Set only after success, so a failed creation is tried again at the next actionCallback.
    // Until then tableCellTouched ignores the tabs.
    m_bWebViewCreated = true;
}

void GameHelpScene::createHelp(const char* url) {
    if (!m_pWebView) return;
    m_pWebView->loadURL(url ? url : "");
    m_pWebView->setVisible(true);
}

void GameHelpScene::trainCallback() {
    if (GameDelegate* games = HallCore::sharedHallCore()->getGameDelegate()) games->startNewerTrain();
}

// The page stays hidden until createHelp shows it again, for example after a change of tab or a
// resume.
void GameHelpScene::processConnectError() {
    if (m_pWebView && m_pWebView->isVisible()) m_pWebView->setVisible(false);
}

eng::Size GameHelpScene::cellSizeForTable(eng::TableView*) {
    return eng::Size(m_fCellWidth - 89.95502f, m_fCellHeight);
}

unsigned GameHelpScene::numberOfCellsInTableView(eng::TableView*) { return static_cast<unsigned>(m_cells.size()); }

// The sprite is visible only on the selected tab, so the others show just their text in the plain
// colour. Children missing under their tags are skipped.
void GameHelpScene::paintCell(eng::TableViewCell* cell, unsigned idx, bool selected) {
    auto* sprite = dynamic_cast<eng::Sprite*>(cell->getChildByTag(kTagCellSprite));
    auto* text = dynamic_cast<eng::Label*>(cell->getChildByTag(kTagCellText));
    if (sprite && idx < m_cells.size()) {
        const std::string& name = selected ? m_cells[idx].first : m_cells[idx].second;
        if (eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance()->spriteFrameByName(name))
            sprite->setDisplayFrame(frame);
        sprite->setVisible(selected);
    }
    if (text) text->setColor(selected ? kTabSelected : kTabColour);
}

eng::TableViewCell* GameHelpScene::tableCellAtIndex(eng::TableView* table, unsigned idx) {
    eng::TableViewCell* cell = table->dequeueCell();
    if (!cell) {
        cell = eng::TableViewCell::create();
        eng::Sprite* sprite = eng::Sprite::createWithSpriteFrameName(m_cells[idx % m_cells.size()].first);
        // An empty sprite stands in for a missing frame, so the calls below have an object and
        // paintCell finds a child under the sprite's tag.
        if (!sprite) sprite = eng::Sprite::create();
        sprite->setAnchorPoint(eng::Point(0, 0));
        sprite->setPosition(0, 0);
        cell->addChild(sprite, 0, kTagCellSprite);
        const eng::Size size = cellSizeForTable(table);
        eng::Label* text = eng::Label::create(StringUtils::getStringById(tabTextId(idx)), "Arial", 27);
        text->setPosition(size.width / 2 + 7, size.height / 2);
        cell->addChild(text, 1, kTagCellText);
    }
    // New and reused cells both pass through here, so the highlight always comes from the current
    // m_nPage.
    paintCell(cell, idx, static_cast<int>(idx) == m_nPage);
    return cell;
}

void GameHelpScene::tableCellTouched(eng::TableView* table, eng::TableViewCell* cell) {
    if (!m_bWebViewCreated || !cell) return;
    const int touched = static_cast<int>(cell->getIdx());
    if (touched == m_nPage) return;
    // The old tab is repainted while m_nPage still names it. Going from page 0 to tab 2 paints
    // cell 0 plain, sets m_nPage to 2, highlights cell 2, brings it fully into view and loads the
    // about link. A previous cell the table does not return is skipped.
    if (eng::TableViewCell* previous = table->cellAtIndex(static_cast<unsigned>(m_nPage)))
        paintCell(previous, static_cast<unsigned>(m_nPage), false);
    m_nPage = touched;
    paintCell(cell, cell->getIdx(), true);
    UnmovableTableView::showWholeCell(table, cell, cellSizeForTable(table).width);
    actionCallback();
}
