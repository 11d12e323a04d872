/*
 * Builds the pay centre's pages and carries a payment from the chosen price to the report on its
 * result. A tapped price card leads through createLayer2 to the list of modes, whose selected row
 * decides which page createLayer3 builds beside it. Submitting there hands the order to PayTrades,
 * which answers through the onCreate...Completed methods, while the plug-in's own result arrives
 * in onPayResultNotification and is reported over HTTP. m_nExchange, m_bTrading and the page
 * pointers are shared by these steps, and removeCurLayer resets the pointers. Replies can come
 * after the player has left, so the layer holds a reference to itself for each outstanding trade
 * request.
 */
#include "pay/PayMain.h"

#include <algorithm>
#include <cstdlib>

#include "core/AudioEngine.h"
#include "core/Backgrounds.h"
#include "core/GameConfig.h"
#include "core/GameData.h"
#include "core/HallEvents.h"
#include "core/HallInterface.h"
#include "core/InfoDialog.h"
#include "core/JniUtils.h"
#include "core/StringUtils.h"
#include "core/TextFormat.h"
#include "core/TwoPhase.h"
#include "core/VisibleArea.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/NotificationCenter.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"
#include "engine/http/HttpClient.h"
#include "engine/http/UrlEscape.h"
#include "engine/ui/Scale9Sprite.h"
#include "hall_ui/MyTableView.h"
#include "network/DeploymentKeys.h"
#include "pay/MyPurchase.h"
#include "pay/PayConfig.h"
#include "pay/PayWidgets.h"
#include "pay/VipPrivilegeLayer.h"

namespace {

constexpr const char* kNewPaySheet = "newpay.plist";
constexpr const char* kNewPayTexture = "newpay.png";

GameConfig* config() { return GameData::sharedGameData()->getGameConfig(); }
using paywidgets::label;
using paywidgets::press;
using paywidgets::text;

// The bottom of the visible rectangle and its centre.
float visibleBottom() { return visible_area::origin().y; }

std::string decimal(long long v) { return std::to_string(v); }

}  // namespace

// ---- price cards ----

bool CustomCell::init() {
    // The children are built once with empty texts. setPayValue fills them, and does so again
    // whenever the table reuses the row, so the badge and the reward start hidden.
    if (!Sprite::init()) return false;
    setContentSize(eng::Size(kWidth, kHeight));
    m_pPicture = eng::Sprite::createWithSpriteFrameName("pay_vandel1.png");
    // An empty sprite stands in for a missing frame, because setPayValue uses m_pPicture without a
    // null test.
    if (!m_pPicture) m_pPicture = eng::Sprite::create();
    m_pPicture->setAnchorPoint(eng::Point(0, 0));
    m_pPicture->setPosition(0, 24);
    addChild(m_pPicture);
    m_pPrice = label("", 32, eng::Color3B(255, 185, 10));
    m_pPrice->setAnchorPoint(eng::Point(0.5f, 0));
    m_pPrice->setPosition(77, 0);
    addChild(m_pPrice, 1);
    m_pProduct = label("", 24, eng::Color3B(255, 255, 255));
    m_pProduct->setAnchorPoint(eng::Point(0.5f, 0));
    m_pProduct->setPosition(77, 57);
    addChild(m_pProduct, 1);
    eng::Sprite* badge = eng::Sprite::createWithSpriteFrameName("pay_reward.png");
    // A plain node replaces a missing badge picture, so m_pBadge can be shown, hidden and measured
    // either way. setPayValue allows for a badge that has no width.
    m_pBadge = badge ? static_cast<eng::Node*>(badge) : eng::Node::create();
    m_pBadge->setPosition(192, 85);
    m_pBadge->setVisible(false);
    addChild(m_pBadge, 1);
    m_pReward = label("", 28, eng::Color3B(255, 255, 255));
    m_pReward->setPosition(192, 85);
    m_pReward->setVisible(false);
    addChild(m_pReward, 2);
    return true;
}

// The card keeps the pointer and copies nothing, so the value must outlive the card. Null leaves
// the old texts and picture in place, which does not show because the table hides such a card.
void CustomCell::setPayValue(PayValue* value) {
    m_pValue = value;
    if (!value) return;
    static const char* kPictures[] = {"pay_vandel1.png", "pay_vandel2.png", "pay_vandel3.png"};
    static const eng::Color3B kColours[] = {eng::Color3B(235, 255, 105), eng::Color3B(110, 215, 255),
                                            eng::Color3B(170, 60, 0)};
    // A material outside 0 to 2 would index past both arrays, so the card then keeps the picture
    // and colour it already has.
    if (value->material >= 0 && value->material <= 2) {
        if (eng::SpriteFrame* frame =
                eng::SpriteFrameCache::getInstance()->spriteFrameByName(kPictures[value->material]))
            m_pPicture->setDisplayFrame(frame);
        m_pProduct->setColor(kColours[value->material]);
    }
    m_pPrice->setString(formatTextId("HLS_PAY_ZFB_PAR_VALUE", {value->price}));
    m_pProduct->setString(formatTextId("HLS_PAY_VANDEL", {value->product}));
    // A reward below 1 counts as none: badge and label are both hidden and the product gets the
    // full width of the picture.
    const bool reward = value->reward >= 1;
    m_pBadge->setVisible(reward);
    m_pReward->setVisible(reward);
    if (reward) m_pReward->setString(formatTextId("HLS_PAY_REWARD", {value->reward}));
    // Long numbers shrink to fit: the reward inside its badge, the product
    // on the card's picture and, with a badge, clear of it.
    const float badgeWidth = m_pBadge->getContentSize().width;
    const float badgeLeft = m_pBadge->getPositionX() - badgeWidth / 2;
    const float pictureWidth = m_pPicture->getContentSize().width;
    float productRoom = pictureWidth > 0 ? pictureWidth - 2 * kLabelMargin : kWidth;
    // The product text is centred on its position, so it grows equally to both sides and its room
    // is twice the distance to the badge. With a badge 60 wide its left edge is at 192 - 30 = 162,
    // and the room is 2 * (162 - 77 - kLabelMargin).
    if (reward) productRoom = std::min(productRoom, 2 * (badgeLeft - m_pProduct->getPositionX() - kLabelMargin));
    fitWidth(m_pProduct, productRoom);
    fitWidth(m_pReward, badgeWidth > 0 ? badgeWidth - 2 * kLabelMargin : kWidth);
}

// Shrinks a label that is too wide and sets any other back to scale 1, which undoes the shrinking
// for an earlier value on a reused card. A width of 200 in a room of 150 gives 0.75. A room of
// zero or less leaves the label at full size.
void CustomCell::fitWidth(eng::Label* label, float room) {
    const float width = label->getContentSize().width;
    label->setScale(width > room && room > 0 ? room / width : 1.0f);
}

// Puts three cards into fixed columns. The tag of a card is kFirstCardTag plus its column, which
// is how card() finds it again, so the two must change together.
bool CustomTableViewCell::init() {
    if (!TableViewCell::init()) return false;
    const float xs[] = {103, 439, 773};
    for (int i = 0; i < 3; ++i) {
        CustomCell* card = CustomCell::create();
        if (!card) return false;
        card->setAnchorPoint(eng::Point(0, 0));
        card->setPosition(xs[i], 0);
        addChild(card, 0, kFirstCardTag + i);
    }
    return true;
}

// Gives null when no card has the tag, so callers test the result before using it.
CustomCell* CustomTableViewCell::card(int i) const {
    return dynamic_cast<CustomCell*>(getChildByTag(kFirstCardTag + i));
}

// ---- price table ----

eng::Size Layer1Delegate::cellSizeForTable(eng::TableView*) {
    // The row height follows the visible share of the screen: 230 at a share of 1, 184 at 0.8.
    // tableCellAtIndex gives its rows this same size.
    return eng::Size(1196, 230 * BaseMultiTabLayer::visibleShareY());
}

unsigned Layer1Delegate::numberOfCellsInTableView(eng::TableView*) {
    const int values = PayConfig::sharedPayConfig()->getPayValuesSize();
    // Adding 2 before the division rounds up to full rows of three. Seven values give (7 + 2) / 3
    // = 3 rows, the last with a single card, and no values give no rows.
    return static_cast<unsigned>((values + 2) / 3);
}

// Takes a row the table no longer shows, or makes a new one, and rewrites its three cards, so
// nothing of the earlier row remains visible. If no row can be made the table still gets a blank
// cell and not null.
eng::TableViewCell* Layer1Delegate::tableCellAtIndex(eng::TableView* table, unsigned idx) {
    auto* row = dynamic_cast<CustomTableViewCell*>(table->dequeueCell());
    if (!row) row = CustomTableViewCell::create();
    if (!row) return eng::TableViewCell::create();
    // A cell takes the touches that end inside its own box.
    row->setContentSize(cellSizeForTable(table));
    const std::vector<PayValue>* values = PayConfig::sharedPayConfig()->getPayValues();
    for (int i = 0; i < 3; ++i) {
        CustomCell* card = row->card(i);
        if (!card) continue;
        // Row 2, column 1 is entry 2 * 3 + 1 = 7. With seven values the last entry is 6, so that
        // card is hidden and given no value.
        const std::size_t entry = static_cast<std::size_t>(idx) * 3 + static_cast<std::size_t>(i);
        const bool shown = values && entry < values->size();
        card->setVisible(shown);
        // The configuration's front buffer stays put while the pay centre is open.
        card->setPayValue(shown ? const_cast<PayValue*>(&(*values)[entry]) : nullptr);
    }
    return row;
}

// The table names only the row that was touched. The card is found from the point where the touch
// ended, which MyTableView records, turned into the row's own coordinates.
void Layer1Delegate::tableCellTouched(eng::TableView* table, eng::TableViewCell* cell) {
    auto* row = dynamic_cast<CustomTableViewCell*>(cell);
    auto* view = dynamic_cast<MyTableView*>(table);
    if (!row || !view) return;
    const eng::Point at = row->convertToNodeSpace(view->m_tLastTouchEndPoint);
    for (int i = 0; i < 3; ++i) {
        CustomCell* card = row->card(i);
        // Hidden cards at the end of the last row still have a box, so they are passed over before
        // the hit test.
        if (!card || !card->isVisible() || !card->getPayValue()) continue;
        if (!card->boundingBox().containsPoint(at)) continue;
        PayValue* value = card->getPayValue();
        HallInterface::recordHallEvent(kHallEventPriceCard + value->id);
        press();
        // This takes down the page that holds the table, the row and the card, so none of them may
        // be used afterwards. value stays usable because it points into the configuration's list,
        // and it was read from the card beforehand.
        m_pMain->removeCurLayer();
        m_pMain->createLayer2(value);
        return;
    }
}

// ---- mode list ----

unsigned Layer2Delegate::numberOfCellsInTableView(eng::TableView*) {
    // The rows mirror m_payModes, so loadPayMode has to run before the table is reloaded.
    return static_cast<unsigned>(m_pMain->getPayModes().size());
}

// Gives an existing cell the look of a selected or an unselected row. It compares the row with
// m_nSelected, so the selection must be updated before this is called.
void Layer2Delegate::paint(eng::TableViewCell* cell, int row) {
    const std::vector<PayMain::PayMode>& modes = m_pMain->getPayModes();
    if (row < 0 || static_cast<std::size_t>(row) >= modes.size()) return;
    const bool selected = row == m_nSelected;
    const PayMain::PayMode& mode = modes[static_cast<std::size_t>(row)];
    if (auto* sprite = dynamic_cast<eng::Sprite*>(cell->getChildByTag(kTagFrame)))
        if (eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance()->spriteFrameByName(
                selected ? mode.selectedFrame : mode.normalFrame))
            sprite->setDisplayFrame(frame);
    if (auto* name = dynamic_cast<eng::Label*>(
            cell->getChildByTag(kTagFrame) ? cell->getChildByTag(kTagFrame)->getChildByTag(kTagName) : nullptr))
        name->setColor(selected ? eng::Color3B(255, 190, 120) : eng::Color3B(190, 120, 70));
}

eng::TableViewCell* Layer2Delegate::tableCellAtIndex(eng::TableView* table, unsigned idx) {
    // A row whose cell still exists keeps it; only its frame is updated.
    if (eng::TableViewCell* cell = table->cellAtIndex(idx)) {
        paint(cell, static_cast<int>(idx));
        return cell;
    }
    // A new cell is made here without asking the table for one to reuse, so no frame or name from
    // another mode can be left in it.
    eng::TableViewCell* cell = eng::TableViewCell::create();
    cell->setContentSize(cellSizeForTable(table));
    const std::vector<PayMain::PayMode>& modes = m_pMain->getPayModes();
    if (idx >= modes.size()) return cell;
    const PayMain::PayMode& mode = modes[idx];
    eng::Sprite* sprite = eng::Sprite::createWithSpriteFrameName(mode.normalFrame);
    if (!sprite) sprite = eng::Sprite::create();
    sprite->setAnchorPoint(eng::Point(0, 0));
    cell->addChild(sprite, 0, kTagFrame);
    // The name of type 0 gets a smaller font in a narrower but higher box, 160 by 80, which leaves
    // room for a second line. The other names get one line of 250 by 45.
    const bool alipay = mode.type == 0;
    eng::Label* name =
        eng::Label::create(mode.name, "Arial", alipay ? 28 : 32, alipay ? eng::Size(160, 80) : eng::Size(250, 45),
                           eng::TextHAlignment::Center, eng::TextVAlignment::Center);
    const eng::Size s = sprite->getContentSize();
    name->setPosition(s.width / 2, s.height / 2);
    // The name hangs under the frame sprite and not under the cell, so paint has to look for it by
    // way of the sprite.
    sprite->addChild(name, 1, kTagName);
    paint(cell, static_cast<int>(idx));
    return cell;
}

void Layer2Delegate::tableCellTouched(eng::TableView* table, eng::TableViewCell* cell) {
    press();
    const int row = static_cast<int>(cell->getIdx());
    // A tap on the row already selected leaves the page beside the list alone, so text typed into
    // its boxes is kept.
    if (row == m_nSelected) return;
    const int old = m_nSelected;
    m_nSelected = row;
    // The old row may have scrolled out of the table and have no cell. It then needs no
    // repainting, as tableCellAtIndex paints it unselected when it comes back.
    if (eng::TableViewCell* previous = table->cellAtIndex(static_cast<unsigned>(old))) paint(previous, old);
    paint(cell, row);
    // The page of the old mode goes first, because createLayer3 adds a new one to the same parent
    // without removing any.
    if (eng::Node* page = m_pMain->getModePage()) page->removeFromParentAndCleanup(true);
    m_pMain->createLayer3(row);
}

// ---- listeners ----

LoginAgainPositiveListener* LoginAgainPositiveListener::create() {
    auto* l = new LoginAgainPositiveListener();
    // The caller gets a listener it does not own. It goes with the autorelease pool unless
    // something retains it.
    l->autorelease();
    return l;
}

void LoginAgainPositiveListener::onPositiveClick() { HallInterface::startLoginScene(); }

// ---- PayMain: frame ----

PayMain::PayMain() : m_pLayer1Delegate(new Layer1Delegate(this)), m_pLayer2Delegate(new Layer2Delegate(this)) {
    // The hall's wrapper is taken once, when the layer is made. The code that uses it tests for
    // null, so the pages can still be opened without it.
    setPayWrap(GameData::sharedGameData()->getPayWrap());
}

PayMain::~PayMain() {
    // The delegates are plain heap objects made in the constructor and owned by this layer, so
    // they are deleted by hand.
    delete m_pLayer1Delegate;
    delete m_pLayer2Delegate;
}

PayMain* PayMain::create(int userId, int bouts, const char* clientId, MobilePayListener* listener, int tabs,
                         int wantedTab) {
    return createInited<PayMain>(userId, bouts, clientId, listener, tabs, wantedTab);
}

// Stores which tabs exist as bits and turns the wanted tab's bit into its position among them.
// With tabs 3 and wantedTab 2, bit 0 is present below the wanted bit, so the position is 1. With
// tabs 2 and wantedTab 2 nothing lies below and it is 0. A tab that is not in the mask falls back
// to the first position.
void PayMain::setTabOrder(int tabs, int wantedTab) {
    // -1 stands for both tabs, which are bits 0 and 1.
    if (tabs == -1) tabs = 3;
    m_nTabMask = tabs;
    m_nCurItemIdx = 0;
    if (wantedTab >= 0 && (wantedTab & tabs)) {
        int below = 0;
        for (int bit = 0; bit < 21 && !((1 << bit) & wantedTab); ++bit)
            if (tabs & (1 << bit)) ++below;
        m_nCurItemIdx = below;
    }
}

bool PayMain::init(int userId, int bouts, const char* clientId, MobilePayListener* listener, int tabs, int wantedTab) {
    // The mask and the start position are set before the base class is initialised, so that
    // onAddTabs finds them ready whenever the base calls it.
    setTabOrder(tabs, wantedTab);
    if (!BaseMultiTabLayer::init(0)) return false;
    setTouchEnabled(true);
    setKeypadEnabled(true);
    // This must come before actionCallback, which opens the first page: the pages need
    // m_pPayTrades and the frames of the sheet loaded here.
    InitPayLayer(userId, bouts, clientId, listener);
    actionCallback();
    return true;
}

void PayMain::InitPayLayer(int userId, int bouts, const char* clientId, MobilePayListener* listener) {
    m_nBouts = bouts;
    PayConfig::sharedPayConfig()->setGameData(&m_gameData);
    m_pPayTrades = PayTrades::create();
    m_pPayTrades->setPayMain(this);
    m_pPayTrades->setUserId(userId);
    m_pPayTrades->setClientId(clientId);
    m_pPayTrades->initPayValue();
    // As a child the trade object lives as long as this layer does, and m_pPayTrades is just a
    // plain pointer to it.
    addChild(m_pPayTrades);
    m_pListener = listener;
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kNewPaySheet);
}

void PayMain::onAddTabs() {
    // The index of a title is the bit number of its tab. Tabs are added in rising bit order, and
    // getActionIndex relies on that order. Higher bits in the mask add no tab.
    const char* titles[] = {"HLS_PAY_DEPOSIT_LAYER_TITLE", "HLS_PAY_VIP_LAYER_TITLE"};
    for (int bit = 0; bit < 2; ++bit) {
        if (!(m_nTabMask & (1 << bit))) continue;
        BaseTab* tab = BaseTab::create();
        if (!tab) continue;
        tab->setTabLabel(text(titles[bit]));
        addTab(tab);
    }
}

// The reverse of setTabOrder's counting: turns a position on the tab bar into the bit of its
// action. With mask 2, position 0 skips the empty bit 0 and returns 1. A negative position, or one
// past the last set bit, returns -1 and opens no page.
int PayMain::getActionIndex(int position) const {
    if (position < 0) return -1;
    int seen = -1;
    for (int bit = 0; bit <= 20; ++bit) {
        if (!(m_nTabMask & (1 << bit))) continue;
        if (++seen == position) return bit;
    }
    return -1;
}

void PayMain::actionCallback() {
    // The old page goes before the new one is added, and the back key returns to this layer in
    // case the VIP page had taken it.
    removeCurLayer();
    press();
    switch (getActionIndex(getCurTabIndex())) {
    case 0: createPayDepositLayer(); break;
    case 1: createPayVipLayer(); break;
    default: break;
    }
}

void PayMain::tableCellTouched(eng::TableView* table, eng::TableViewCell* cell) {
    BaseMultiTabLayer::tableCellTouched(table, cell);
}

void PayMain::createPayDepositLayer() {
    HallInterface::recordHallEvent(kHallEventPayDepositTab);
    // m_nExchange says what the payment is for: 1 is a deposit with the exchange box ticked, 0 the
    // same with the box unticked, and 2 is the VIP page. onSubmitClicked passes it on as
    // exchangeId, and onPayResultNotification reads it to choose whom to tell.
    m_nExchange = 1;
    createLayer1();
}

void PayMain::createPayVipLayer() {
    HallInterface::recordHallEvent(kHallEventPayVipTab);
    m_nExchange = 2;
    m_pPayTrades->initPayValue();
    PayVipLayer* vip = PayVipLayer::create(kTouchPriority);
    // Returning here leaves the back key with this layer, so the player can still get out when the
    // shop cannot be made.
    if (!vip) return;
    vip->setPosition(0, 0);
    addChild(vip, 10, kTagVipPage);
    // The VIP shop takes the back key.
    setKeypadEnabled(false);
    vip->setDelegate(this);
    m_pVipLayer = vip;
}

void PayMain::removeCurLayer() {
    // The loop runs over the addresses of the pointers, so it can clear the members themselves
    // after removing the pages.
    for (eng::Node** page : {&m_pLayer1, &m_pLayer2, &m_pVipLayer}) {
        if (*page) (*page)->removeFromParentAndCleanup(true);
        *page = nullptr;
    }
    // These point to children of the pages just removed, so they would dangle if they kept their
    // values. Later code takes null to mean that the page is not showing.
    m_pLayer3 = nullptr;
    m_pPriceTable = nullptr;
    m_pModeList = nullptr;
    m_pCardNumber = m_pCardPassword = m_pVerifyCode = nullptr;
    // Undoes what createPayVipLayer did to the back key. For the other pages it changes nothing.
    setKeypadEnabled(true);
}

void PayMain::onBackClicked(eng::Ref* sender) {
    press();
    goBack(sender);
}

void PayMain::goBack(eng::Ref*) {
    // While a trade is running the back action does nothing. onCreateSDKPayTradeCompleted or a
    // plug-in result clears the flag.
    if (m_bTrading) return;
    // From the mode page, back means the price list. That page was removed when the card was
    // chosen, so it is built anew, and the pointers into the mode page are cleared first.
    if (m_pLayer2) {
        m_pLayer2->removeFromParentAndCleanup(true);
        m_pLayer2 = nullptr;
        m_pLayer3 = nullptr;
        m_pModeList = nullptr;
        m_pCardNumber = m_pCardPassword = m_pVerifyCode = nullptr;
        createLayer1();
        return;
    }
    // A member refresh started after a VIP payment may still be open. The listener is told it has
    // finished now, since it would otherwise be left waiting once the layer goes.
    if (m_bVipRefresh) {
        requestFinish(kReqVipRefresh);
        m_bVipRefresh = false;
    }
    if (m_pListener) m_pListener->onLayerRemoved();
    // The layer does not remove itself. The parent gets the step as a back key press and decides
    // what to do.
    if (auto* parent = dynamic_cast<eng::KeypadDelegate*>(getParent())) parent->keyBackClicked();
}

void PayMain::showDialog(const char* message, OnPositiveClickListener* positive, OnNegativeClickListener* negative) {
    // One dialog at a time: the old one goes first, so the tag names a single child and hideDialog
    // finds the right one. Callers use this to replace a message by simply showing the next.
    hideDialog();
    InfoDialog* dialog = InfoDialog::create(message ? message : "", positive, negative);
    if (!dialog) return;
    dialog->setPosition(0, 0);
    addChild(dialog, 1000, kTagDialog);
}

void PayMain::hideDialog() { dismissDialog(); }

// Tells the caller whether there was a dialog to close, so one back press can be spent on the
// dialog alone.
bool PayMain::dismissDialog() {
    eng::Node* dialog = getChildByTag(kTagDialog);
    if (!dialog) return false;
    dialog->removeFromParentAndCleanup(true);
    return true;
}

void PayMain::onEnter() {
    BaseMultiTabLayer::onEnter();
    // Results are accepted just between onEnter and onExit, both from the wrapper and from the
    // notification centre.
    if (m_pPayWrap) m_pPayWrap->setResultListener(this);
    eng::NotificationCenter::getInstance()->addObserver(this, notification_selector(PayMain::onPayResultNotification),
                                                        kPayResultNotification);
}

void PayMain::onExit() {
    if (auto* parent = dynamic_cast<eng::Layer*>(getParent())) parent->setKeypadEnabled(true);
    BaseMultiTabLayer::onExit();
    // Another layer may have registered itself in the meantime, so the listener is cleared just
    // when it is still this one.
    if (m_pPayWrap && m_pPayWrap->getResultListener() == this) m_pPayWrap->setResultListener(nullptr);
    // A trade hold can keep this object alive after it has left the screen. With the pointer
    // cleared, requestStart and requestFinish called by late replies do nothing.
    m_pListener = nullptr;
    eng::NotificationCenter::getInstance()->postNotification(kPaySceneGoBack);
    eng::NotificationCenter::getInstance()->removeAllObservers(this);
    // The frames go before the texture they are cut from, so that they do not keep it in memory.
    eng::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kNewPaySheet);
    eng::TextureCache::getInstance()->removeTextureForKey(kNewPayTexture);
}

// ---- pages ----

void PayMain::createLayer1() {
    eng::Layer* page = eng::Layer::create();
    page->setPosition(0, 0);
    addChild(page, 0, kTagPage1);
    m_pLayer1 = page;
    const float f = visibleShareY();
    eng::Label* tip = eng::Label::create(text("HLS_PAY_TIP"), "Arial", 24, eng::Size(1024, 75),
                                         eng::TextHAlignment::Left, eng::TextVAlignment::Center);
    tip->setColor(eng::Color3B(200, 195, 75));
    tip->setAnchorPoint(eng::Point(0.5f, 0));
    tip->setPosition(visible_area::center().x, visibleBottom());
    page->addChild(tip);
    const float designHeight = eng::GLView::getInstance()->getDesignResolutionSize().height;
    // The table gives up 180 design units to what lies above and below it. For a design height of
    // 720 and a visible share of 1 it is 540 high, and at a share of 0.8 it is 432.
    m_pPriceTable = MyTableView::create(m_pLayer1Delegate, eng::Size(1026, (designHeight - 180) * f));
    if (!m_pPriceTable) return;
    m_pPriceTable->setDelegate(m_pLayer1Delegate);
    m_pPriceTable->setDirection(eng::ScrollViewDirection::Vertical);
    m_pPriceTable->setVerticalFillOrder(eng::TableViewVerticalFillOrder::TopDown);
    m_pPriceTable->setTouchPriority(kTouchPriority);
    m_pPriceTable->setAnchorPoint(eng::Point(0, 0));
    // The table stands on top of the tip, which is why the tip is made first. The tip is 75 high,
    // so at a visible share of 0.8 the table starts 60 above the visible bottom.
    m_pPriceTable->setPosition(85, visibleBottom() + f * tip->getContentSize().height);
    page->addChild(m_pPriceTable);
    // Loading comes last, when delegate, direction and fill order are set, since the rows are
    // asked for and laid out by them.
    m_pPriceTable->reloadData();
}

// Goes straight to the mode page for a price, as a tap on its card would. It acts just while the
// price page is showing. The first value with that price wins, and an unknown price changes
// nothing.
void PayMain::openPriceCard(int price) {
    const std::vector<PayValue>* values = PayConfig::sharedPayConfig()->getPayValues();
    if (!m_pLayer1 || !values) return;
    for (const PayValue& v : *values) {
        if (v.price != price) continue;
        // v belongs to the configuration's list and not to the page, so it is still good for
        // createLayer2 after the page has gone.
        removeCurLayer();
        createLayer2(const_cast<PayValue*>(&v));
        return;
    }
}

void PayMain::loadPayMode(PayValue* value) {
    // The list is rebuilt for each value, because the limit on one of the modes depends on the
    // price. Without configured items it stays empty, and createLayer3 then builds no page.
    m_payModes.clear();
    const std::vector<PayItem>* items = PayConfig::sharedPayConfig()->getPayItems();
    if (!items) return;
    GameConfig* cfg = config();
    auto add = [this](int type, const char* nameId) {
        PayMode mode;
        mode.type = type;
        mode.selectedFrame = "pay_layer2_press.png";
        mode.normalFrame = "pay_layer2_normal.png";
        mode.name = text(nameId);
        m_payModes.push_back(mode);
    };
    for (const PayItem& item : *items) {
        if (item.support != 1) continue;
        // The configuration's ids differ from the mode types used in the rest of this code: id 4
        // becomes type 3, for example, and id 8 becomes type 5. createLayer3 and onSubmitClicked
        // go by the type.
        switch (item.id) {
        case 1: add(0, "HLS_PAY_Mode_AliPay_Name"); break;
        case 2: add(1, "HLS_PAY_Mode_UnionPay_Name"); break;
        case 4: add(3, "HLS_PAY_Mode_Vandel_Name"); break;
        case 5: add(4, "HLS_PAY_Mode_Card_Name"); break;
        case 8:
            if (JniUtils_supportWeChat()) add(5, "HLS_PAY_Mode_WeChat_Name");
            break;
        case 3: {
            // One entry in the list stands for three ways of paying. It needs at least one of them
            // switched on and a SIM card the device can use.
            const bool sms = cfg->isSkyPaySupport() || cfg->isSshellPaySupport() || cfg->isMobileCarriersPaySupport();
            if (!sms || !JniUtils_isSimCardSupported()) break;
            // Paying through the carrier needs to know which carrier it is, so an id of zero or
            // less drops the entry.
            if (cfg->isMobileCarriersPaySupport() && JniUtils_getMobileCarriersID() <= 0) break;
            // With SkyPay the price must also fit the user's limit. onPayResultNotification
            // records each successful SkyPay payment with saveUserPay, and this is the check on
            // the other side.
            if (cfg->isSkyPaySupport() &&
                !SkyLimit::sharedSkyLimit()->isInLimit(m_pPayTrades->getUserId(), value ? value->price : 0))
                break;
            add(2, "HLS_PAY_Mode_SkyPay_Name");
            break;
        }
        default: break;
        }
    }
}

void PayMain::createLayer2(PayValue* value) {
    // The value is stored first, because the confirmation page, the limit record and the success
    // report read it back from m_pPayTrades.
    m_pPayTrades->setPayValue(value);
    eng::Layer* page = eng::Layer::create();
    page->setPosition(0, 0);
    addChild(page, 0, kTagPage2);
    m_pLayer2 = page;
    // Modes and selection must be ready before the table is loaded, since the delegate reads both
    // while it makes the rows. Row 0 matches the page opened at the end of this method.
    loadPayMode(value);
    m_pLayer2Delegate->setSelected(0);
    const float f = visibleShareY();
    const float designHeight = eng::GLView::getInstance()->getDesignResolutionSize().height;
    m_pModeList = MyTableView::create(m_pLayer2Delegate, eng::Size(235, (designHeight - 100) * f));
    if (m_pModeList) {
        m_pModeList->setDelegate(m_pLayer2Delegate);
        m_pModeList->setDirection(eng::ScrollViewDirection::Vertical);
        m_pModeList->setVerticalFillOrder(eng::TableViewVerticalFillOrder::TopDown);
        m_pModeList->setTouchPriority(kTouchPriority);
        m_pModeList->setAnchorPoint(eng::Point(0, 0));
        m_pModeList->setPosition(visible_area::origin());
        page->addChild(m_pModeList);
        m_pModeList->reloadData();
    }
    if (eng::Sprite* fence = eng::Sprite::createWithSpriteFrameName("pay_fence.png")) {
        fence->setAnchorPoint(eng::Point(0, 1));
        const eng::Point top = visible_area::topLeft();
        fence->setPosition(top.x + 232, top.y - 100);
        const float h = fence->getContentSize().height;
        // The fence hangs from its top edge, 100 below the visible top, and is stretched down to y
        // = 0. With the top at 720 and a picture 62 high the scale is 620 / 62 = 10. A picture
        // without height is left unscaled to avoid dividing by zero.
        if (h > 0) fence->setScaleY((top.y - 100) / h);
        page->addChild(fence);
    }
    createLayer3(0);
}

eng::MenuItem* PayMain::submitButton(const char* titleId, eng::SEL_MenuHandler action) {
    eng::MenuItemSprite* item = paywidgets::captioned("button_submit_up.png", "button_submit_sel.png", text(titleId),
                                                      32, eng::Color3B(255, 255, 255), this, action);
    // Callers must expect null and then leave the button out of their menu.
    if (!item) return nullptr;
    item->setPosition(404, visibleBottom() + 150);
    return item;
}

void PayMain::createLayer3(int row) {
    // An empty mode list ends here too, since row 0 is then already out of range, and the area
    // beside the list stays blank.
    if (!m_pLayer2 || row < 0 || static_cast<std::size_t>(row) >= m_payModes.size()) return;
    const int type = m_payModes[static_cast<std::size_t>(row)].type;
    eng::Layer* page = eng::Layer::create();
    // The page starts 250 from the visible left edge, which clears the list of width 235.
    // Positions inside the page count from this point.
    page->setPosition(visible_area::origin().x + 250, visibleBottom());
    m_pLayer2->addChild(page, 0, kTagModePage);
    m_pLayer3 = page;
    // Back to 1 for each new page, to agree with the tick box that starts ticked. Otherwise a box
    // unticked under one mode would still count under the next.
    m_nExchange = 1;
    // The former boxes went with their page. buildCardPage is the one builder that sets these
    // again, so on other pages they stay null.
    m_pCardNumber = m_pCardPassword = m_pVerifyCode = nullptr;
    if (type == 3) buildExchangePage(page);
    else if (type == 4) buildCardPage(page);
    else buildConfirmationPage(page, m_pPayTrades->getPayValue());
}

namespace {

// The panel shows at its full height, centred on (458, y); only the layer
// around it takes the smaller size.
CDialogBG* panel(eng::Node* page, float tall, float y) {
    CDialogBG* bg = CDialogBG::Create(eng::Size(862, tall));
    if (!bg) return nullptr;
    bg->setContentSize(eng::Size(862, 161));
    bg->setPosition(458, y);
    page->addChild(bg);
    return bg;
}

void rules(eng::Node* page, float x, float y) {
    const eng::Size size(862 - 70, 2);
    LineSprite* dark = LineSprite::create(size);
    dark->setLineColor(50, 34, 16);
    dark->setPosition(x, y);
    page->addChild(dark);
    LineSprite* light = LineSprite::create(size);
    light->setLineColor(88, 62, 35);
    // The light line lies 2 lower, which is the height of a line, so the two touch and read as one
    // engraved groove.
    light->setPosition(x, y - 2);
    page->addChild(light);
}

// A red "*" and a note after it.
void note(eng::Node* page, const char* id, float x, float y) {
    eng::Label* star = label("*", 24, eng::Color3B(255, 0, 0));
    star->setAnchorPoint(eng::Point(0, 0.5f));
    star->setPosition(x, y);
    page->addChild(star);
    eng::Label* tip = label(text(id), 24, eng::Color3B(220, 165, 110));
    tip->setAnchorPoint(eng::Point(0, 0.5f));
    tip->setPosition(x + star->getContentSize().width, y);
    page->addChild(tip);
}

eng::EditBox* editBox(const eng::Size& size, eng::EditBoxDelegate* delegate) {
    eng::Scale9Sprite* bg = eng::Scale9Sprite::createWithSpriteFrameName("all_editbox.png");
    // An empty background keeps the box usable when its picture is missing.
    if (!bg) bg = eng::Scale9Sprite::create();
    eng::EditBox* box = eng::EditBox::create(size, bg);
    if (!box) return nullptr;
    box->setFont("Arial", 28);
    box->setFontColor(eng::Color3B(0, 0, 0));
    box->setTouchPriority(PayMain::kTouchPriority);
    box->setDelegate(delegate);
    return box;
}

}  // namespace

void PayMain::buildConfirmationPage(eng::Node* page, PayValue* value) {
    const eng::Point c = visible_area::center();
    // The visible centre's x as it stands, not taken into the page: a rule
    // ends at its position, so the rules then run inside the panel.
    const float cx = c.x;
    // The centre's y is turned into the page's coordinates, as the page sits at the visible
    // bottom. With a bottom of 40 and a visible height of 640 the centre is at 360, and cy is 320.
    const float cy = c.y - page->getPositionY();
    panel(page, 300, cy + 65);
    const int price = value ? value->price : 0;
    // The player receives the product and the reward together. A missing value shows zeros and
    // does not stop the page.
    const int bought = value ? value->product + value->reward : 0;
    eng::Label* amount = label(formatTextId("HLS_PAY_JINGE", {price}), 32, eng::Color3B(250, 130, 20));
    amount->setPosition(458, cy + 160);
    page->addChild(amount);
    rules(page, cx + 215, amount->getPositionY() - amount->getContentSize().height + 5);
    auto pair = [&](const char* titleId, const std::string& valueText, float titleX, float valueX) {
        eng::Label* t = label(text(titleId), 32, eng::Color3B(250, 220, 190));
        t->setAnchorPoint(eng::Point(0, 0.5f));
        t->setPosition(titleX, cy + 70);
        page->addChild(t);
        eng::Label* v = label(valueText, 32, eng::Color3B(255, 187, 0));
        v->setAnchorPoint(eng::Point(0, 0.5f));
        v->setPosition(valueX, cy + 70);
        page->addChild(v);
    };
    pair("HLS_PAY_PRODUCT", formatTextId("HLS_PAY_PRODUCT_VANDEL", {bought}), 61, 155);
    // One unit bought is worth 100 in deposit: a product of 10 with a reward of 2 shows 12 and
    // 1200.
    pair("HLS_PAY_DEPOSIT", formatTextId("HLS_PAY_DEPOSITNUM", {bought * 100}), 433, 523);
    note(page, "HLS_PAY_VANDEL_TIP", 120, cy - 110);

    eng::MenuItemImage* off =
        eng::MenuItemImage::createWithFrames("all_check_unselect.png", "all_check_unselect.png", "");
    eng::MenuItemImage* on = eng::MenuItemImage::createWithFrames("all_check_select.png", "all_check_select.png", "");
    std::vector<eng::MenuItem*> items;
    if (eng::MenuItem* submit = submitButton("HLS_PAY_NOW", menu_selector(PayMain::onSubmitClicked)))
        items.push_back(submit);
    if (off && on) {
        // The picture and m_nExchange record the same choice separately. Index 0 is the ticked
        // image and createLayer3 has just set m_nExchange to 1. Each click flips both, so they
        // have to start in agreement.
        eng::MenuItemToggle* check =
            eng::MenuItemToggle::create(this, menu_selector(PayMain::onExchangeCheckClicked), {on, off});
        check->setSelectedIndex(0);  // ticked: exchange at once
        check->setAnchorPoint(eng::Point(0, 0.5f));
        check->setPosition(380, cy + 70);
        items.push_back(check);
    }
    eng::Menu* menu = eng::Menu::createWithItems(items);
    menu->setPosition(0, 0);
    menu->setTouchPriority(kTouchPriority);
    page->addChild(menu, 1);
}

void PayMain::buildExchangePage(eng::Node* page) {
    const eng::Point c = visible_area::center();
    const float cx = c.x;
    const float cy = c.y - page->getPositionY();
    panel(page, 330, cy + 50);
    // Shows 0 until the balance arrives. The tag lets onQueryWealthResultSucceed find this label
    // and put in the real number.
    eng::Label* balance = label(formatTextId("HLS_PAY_VANDEL_REMAIN", {0}), 40, eng::Color3B(255, 117, 0));
    balance->setAnchorPoint(eng::Point(0, 0));
    balance->setPosition(80, cy + 150);
    page->addChild(balance, 0, kTagBalance);
    rules(page, cx + 210, balance->getPositionY() - balance->getContentSize().height + 40);
    eng::Label* caption = label(text("HLS_PAY_EXCHANGE_VANDEL"), 32, eng::Color3B(250, 223, 196));
    caption->setAnchorPoint(eng::Point(0, 0.5f));
    caption->setPosition(83, cy + 94);
    page->addChild(caption);
    // x moves along the row as parts are added. If the edit box cannot be made, the texts after it
    // close up and leave no gap.
    float x = caption->getPositionX() + caption->getContentSize().width;
    if (eng::EditBox* box = editBox(eng::Size(230, 52), this)) {
        box->setInputMode(eng::EditBoxInputMode::Numeric);
        // Seven digits allow at most 9999999. A hundred times that is 999999900, which still fits
        // an int, and editBoxReturn relies on this when it shows the deposit.
        box->setMaxLength(7);
        box->setAnchorPoint(eng::Point(0, 0.5f));
        box->setPosition(x, cy + 94);
        page->addChild(box, 0, kTagAmountBox);
        x += 230;
    }
    eng::Label* tip2 = label(text("HLS_PAY_EXCHANGE_TIP2"), 26.99f, eng::Color3B(250, 223, 196));
    tip2->setAnchorPoint(eng::Point(0, 0.5f));
    tip2->setPosition(x + 2, cy + 94);
    page->addChild(tip2);
    eng::Label* tip3 = label(text("HLS_PAY_EXCHANGE_TIP3"), 26.99f, eng::Color3B(220, 165, 110));
    tip3->setAnchorPoint(eng::Point(0, 0.5f));
    tip3->setPosition(tip2->getPositionX() + tip2->getContentSize().width, cy + 94);
    page->addChild(tip3);
    eng::Label* result = label(formatTextId("HLS_PAY_EXCHANGE_DEPOSIT", {0}), 32, eng::Color3B(255, 187, 0));
    result->setAnchorPoint(eng::Point(0, 0));
    result->setPosition(83, cy + 7);
    page->addChild(result, 0, kTagExchangeResult);
    note(page, "HLS_PAY_EXCHANGE_TIP", 110, cy - 140);
    if (eng::MenuItem* submit = submitButton("HLS_PAY_EXCHANGE", menu_selector(PayMain::onExchageClicked))) {
        eng::Menu* menu = eng::Menu::create(submit, nullptr);
        menu->setPosition(0, 0);
        menu->setTouchPriority(kTouchPriority);
        page->addChild(menu, 1);
    }
    // The balance is asked for once the page stands. Both answers, good or bad, close the request
    // with requestFinish.
    if (m_pPayWrap) {
        m_pPayWrap->queryWealth();
        requestStart(kReqQueryWealth);
    }
}

void PayMain::buildCardPage(eng::Node* page) {
    const eng::Point c = visible_area::center();
    const float cy = c.y - page->getPositionY();
    panel(page, 330, cy + 50);
    struct Row {
        const char* id;
        float y;
        float width;
        eng::EditBox** box;
    };
    // Each row names the member that is to hold its box, so the loop below can fill the three
    // pointers through their addresses.
    const Row rows[] = {{"HLS_PAY_CARD_NUMBERLAB", cy + 135, 366, &m_pCardNumber},
                        {"HLS_PAY_CARD_PWD", cy + 45, 366, &m_pCardPassword},
                        {"HLS_PAY_CARD_VERIFYCODE", cy - 47, 187, &m_pVerifyCode}};
    for (const Row& r : rows) {
        eng::Label* caption = label(text(r.id), 32, eng::Color3B(255, 255, 255));
        caption->setAnchorPoint(eng::Point(0, 0));
        caption->setPosition(83, r.y);
        page->addChild(caption);
        eng::EditBox* box = editBox(eng::Size(r.width, 52), this);
        // The member then stays null, which payCard treats as an empty field and reports to the
        // player.
        if (!box) continue;
        box->setAnchorPoint(eng::Point(0, 0));
        box->setPosition(83 + caption->getContentSize().width + 5, r.y);
        if (r.box == &m_pVerifyCode) box->setInputMode(eng::EditBoxInputMode::Numeric);
        else box->setInputMode(eng::EditBoxInputMode::SingleLine);
        // The card's password is a secret: the box shows stars.
        if (r.box == &m_pCardPassword) box->setInputFlag(eng::EditBoxInputFlag::Password);
        page->addChild(box, 0, r.box == &m_pCardNumber ? kTagCardNumberBox : 0);
        *r.box = box;
    }
    // The default picture holds the place until the code arrives. onGetVerifyCodeCompleted finds
    // it by its tag and replaces it at the same position.
    if (eng::Sprite* code = eng::Sprite::createWithSpriteFrameName("pay_card_code_default.png")) {
        code->setAnchorPoint(eng::Point(0, 0));
        code->setPosition(464, cy - 61);
        page->addChild(code, 0, kTagVerifyPicture);
    }
    std::vector<eng::MenuItem*> items;
    if (eng::MenuItem* submit = submitButton("HLS_PAY_NOW", menu_selector(PayMain::onSubmitClicked)))
        items.push_back(submit);
    eng::Scale9Sprite* normal = eng::Scale9Sprite::createWithSpriteFrameName(
        "all_button_normal.png", eng::Rect(29.985f, 29.985f, 190.405f, 10.495f));
    eng::Scale9Sprite* pressed = eng::Scale9Sprite::createWithSpriteFrameName(
        "all_button_press.png", eng::Rect(29.985f, 29.985f, 190.405f, 10.495f));
    if (normal && pressed) {
        // The button is built large and then scaled by 0.47 together with its title: about 190 by
        // 70 becomes about 89 by 33 on the page.
        const eng::Size size(127 / 0.667f, 47 / 0.667f);
        normal->setPreferredSize(size);
        pressed->setPreferredSize(size);
        eng::MenuItemSprite* fresh =
            eng::MenuItemSprite::create(normal, pressed, this, menu_selector(PayMain::onNewVerifyCodeClicked));
        eng::Label* title = label(text("HLS_SAFEBOX_CHANGE_VERIFY_CODE"), 36, eng::Color3B(235, 210, 135));
        title->setPosition(size.width / 2, size.height / 2);
        fresh->addChild(title, 1);
        fresh->setScale(0.47f);
        fresh->setAnchorPoint(eng::Point(0, 0));
        fresh->setPosition(700, cy - 45);
        items.push_back(fresh);
    }
    eng::Menu* menu = eng::Menu::createWithItems(items);
    menu->setPosition(0, 0);
    menu->setTouchPriority(kTouchPriority);
    page->addChild(menu, 1, kTagCardMenu);
    // The first code is fetched as soon as the page is complete. Later ones come from the button
    // or after an accepted card.
    getVerifyCode();
}

void PayMain::onExchangeCheckClicked(eng::Ref*) {
    press();
    m_nExchange = m_nExchange == 1 ? 0 : 1;
}

void PayMain::onNewVerifyCodeClicked(eng::Ref*) {
    press();
    getVerifyCode();
}

void PayMain::editBoxReturn(eng::EditBox* box) {
    if (!box || !m_pLayer3) return;
    // The boxes of the card page have the same delegate, but their text is left as typed. Just the
    // amount to exchange is corrected here.
    if (box->getTag() == kTagAmountBox) {
        // Text that does not start with a number reads as 0 and so ends up as "0" in the box.
        long long amount = std::atoll(box->getText());
        const int balance = m_pPayTrades->getWealth();
        // The balance is the one stored by the last query. With a balance of 500, an entry of 800
        // is cut to 500 and the result line shows 50000. Before the first answer has come the
        // limit is whatever m_pPayTrades holds.
        if (amount > balance) {
            amount = balance;
            box->setText(decimal(amount).c_str());
        } else if (amount < 1) {
            amount = 0;
            box->setText("0");
        }
        if (auto* result = dynamic_cast<eng::Label*>(m_pLayer3->getChildByTag(kTagExchangeResult)))
            result->setString(formatTextId("HLS_PAY_EXCHANGE_DEPOSIT", {static_cast<int>(amount * 100)}));
    }
}

// The type of the selected mode, or -1 when the mode page is not showing. onGetVerifyCodeCompleted
// also uses it to see whether its page is still there.
int PayMain::getPayModeCard() const {
    const int row = m_pLayer2Delegate->getSelected();
    if (!m_pLayer2 || row < 0 || static_cast<std::size_t>(row) >= m_payModes.size()) return -1;
    return m_payModes[static_cast<std::size_t>(row)].type;
}

void PayMain::onSubmitClicked(eng::Ref*) {
    HallInterface::recordHallEvent(kHallEventPaySubmit);
    press();
    GameConfig* cfg = config();
    // Type 3 has no case because its page has its own button, which calls onExchageClicked. It
    // would land in the default with -1 and do nothing.
    switch (getPayModeCard()) {
    case 0: createAliPayTrade(m_nExchange); break;
    case 1: createUnionPayTrade(m_nExchange); break;
    case 2:
        // Several of these ways may be switched on at once. The first in this order is taken, so
        // the order is a ranking.
        if (cfg->isSkyPaySupport()) createSkyPayTrade(m_nExchange);
        else if (cfg->isSshellPaySupport()) createSilvershellPayTrade(m_nExchange);
        else if (cfg->isMobileCarriersPaySupport()) createMobileCarriersPayTrade(m_nExchange);
        break;
    case 4: payCard(m_nExchange); break;
    case 5: createWeChatPayTrade(m_nExchange); break;
    default: break;
    }
}

void PayMain::onExchageClicked(eng::Ref*) {
    press();
    eng::EditBox* box = m_pLayer3 ? dynamic_cast<eng::EditBox*>(m_pLayer3->getChildByTag(kTagAmountBox)) : nullptr;
    const long long amount = box ? std::atoll(box->getText()) : 0;
    // The upper bound is the largest int, so the cast below cannot overflow. A missing box counts
    // as 0 and gets the same message as an empty one.
    if (amount <= 0 || amount > 0x7fffffff) {
        showDialog(text("HLS_PAY_VANDEL_NUMBER_ERROR"));
        return;
    }
    // The success answer carries no amount, so it is kept here for onExchangeWealthResultSucceed.
    m_nPendingExchange = static_cast<int>(amount);
    if (m_pPayWrap) m_pPayWrap->exchangeWealth(static_cast<double>(amount));
    requestStart(kReqExchange);
}

// ---- trades ----

void PayMain::holdForTrade() {
    // The reply must find this object alive even if the player leaves the pay centre first. The
    // count allows several requests at once, such as a verify code and a card payment.
    retain();
    ++m_nTradeHolds;
}

void PayMain::releaseTradeHold() {
    // An answer with no hold behind it is ignored here, so a surplus reply cannot take away a
    // reference that belongs to someone else.
    if (m_nTradeHolds <= 0) return;
    --m_nTradeHolds;
    // autorelease and not release: the callers go on using members after this call, and an
    // immediate release of the last reference would destroy the object under them.
    autorelease();
}

void PayMain::createAliPayTrade(int exchangeId) {
    HallInterface::recordHallEvent(kHallEventAlipayTrade);
    // The hold is taken before the request, so that even an answer given within the call finds it
    // counted. The other trade methods keep the same order.
    holdForTrade();
    m_pPayTrades->createAliPayTrade(exchangeId);
}

void PayMain::createUnionPayTrade(int exchangeId) {
    HallInterface::recordHallEvent(kHallEventUnionPayTrade);
    holdForTrade();
    m_pPayTrades->createUnionPayTrade(exchangeId);
}

void PayMain::createSkyPayTrade(int exchangeId) {
    holdForTrade();
    m_pPayTrades->createSkyPayTrade(exchangeId);
}

void PayMain::createSilvershellPayTrade(int exchangeId) {
    holdForTrade();
    m_pPayTrades->createSilvershellPayTrade(exchangeId);
}

void PayMain::createWeChatPayTrade(int exchangeId) {
    holdForTrade();
    m_pPayTrades->createWeChatPayTrade(exchangeId);
}

void PayMain::createMobileCarriersPayTrade(int exchangeId) {
    holdForTrade();
    m_pPayTrades->createMobileCarriersPayTrade(exchangeId);
}

// This trade and the next three get their value from the caller and not from the one stored by
// createLayer2.
void PayMain::create360PayTrade(PayValue* value) {
    holdForTrade();
    m_pPayTrades->create360PayTrade(value);
}

void PayMain::createBaiduPayTrade(PayValue* value) {
    holdForTrade();
    m_pPayTrades->createBaiduPayTrade(value);
}

void PayMain::createNd91PayTrade(PayValue* value) {
    holdForTrade();
    m_pPayTrades->createNd91PayTrade(value);
}

void PayMain::createSDKPayTrade(PayValue* value) {
    // Blocks goBack while the order is being made. The completion clears it whether the trade was
    // created or not.
    m_bTrading = true;
    holdForTrade();
    m_pPayTrades->createSDKPayTrade(value);
}

void PayMain::getVerifyCode() {
    holdForTrade();
    m_pPayTrades->getVerifyCode();
}

void PayMain::payCard(int exchangeId) {
    const char* number = m_pCardNumber ? m_pCardNumber->getText() : "";
    const char* password = m_pCardPassword ? m_pCardPassword->getText() : "";
    const char* code = m_pVerifyCode ? m_pVerifyCode->getText() : "";
    // The fields are checked from top to bottom and the first empty one is reported. No hold has
    // been taken yet, so these early returns have nothing to release.
    if (!*number) return showDialog(text("HLS_PAY_CARD_NUMBER_ERROR"));
    if (!*password) return showDialog(text("HLS_PAY_CARD_PWD_ERROR"));
    if (!*code) return showDialog(text("HLS_PAY_CARD_VERIFY_CODE_ERROR"));
    holdForTrade();
    m_pPayTrades->payCard(exchangeId, number, password, code);
}

void PayMain::InitHardInfo() {
    char buffer[32] = {};
    m_gameData.getHardId(buffer);
    // strnlen stops at the end of the buffer, so an id that fills all 32 bytes without a
    // terminator is still read within bounds. A buffer left untouched gives an empty string. The
    // next two ids are handled alike.
    m_pPayTrades->addExtTradeQuestPara("device_no1", std::string(buffer, strnlen(buffer, sizeof buffer)));
    char imei[32] = {};
    m_gameData.getImei(imei);
    m_pPayTrades->addExtTradeQuestPara("device_no2", std::string(imei, strnlen(imei, sizeof imei)));
    char system[32] = {};
    m_gameData.getSystemId(system);
    m_pPayTrades->addExtTradeQuestPara("device_no3", std::string(system, strnlen(system, sizeof system)));
}

// The common shape of the trade answers: the failure box first, then removed
// on success or replaced by the server's text.
void PayMain::tradeAnswer(bool ok, int code, const char* msg, bool firstBox) {
    // Without an answer from the server this box is what the player sees. Code 1 means that the
    // trade was made.
    if (firstBox) showDialog(text("HLS_PAY_ZFB_CREATE_TRADE_FAILED"));
    if (!ok) return;
    if (code == 1) hideDialog();
    else showDialog(msg ? msg : "");
}

void PayMain::onCreateAliPayTradeCompleted(bool ok, int code, const char* msg) {
    releaseTradeHold();
    // An answer that arrived but carries another code than 1 counts as a failed trade as well.
    HallInterface::recordHallEvent(ok && code == 1 ? kHallEventAlipayTradeMade : kHallEventAlipayTradeFailed);
    tradeAnswer(ok, code, msg, true);
}

void PayMain::onCreateUnionPayTradeCompleted(bool ok, int code, const char* msg) {
    releaseTradeHold();
    HallInterface::recordHallEvent(ok && code == 1 ? kHallEventUnionPayTradeMade : kHallEventUnionPayTradeFailed);
    // Success leaves an open dialog alone here, whereas tradeAnswer closes it.
    if (!ok) showDialog(text("HLS_PAY_ZFB_CREATE_TRADE_FAILED"));
    else if (code != 1) showDialog(msg ? msg : "");
}

void PayMain::onCreateSkyPayTradeCompleted(bool ok, int code, const char* msg) {
    releaseTradeHold();
    tradeAnswer(ok, code, msg, true);
}

void PayMain::onCreateSilverShellPayTradeCompleted(bool ok, int code, const char* msg) {
    releaseTradeHold();
    tradeAnswer(ok, code, msg, true);
}

void PayMain::onCreateWeChatPayTradeCompleted(bool ok, int code, const char* msg) {
    releaseTradeHold();
    tradeAnswer(ok, code, msg, true);
}

void PayMain::onCreateMobileCarriersPayTradeCompleted(bool ok, int code, const char* msg) {
    releaseTradeHold();
    tradeAnswer(ok, code, msg, true);
}

// The 360, Baidu, 91 and channel-SDK trades start no plug-in of this
// program, so no plug-in result would ever clear the trading flag: a created
// trade leaves the back action free.
void PayMain::onCreate360PayTradeCompleted(bool ok, int code, const char* msg) {
    releaseTradeHold();
    showDialog(text("HLS_PAY_ZFB_CREATE_TRADE_FAILED"));
    if (!ok) return;
    // An expired token gets its own text, and confirming it leads to the login scene. Any other
    // code shows the server's message in place of the failure box.
    if (code == 1) hideDialog();
    else if (code == PayTrades::kTokenTimeout1 || code == PayTrades::kTokenTimeout2)
        showDialog(text("HLS_TOKEN_TIMEOUT"), LoginAgainPositiveListener::create());
    else showDialog(msg ? msg : "");
}

void PayMain::onCreateBaiduPayTradeCompleted(bool ok, int code, const char* msg) {
    releaseTradeHold();
    showDialog(text("HLS_PAY_ZFB_CREATE_TRADE_FAILED"));
    if (!ok) return;
    // Here just the second timeout code offers the way to the login scene. The first shows the
    // text alone, while the 360 answer treats both alike.
    if (code == 1) hideDialog();
    else if (code == PayTrades::kTokenTimeout1) showDialog(text("HLS_TOKEN_TIMEOUT"));
    else if (code == PayTrades::kTokenTimeout2)
        showDialog(text("HLS_TOKEN_TIMEOUT"), LoginAgainPositiveListener::create());
    else showDialog(msg ? msg : "");
}

void PayMain::onCreateNd91PayTradeCompleted(bool ok, int code, const char* msg) {
    releaseTradeHold();
    tradeAnswer(ok, code, msg, true);
}

void PayMain::onCreateSDKPayTradeCompleted(bool ok, int code, const char* msg) {
    releaseTradeHold();
    // Cleared before the early return, so that a network failure does not leave the back action
    // blocked.
    m_bTrading = false;
    if (!ok) return showDialog(text("HLS_PAY_ZFB_CREATE_TRADE_NETWORK_ERROR"));
    if (code == 1) hideDialog();
    else if (code == PayTrades::kTokenTimeout1) showDialog(text("HLS_TOKEN_TIMEOUT"));
    else if (code == PayTrades::kTokenTimeout2)
        showDialog(text("HLS_TOKEN_TIMEOUT"), LoginAgainPositiveListener::create());
    else showDialog(msg ? msg : "");
}

void PayMain::onPayCardFailed() {
    releaseTradeHold();
    showDialog(text("HLS_PAY_CARD_FAILED"));
}

void PayMain::onPayCardSucceed(bool ok, int, const char* msg) {
    releaseTradeHold();
    if (ok) {
        showDialog(msg ? msg : "");
        // A new code is fetched after an accepted card. It takes a hold of its own, which
        // onGetVerifyCodeCompleted releases.
        getVerifyCode();
    } else if (msg && *msg) {
        showDialog(msg);
    }
}

void PayMain::onGetVerifyCodeCompleted(bool ok, VerifyCodeImage* image) {
    releaseTradeHold();
    // The player may have changed the mode or gone back since the request, so the picture is used
    // just when the card page is still showing.
    if (!ok || !m_pLayer3 || getPayModeCard() != 4) return;
    eng::Node* old = m_pLayer3->getChildByTag(kTagVerifyPicture);
    const eng::Point c = visible_area::center();
    const float cy = c.y - m_pLayer3->getPositionY();
    if (image) {
        // Each new picture replaces the last under the same texture key.
        eng::Texture2D* texture = eng::TextureCache::getInstance()->addImage(image->getImage(), "pay-verify-code");
        eng::Sprite* picture = texture ? eng::Sprite::createWithTexture(texture) : nullptr;
        // The old picture is still in place at this point, so a picture that cannot be made leaves
        // the page as it was.
        if (!picture) return;
        picture->setAnchorPoint(eng::Point(0, 0));
        // The same place as the default picture in buildCardPage, so the two positions have to be
        // changed together.
        picture->setPosition(464, cy - 61);
        if (old) old->removeFromParentAndCleanup(true);
        m_pLayer3->addChild(picture, 0, kTagVerifyPicture);
    } else if (auto* sprite = dynamic_cast<eng::Sprite*>(old)) {
        if (eng::SpriteFrame* frame =
                eng::SpriteFrameCache::getInstance()->spriteFrameByName("pay_card_code_default.png"))
            sprite->setDisplayFrame(frame);
    }
}

// Results reach this layer through the wrapper's listener or through the notification centre, and
// both routes end in the same handler.
void PayMain::onPayResult(eng::Ref* result) { onPayResultNotification(result); }

void PayMain::requestStart(int code) {
    if (m_pListener) m_pListener->onRequestStart(code);
}

void PayMain::requestFinish(int code) {
    if (m_pListener) m_pListener->onRequestFinish(code);
}

std::string PayMain::getPayBaseUrl() { return zq::keys::getSetting(zq::keys::kPayProxyServer); }

void PayMain::logEvent(const char* name, std::map<std::string, std::string>* params) {
    HallInterface::logEvent(name, params);
}

void PayMain::payByMode(std::map<std::string, std::string> params, MyPayMode mode) {
    MyPurchase::sharedPurchase()->payByMode(params, mode);
}

int PayMain::getUsingSDKNameID() { return config()->getSDKNameId(); }
int PayMain::getGameID() { return config()->getGameId(); }
std::string PayMain::getUsingSDKPayProxyName() { return config()->getUsingSDKPayProxyName(); }
std::map<std::string, std::string> PayMain::getSDKParaPairs() { return config()->getSDKPayParaPairs(); }

// ---- hall answers ----

void PayMain::onQueryWealthResultSucceed(double wealth) {
    requestFinish(kReqQueryWealth);
    // Limited before the cast, because converting a double outside the range of int is undefined.
    // A balance of 3000000000 becomes 2147483647, and a negative one becomes 0.
    const int balance = wealth < 0 ? 0 : (wealth > 2147483647.0 ? 2147483647 : static_cast<int>(wealth));
    // Stored even when the exchange page has gone. editBoxReturn uses it as the limit for the
    // amount.
    m_pPayTrades->setWealth(balance);
    if (m_pLayer3)
        if (auto* label = dynamic_cast<eng::Label*>(m_pLayer3->getChildByTag(kTagBalance)))
            label->setString(formatTextId("HLS_PAY_VANDEL_REMAIN", {balance}));
}

void PayMain::onQueryWealthResultFailed(int, const char* message) {
    requestFinish(kReqQueryWealth);
    showDialog(message ? message : "");
}

void PayMain::onExchangeWealthResultSucceed() {
    const int amount = m_nPendingExchange;
    // The flag tells the listener what the amount is: true for an exchange, false for a payment,
    // as in onPayResultNotification.
    if (m_pListener) m_pListener->onSuccess(decimal(amount).c_str(), true);
    m_nPendingExchange = 0;
    requestFinish(kReqExchange);
    showDialog(text("HLS_PAY_EXCHANGE_VANDEL_SUCCEED"));
    // The exchange has changed the balance, so it is asked for again and the label follows when
    // the answer comes.
    if (m_pPayWrap) m_pPayWrap->queryWealth();
    requestStart(kReqQueryWealth);
    if (m_pLayer3)
        if (auto* box = dynamic_cast<eng::EditBox*>(m_pLayer3->getChildByTag(kTagAmountBox))) box->setText("");
}

void PayMain::onExchangeWealthResultFailed(int, const char* message) {
    requestFinish(kReqExchange);
    showDialog(message ? message : "");
}

void PayMain::onBuyVipResultSucceed() {
    requestFinish(kReqVipRefresh);
    showDialog(text("HLS_PAY_FOR_VIP_SUCCEED"));
    // Closes the refresh begun by a successful VIP payment. With the flag cleared, goBack does not
    // report the same request as finished a second time.
    m_bVipRefresh = false;
}

void PayMain::onBuyVipResultFailed() {
    requestFinish(kReqVipRefresh);
    showDialog(text("HLS_PAY_FOR_VIP_FAILED"));
    m_bVipRefresh = false;
}

// ---- the plug-in result ----

void PayMain::onPayResultNotification(void* object) {
    auto* result = static_cast<NotificationResult*>(object);
    if (!result) return;
    // Listener calls and other steps run before the result is read for the last time in
    // SendResultRecord, so it is kept alive to the end of this method.
    eng::KeepAlive hold(result);
    // Any end of a payment frees the back action.
    m_bTrading = false;
    const std::string& mode = result->getPayMode();
    const int code = result->getCode();
    // The events are numbered against the codes: code 0 gives the base plus 2, code 1 the base
    // plus 1 and code 2 the base itself. Other codes are not recorded.
    if (mode == "PAYMODE_ALIPAY" && code >= 0 && code <= 2)
        HallInterface::recordHallEvent(kHallEventAlipayResult + 2 - code);
    if (mode == "PAYMODE_UPPAY" && code >= 0 && code <= 2)
        HallInterface::recordHallEvent(kHallEventUnionPayResult + 2 - code);
    int state = kPayResultOther;
    PayValue* value = m_pPayTrades->getPayValue();
    if (code == 0) {
        // Counts the payment towards the user's limit, which loadPayMode checks before it offers
        // this mode again.
        if (mode == "PAYMODE_SKYPAY" && value)
            SkyLimit::sharedSkyLimit()->saveUserPay(m_pPayTrades->getUserId(), value->price);
        logEvent(formatText("%s_succeed", {mode}).c_str(), nullptr);
        // For VIP the member data is fetched anew, and the flag marks the request as open until
        // onBuyVipResultSucceed, onBuyVipResultFailed or goBack closes it. For a deposit the
        // listener hears of the price just when the exchange was ticked.
        if (m_nExchange == 2) {
            if (m_pPayWrap) m_pPayWrap->updateMemberInfo();
            m_bVipRefresh = true;
            requestStart(kReqVipRefresh);
        } else if (m_nExchange == 1) {
            if (m_pListener) m_pListener->onSuccess(decimal(value ? value->price : 0).c_str(), false);
        }
        state = kPayResultSucceed;
    } else if (code == 1) {
        logEvent(formatText("%s_failed", {mode}).c_str(), nullptr);
        state = kPayResultFailed;
    } else if (code == 2) {
        logEvent(formatText("%s_cancel", {mode}).c_str(), nullptr);
        state = kPayResultCancelled;
    }
    // Every result is reported, including failed and cancelled payments and codes not known here.
    SendResultRecord(result, state);
}

void PayMain::SendResultRecord(NotificationResult* result, int state) {
    // The way of paying comes from the SDK's settings or, when those name none, from the
    // parameters of the trade. If neither has it, the report goes out with an empty way.
    std::string way = getUsingSDKPayProxyName();
    if (way.empty()) {
        const PayParams& params = m_pPayTrades->getPayParams();
        auto it = params.find("return_url_folder_name");
        if (it != params.end()) way = it->second;
    }
    // The carriers' way is split by the carrier's id. An id outside 1 to 3 keeps the general name.
    if (way == "mobilecarriers") {
        switch (m_gameData.getMobileCarriersID()) {
        case 1: way = "way_wap_wostore_secure"; break;
        case 2: way = "way_wap_aiplay_secure"; break;
        case 3: way = "way_wap_mobilemm_secure"; break;
        default: break;
        }
    }
    const PayParams& params = m_pPayTrades->getPayParams();
    auto order = params.find("SDKOrderNo");
    const char* channel = m_gameData.getClientChannelId();
    // The plug-in's message is free text and may hold characters that separate parameters, so it
    // is escaped: "a&b" travels as "a%26b". A missing order number is sent as an empty value.
    std::string query = getPayBaseUrl() + "thirdpay/returntrade.aspx" + "?way_op=" + way + "&input_charset=UTF-8" +
                        "&app_client_id=" + (channel ? channel : "") +
                        "&order_no=" + (order == params.end() ? std::string() : order->second) +
                        "&client_pay_status=" + decimal(state) +
                        "&call_back_data=" + eng::urlEscape(result ? result->getMsg() : std::string()) +
                        "&way_version_no=" + config()->getSDKPayVersion();
    // This extends the value of way_version_no, which is the last parameter at this point. It has
    // to happen before anything else is appended.
    if (way == "way_wap_alipay_secure") query += "1.1";
    const char* version = m_gameData.getVersionName();
    const char* nonce = m_gameData.getMD5UUID();
    // Building a std::string from a null pointer is undefined, so missing values are sent as empty
    // ones.
    query += std::string("&app_version_no=") + (version ? version : "") + "&nonce_str=" + (nonce ? nonce : "");
    // Signing comes last. A parameter added after this line would not be part of what signQuery
    // was given.
    const std::string url = m_pPayTrades->signQuery(query);
    retain();  // until the reply
    eng::HttpRequest* request = new eng::HttpRequest();
    request->setUrl(url);
    request->setRequestType(eng::HttpRequest::Type::GET);
    request->setResponseCallback(this, httpresponse_selector(PayMain::onResultRecordReply));
    request->setTag("GET createbaiduPayTrade");
    eng::HttpClient::getInstance()->send(request);
    // Gives up the reference that came from new, once the request has been handed to the client.
    request->release();
    requestStart(kReqResultReport);
}

void PayMain::onResultRecordReply(eng::HttpClient*, eng::HttpResponse*) {
    // The reply is not examined: whether it succeeded or failed, the request just counts as
    // finished.
    requestFinish(kReqResultReport);
    // Balances the retain in SendResultRecord. That one is not counted in m_nTradeHolds, so
    // releaseTradeHold must not be used for it.
    autorelease();
}
