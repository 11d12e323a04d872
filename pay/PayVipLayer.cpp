/*
 * Builds a shop of three membership cards and carries a tapped offer through a purchase dialog to
 * the delegate that starts the trade. A card passes its title and price text to the dialog for
 * display, while the number goes through the delegate into the trade client before a channel can
 * be picked. The shop, its cards and the dialog find each other through the parent chain, so each
 * card must be a direct child of the shop. Back-key handling passes from shop to dialog while one
 * is open and returns when it exits. Apart from this, the shop refreshes a privilege list stored
 * on disk.
 */
#include "pay/PayVipLayer.h"

#include <cstdlib>

#include "core/AudioEngine.h"
#include "core/Charset.h"
#include "core/GameConfig.h"
#include "core/GameData.h"
#include "core/HallEvents.h"
#include "core/HallInterface.h"
#include "core/StringUtils.h"
#include "core/TextFormat.h"
#include "core/TwoPhase.h"
#include "core/VisibleArea.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/NotificationCenter.h"
#include "engine/RefPtr.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/UserDefault.h"
#include "engine/http/HttpClient.h"
#include "engine/ui/Scale9Sprite.h"
#include "network/DeploymentKeys.h"
#include "pay/PayConfig.h"
#include "pay/PayTrades.h"
#include "pay/PayWidgets.h"
#include "pay/VipPrivilegeLayer.h"

namespace {

using paywidgets::captioned;
using paywidgets::label;
using paywidgets::press;
using paywidgets::text;

// The shop and the dialog both call this before they look up a frame by name, since such lookups
// find only frames already in the cache. VipPayCard::init does not call it and relies on the shop
// having done so.
void loadDialogSheets() {
    eng::SpriteFrameCache* frames = eng::SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile("pay_vip_scene.plist");
    frames->addSpriteFramesWithFile("h_info_dialog.plist");
}

}  // namespace

// ---- the shop ----

PayVipLayer* PayVipLayer::create(int touchPriority) { return createInited<PayVipLayer>(touchPriority); }

bool PayVipLayer::init(int touchPriority) {
    if (!Layer::init()) return false;
    setTouchEnabled(true);
    setKeypadEnabled(true);
    setTouchPriority(touchPriority);
    const long long last = eng::UserDefault::getInstance()->getIntegerForKey(kUpdateTimeKey, 0);
    // The stamp must lie more than 86400 behind payNow(): with 1000000 stored, 1086400 sends
    // nothing and 1086401 sends a request. A missing stamp reads as 0, so the first opening
    // fetches the list.
    if (last + 86400 < static_cast<long long>(payNow())) requestPrivilege();
    loadDialogSheets();

    std::vector<VipPayCard*> cards;
    // The loop values match PayType, from month to year. A card that cannot be created is left
    // out, so the vector may hold fewer than three, or none.
    for (int type = 0; type < 3; ++type)
        if (VipPayCard* card = VipPayCard::create(touchPriority, static_cast<PayType>(type))) cards.push_back(card);
    float w = 0, h = 0;
    if (!cards.empty()) {
        w = cards[0]->getContentSize().width;
        h = cards[0]->getContentSize().height;
    }
    const eng::Size visible = visible_area::size();
    // Four equal gaps surround three cards. With 1280 visible and cards 360 wide, the gap is (1280
    // - 1080) / 4 = 50 and the centres fall 230, 640 and 1050 from the left. The count stays 3
    // even if a card is missing; the others then move up from the left.
    const float gap = (visible.width - 3 * w) / 4;
    const eng::Point top = visible_area::topLeft();
    for (std::size_t i = 0; i < cards.size(); ++i) {
        // The position below is that of the card's centre, so the layer must honour its anchor
        // point.
        cards[i]->ignoreAnchorPointForPosition(false);
        cards[i]->setAnchorPoint(eng::Point(0.5f, 0.5f));
        cards[i]->setPosition(top.x + gap + w / 2 + static_cast<float>(i) * (w + gap), top.y - 140 - h / 2);
        addChild(cards[i]);
    }

    eng::Scale9Sprite* up = eng::Scale9Sprite::createWithSpriteFrameName("button_submit_up.png",
                                                                         eng::Rect(34.48f, 34.48f, 166.42f, 16.49f));
    eng::Scale9Sprite* sel = eng::Scale9Sprite::createWithSpriteFrameName("button_submit_sel.png",
                                                                          eng::Rect(34.48f, 34.48f, 166.42f, 16.49f));
    // Without both pictures the shop opens with no privilege button; init still succeeds.
    if (up && sel) {
        // The button is as wide as a card, or 300 when there is no card or its width is 0.
        const eng::Size size(w > 0 ? w : 300, 85.46f);
        up->setPreferredSize(size);
        sel->setPreferredSize(size);
        eng::MenuItemSprite* item =
            eng::MenuItemSprite::create(up, sel, this, menu_selector(PayVipLayer::onPrivilegeClicked));
        eng::Label* caption = label(text("HLS_PAY_VIP_KNOW_MORE_ABOUT_PRIVILEGE"), 40.48f, eng::Color3B(245, 225, 190));
        caption->setPosition(size.width / 2, size.height / 2);
        item->addChild(caption, 1);
        eng::Menu* menu = eng::Menu::create(item, nullptr);
        menu->setPosition(visible_area::center().x, visible_area::origin().y + size.height / 2 + 20);
        menu->setTouchPriority(touchPriority - 1);
        addChild(menu, 1);
    }
    return true;
}

int PayVipLayer::getVipBoardType() const { return PayConfig::sharedPayConfig()->getPayValuesSize() == 3 ? 0 : 2; }

void PayVipLayer::onPrivilegeClicked(eng::Ref*) {
    HallInterface::recordHallEvent(kHallEventVipPrivileges);
    press();
    // Order 20 draws the list above a purchase dialog, which is added at 10.
    if (VipPrivilegeLayer* list = VipPrivilegeLayer::create(getTouchPriority())) addChild(list, 20);
}

// The shop does not close itself: Back goes on to the parent, and nothing happens if the parent
// takes no key events.
void PayVipLayer::keyBackClicked() {
    if (auto* parent = dynamic_cast<eng::KeypadDelegate*>(getParent())) parent->keyBackClicked();
}

void PayVipLayer::requestPrivilege() {
    GameConfig* config = GameData::sharedGameData()->getGameConfig();
    std::string base = zq::keys::getSetting(zq::keys::kStaticServer);
    // The setting may come with or without a final slash; one is added only where it is missing,
    // so the path never starts with a double slash.
    if (!base.empty() && base.back() != '/') base += '/';
    eng::HttpRequest* request = new eng::HttpRequest();
    request->setUrl(base + "static/privilege/" + config->getAppName() + "/privilege.json");
    request->setRequestType(eng::HttpRequest::Type::GET);
    request->setResponseCallback(this, httpresponse_selector(PayVipLayer::onPrivilegeCompleted));
    request->setTag("requestSplash");
    eng::HttpClient::getInstance()->send(request);
    // This gives up the reference made by new, so the request must not be used here after this
    // point.
    request->release();
}

// Each check returns before the stamp is written. After a failed request, a damaged reply or a
// failed write, the old list and old stamp stay, and the next opening of the shop asks again.
void PayVipLayer::onPrivilegeCompleted(eng::HttpClient*, eng::HttpResponse* response) {
    if (!response || !response->isSucceed()) return;
    const std::vector<char>* body = response->getResponseData();
    const std::string bytes(body->begin(), body->end());
    // A damaged download keeps the list there is.
    const Json::Value doc = SimpleFileOperator::loadJsonFromString(bytes);
    // The object test must come first, because looking up a name in a JSON array or plain value is
    // an error. The parsed document serves only as this check; the bytes are stored as received.
    if (!doc.isObject() || !doc["items"].isArray()) return;
    eng::FileUtils* files = eng::FileUtils::getInstance();
    if (!files->writeFileAtomically(files->getWritablePath() + VipPrivilegeLayer::kFileName, bytes)) return;
    eng::UserDefault::getInstance()->setIntegerForKey(kUpdateTimeKey, static_cast<int>(payNow()));
    eng::UserDefault::getInstance()->flush();
    // Posted last, so a listener that reads the file on this notice finds the new list.
    eng::NotificationCenter::getInstance()->postNotification(VipPrivilegeLayer::kDownloaded);
}

// ---- an offer card ----

VipPayCard* VipPayCard::create(int touchPriority, PayType type) {
    return createInited<VipPayCard>(touchPriority, type);
}

bool VipPayCard::init(int touchPriority, PayType type) {
    if (!Layer::init()) return false;
    const int t = static_cast<int>(type);
    // The price comes from the text table: type 1 reads HLS_PAY_VIP_PRICE_1. atoi takes the
    // leading digits and gives 0 when there are none, so that text must begin with the plain
    // number.
    m_nPrice = std::atoi(text(formatText("HLS_PAY_VIP_PRICE_%d", {t}).c_str()));
    const std::string present = text(formatText("HLS_PAY_VIP_PRESENT_PRICE_%d", {t}).c_str());
    const std::string describe = text("HLS_PAY_VIP_PRESENT_PRICE_DESCRIBE");
    m_strTitle = text(formatText("HLS_PAY_VIP_PAYCARD_TITLE_WITH_TIME_%d", {t}).c_str());
    m_strPriceText = formatTextId("HLS_PAY_VIP_PRICE", {m_nPrice});
    static const char* kTimes[] = {"vip_time_moon.png", "vip_time_quarter.png", "vip_time_year.png"};
    // A type outside 0 to 2 gets the month picture instead of reading past the table.
    const char* timePicture = kTimes[t >= 0 && t <= 2 ? t : 0];
    setTouchEnabled(true);
    // Back belongs to the shop or its open dialog, so a card must not listen for it as well.
    setKeypadEnabled(false);
    setTouchPriority(touchPriority);
    m_nTouchPriority = touchPriority;

    eng::Sprite* card = eng::Sprite::createWithSpriteFrameName("vip_pay_dialog.png");
    // An empty sprite stands in for a missing picture, so the layout below still has a size to
    // read.
    if (!card) card = eng::Sprite::create();
    card->setAnchorPoint(eng::Point(0, 0));
    card->setPosition(0, 0);
    addChild(card);
    // PayVipLayer::init reads this size from the first card to space the whole row.
    setContentSize(card->getContentSize());
    const float w = card->getContentSize().width;
    const float h = card->getContentSize().height;
    eng::Label* title = label(m_strTitle, 34.48f, eng::Color3B(255, 215, 45));
    title->setPosition(w / 2, h - 40);
    addChild(title, 1);
    if (eng::Sprite* diamond = eng::Sprite::createWithSpriteFrameName("vip_pay_diamond.png")) {
        diamond->setPosition(w / 2, h / 2 + 20);
        addChild(diamond, 1);
        if (eng::Sprite* time = eng::Sprite::createWithSpriteFrameName(timePicture)) {
            time->setPosition(95 / 0.667f, 40 / 0.667f);
            diamond->addChild(time);
        }
    }
    eng::Label* show = label(text("HLS_PAY_VIP_SHOWVIP"), 22.49f, eng::Color3B(50, 30, 0));
    addChild(show, 1);
    if (PayConfig::sharedPayConfig()->getPayValuesSize() == 3) {
        show->setPosition(w / 2, 112);
    } else {
        // The two labels meet around the middle with 10 between them. For centred labels with w
        // 400, showW 100 and describeW 120, the first sits at 150 and ends at 200; the second sits
        // at 270 and starts at 210.
        const float showW = show->getContentSize().width;
        show->setPosition(w / 2 - showW / 2, 112);
        eng::Label* describeLabel = label(describe, 22.49f, eng::Color3B(170, 45, 15));
        const float describeW = describeLabel->getContentSize().width;
        describeLabel->setPosition(show->getPositionX() + describeW / 2 + showW / 2 + 10, 112);
        addChild(describeLabel, 1);
        eng::Label* presentLabel = label(present, 28.49f, eng::Color3B(170, 45, 15));
        presentLabel->setAnchorPoint(eng::Point(0.5f, 0));
        // Half the label's own width cancels out, so its left edge stays 33.5 left of the
        // description's centre however long the figure is. The bottoms of the two labels line up.
        presentLabel->setPosition(describeLabel->getPositionX() + presentLabel->getContentSize().width / 2 - 33.5f,
                                  describeLabel->getPositionY() - describeLabel->getContentSize().height / 2);
        addChild(presentLabel, 1);
    }
    if (eng::MenuItemSprite* buy = captioned("vip_button_buy_up.png", "vip_button_buy_sel.png", m_strPriceText, 34.48f,
                                             eng::Color3B(110, 25, 0), this, menu_selector(VipPayCard::onBuyClicked))) {
        eng::Menu* menu = eng::Menu::create(buy, nullptr);
        menu->setPosition(w / 2, 52.47f);
        menu->setTouchPriority(touchPriority - 1);
        addChild(menu, 2);
    }
    return true;
}

// Looked up at each call, not stored, so a delegate set on the shop after its cards were built is
// still found. It is null while the card has no shop as parent.
OnPayForVipTradeDelegate* VipPayCard::getDelegate() const {
    auto* shop = dynamic_cast<PayVipLayer*>(getParent());
    return shop ? shop->getDelegate() : nullptr;
}

void VipPayCard::onBuyClicked(eng::Ref*) {
    HallInterface::recordHallEvent(kHallEventVipCardBuy);
    press();
    createPayLayer();
}

void VipPayCard::createPayLayer() {
    auto* shop = dynamic_cast<PayVipLayer*>(getParent());
    if (!shop) return;
    PayForVipTradeLayer* dialog =
        PayForVipTradeLayer::create(shop->getTouchPriority() - 1, m_strTitle.c_str(), m_strPriceText.c_str());
    if (!dialog) return;
    dialog->setAnchorPoint(eng::Point(0, 0));
    dialog->setPosition(0, 0);
    // The dialog hangs on the shop, not on the card, so it covers the whole shop and its onExit
    // finds the shop as parent.
    shop->addChild(dialog, 10, PayVipLayer::kTagDialog);
    // The delegate must be set before the price: setPrice reaches the trade client through it and
    // drops the price silently without one.
    dialog->setDelegate(shop->getDelegate());
    dialog->setPrice(m_nPrice);
    // Switched off only once the dialog is in place, so that Back closes the dialog alone.
    // PayForVipTradeLayer::onExit switches it on again.
    shop->setKeypadEnabled(false);
}

// ---- the purchase dialog ----

PayForVipTradeLayer* PayForVipTradeLayer::create(int touchPriority, const char* title, const char* priceText) {
    return createInited<PayForVipTradeLayer>(touchPriority, title, priceText);
}

bool PayForVipTradeLayer::init(int touchPriority, const char* title, const char* priceText) {
    if (!initWithColor(eng::Color4B(0, 0, 0, 77))) return false;
    setTouchMode(eng::TouchMode::OneByOne);
    setTouchEnabled(true);
    setKeypadEnabled(true);
    loadDialogSheets();
    eng::Sprite* dialog = eng::Sprite::createWithSpriteFrameName("h_titledialog_bg.png");
    if (!dialog) dialog = eng::Sprite::create();
    const eng::Size layer = getContentSize();
    dialog->setPosition(layer.width / 2, layer.height / 2 - 15);
    addChild(dialog);
    const eng::Size box = dialog->getContentSize();
    eng::Label* heading = label(text("HLS_PAY_TITLE_PAY_CHANNEL"), 42, eng::Color3B(233, 209, 132));
    heading->setAnchorPoint(eng::Point(0.5f, 1));
    heading->setPosition(box.width / 2, box.height - 25);
    dialog->addChild(heading);

    // If this button cannot be made, m_pCloseMenu stays null and Back or a channel choice closes
    // the dialog.
    if (eng::MenuItemImage* close =
            eng::MenuItemImage::createWithFrames("h_dialog_close_normal.png", "h_dialog_close_press.png", "", this,
                                                 menu_selector(PayForVipTradeLayer::onGoBack))) {
        close->setPosition(box.width * 0.95f + 6, box.height * 0.95f - 4);
        m_pCloseMenu = eng::Menu::create(close, nullptr);
        m_pCloseMenu->setPosition(0, 0);
        dialog->addChild(m_pCloseMenu, 1);
    }
    eng::MenuItemImage* alipay = eng::MenuItemImage::createWithFrames(
        "vip_pay_alipay.png", "vip_pay_alipay.png", "", this, menu_selector(PayForVipTradeLayer::onAlipay));
    eng::MenuItemImage* union_ = eng::MenuItemImage::createWithFrames(
        "vip_pay_union.png", "vip_pay_union.png", "", this, menu_selector(PayForVipTradeLayer::onUnionPay));
    m_pChannelMenu = eng::Menu::create();
    m_pChannelMenu->setPosition(0, 0);
    dialog->addChild(m_pChannelMenu, 1);
    // Kept outside the block below because the row with title and price is placed by it even when
    // no rule is drawn.
    float ruleY = heading->getPositionY() - 110;
    // The channels appear as a pair or not at all; with one picture missing the menu stays empty.
    if (alipay && union_) {
        const eng::Size a = alipay->getContentSize();
        alipay->setPosition(a.width / 2 + 10 + 30, a.height / 2 + 215);
        union_->setPosition(alipay->getPositionX() + a.width + 10, alipay->getPositionY());
        m_pChannelMenu->addChild(alipay, 0, kTagAlipay);
        m_pChannelMenu->addChild(union_, 0, kTagUnionPay);
        if (eng::Sprite* rule = eng::Sprite::createWithSpriteFrameName("vip_pay_cutoffrule.png")) {
            // The distance between centres plus one button width spans both buttons. At 200 wide
            // each, the centres are 140 and 350, so the rule is stretched to 210 + 200 = 410.
            const float width = union_->getPositionX() - alipay->getPositionX() + union_->getContentSize().width;
            if (rule->getContentSize().width > 0) rule->setScaleX(width / rule->getContentSize().width);
            rule->setPosition(box.width / 2, ruleY);
            dialog->addChild(rule);
        }
    }
    eng::Label* buy = label(text("HLS_PAY_TITLE_BUY"), 29.99f, eng::Color3B(50, 30, 0));
    buy->setAnchorPoint(eng::Point(0, 0.5f));
    buy->setPosition(120, ruleY + 20);
    dialog->addChild(buy);
    eng::Label* price = label(text("HLS_PAY_TITLE_PRICE"), 29.99f, eng::Color3B(50, 30, 0));
    price->setAnchorPoint(eng::Point(0, 0.5f));
    price->setPosition(buy->getPositionX() + 0.4f * box.width, ruleY + 20);
    dialog->addChild(price);
    // Puts a value 5 to the right of its caption with the bottoms level. The sum works only for
    // captions anchored at the left middle, as both are here.
    auto follow = [&](eng::Label* caption, const char* value) {
        eng::Label* v = label(value ? value : "", 40.48f, eng::Color3B(170, 70, 0));
        v->setAnchorPoint(eng::Point(0, 0));
        v->setPosition(caption->getPositionX() + caption->getContentSize().width + 5,
                       caption->getPositionY() - caption->getContentSize().height / 2);
        dialog->addChild(v);
    };
    follow(buy, title);
    follow(price, priceText);
    setTouchPriority(touchPriority);
    if (m_pCloseMenu) m_pCloseMenu->setTouchPriority(touchPriority - 1);
    m_pChannelMenu->setTouchPriority(touchPriority - 1);
    return true;
}

void PayForVipTradeLayer::setPrice(int price) {
    if (m_pDelegate && m_pDelegate->getPayTrades()) m_pDelegate->getPayTrades()->setPayPrice(price);
}

void PayForVipTradeLayer::onAlipay(eng::Ref*) {
    press();
    // Copied first because onGoBack may destroy this dialog; no member may be read after it. The
    // dialog is thus gone, and the shop's Back key restored, before the trade starts.
    OnPayForVipTradeDelegate* delegate = m_pDelegate;
    onGoBack(nullptr);
    if (delegate) delegate->createAliPayTrade(2);
}

void PayForVipTradeLayer::onUnionPay(eng::Ref*) {
    press();
    OnPayForVipTradeDelegate* delegate = m_pDelegate;
    onGoBack(nullptr);
    if (delegate) delegate->createUnionPayTrade(2);
}

void PayForVipTradeLayer::onGoBack(eng::Ref*) {
    // Removal can drop the last reference, so this one keeps the object alive until the function
    // ends. A second call finds no parent and does nothing.
    eng::KeepAlive hold(this);
    if (getParent()) removeFromParentAndCleanup(true);
}

void PayForVipTradeLayer::onExit() {
    // Done here and not in onGoBack, so the shop gets its Back key again even if something else
    // removes the dialog.
    if (auto* parent = dynamic_cast<eng::Layer*>(getParent())) parent->setKeypadEnabled(true);
    LayerColor::onExit();
}
