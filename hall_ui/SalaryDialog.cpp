/*
 * Builds two layers that show the waiting salary and send the request to collect it. Neither gets
 * the amount as a return value: a setter pushes it in, stores it and redraws the label, and the
 * stored number is what the collect handler later sends to the core. DepositGetPlane queries the
 * core whenever it enters the scene, while SalaryDialog starts at 0 and waits for a caller to set
 * the amount. Sending the request changes neither the stored number nor the label; that takes
 * another call of the setter.
 */
#include "hall_ui/SalaryDialog.h"

#include <string>

#include "core/AudioEngine.h"
#include "core/Backgrounds.h"
#include "core/GameConfig.h"
#include "core/GameData.h"
#include "core/HallInterface.h"
#include "core/StandardButton.h"
#include "core/StringUtils.h"
#include "core/TextFormat.h"
#include "core/Toast.h"
#include "core/TwoPhase.h"
#include "core/VisibleArea.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/RefPtr.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"
#include "engine/TouchDispatcher.h"
#include "engine/ui/ControlButton.h"
#include "hall/ICore.h"
#include "hall_ui/MoneyBoxPlane.h"

namespace {

// Shared by init, which loads the sheet, and onExit, which drops it, so the two must keep naming
// the same file.
constexpr const char* kGiftSheet = "getdeposit_all.plist";

void press() { AudioEngine::shareAudioEngine()->playPressEffect(); }

// No dimensions are given, so the content size follows the text. The tip line and the amount row
// use that width to place the piece that comes next.
eng::Label* label(const std::string& text, float size, const eng::Color3B& color) {
    eng::Label* l = eng::Label::create(text, "Arial", size);
    l->setColor(color);
    return l;
}

}  // namespace

// ---- SalaryDialog ----

SalaryDialog* SalaryDialog::create(int unitSalary) { return createInited<SalaryDialog>(unitSalary); }

bool SalaryDialog::init(int unitSalary) {
    if (!initWithColor(eng::Color4B(0, 0, 0, 127))) return false;
    // The frames must be in the cache before any sprite or menu item below looks one up by name.
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("h_info_dialog.plist");
    eng::Sprite* background = eng::Sprite::createWithSpriteFrameName("h_titledialog_bg.png");
    if (!background) return false;
    const eng::Point c = visible_area::center();
    background->setPosition(c);
    addChild(background, 0, kTagBackground);
    const eng::Size bg = background->getContentSize();

    // The title is a child of the layer and is placed around the visible centre. The panel, the
    // amount and the tips are children of the background, so their positions count from its lower
    // left corner instead.
    eng::Label* title = label(StringUtils::getStringById("HLS_ROOM_SALARY"), 42, eng::Color3B(233, 209, 132));
    title->setAnchorPoint(eng::Point(0.5f, 1));
    title->setPosition(c.x, c.y + bg.height / 2 - 25);
    addChild(title);

    // An eighth of the height above the middle: a background 600 high gives y = 300 + 75 = 375.
    // The panel and the amount share this point.
    const eng::Point panelAt(bg.width / 2, bg.height / 2 + bg.height * 0.125f);
    if (InRectBG* panel = InRectBG::Create(eng::Size(bg.width * 0.8f, bg.height / 3))) {
        panel->setPosition(panelAt);
        background->addChild(panel);
    }
    // Shows 0 until setSalaryDeposit is called. The order 1 keeps the number above the panel,
    // which is added with the default order.
    m_pAmountLabel = label(formatTextId("HLS_SALARY_MONEY", {0}), 80, eng::Color3B(125, 45, 0));
    m_pAmountLabel->setPosition(panelAt);
    background->addChild(m_pAmountLabel, 1);

    eng::Label* tip = label(StringUtils::getStringById("HLS_SALARY_TIP1"), 24, eng::Color3B(140, 85, 0));
    tip->setAnchorPoint(eng::Point(0, 1));
    tip->setPosition(140, 80);
    background->addChild(tip);
    // The unit text starts where the tip ends: with a tip 200 wide, x is 140 + 200 = 340. The
    // fixed box of 460 by 70 makes a long text wrap instead of running on.
    eng::Label* unit = eng::Label::create(formatTextId("HLS_SALARY_TIP2", {unitSalary}), "Arial", 24,
                                          eng::Size(460, 70), eng::TextHAlignment::Left);
    unit->setColor(eng::Color3B(15, 135, 0));
    unit->setAnchorPoint(eng::Point(0, 1));
    unit->setPosition(140 + tip->getContentSize().width, 80);
    background->addChild(unit);

    m_pReceiveButton = standardButtonWithTitle(
        "button_submit_up.png", "button_submit_sel.png", StringUtils::getStringById("HLS_SALARY_RECEIVE"), this,
        control_selector(SalaryDialog::menuSubmitCallback), eng::kControlEventTouchUpInside, -129);
    if (m_pReceiveButton) {
        m_pReceiveButton->setAnchorPoint(eng::Point(0.5f, 1));
        m_pReceiveButton->setPosition(c.x, c.y - 105);
        addChild(m_pReceiveButton, 1);
    }
    if (eng::MenuItemImage* close =
            eng::MenuItemImage::createWithFrames("h_dialog_close_normal.png", "h_dialog_close_press.png", "", this,
                                                 menu_selector(SalaryDialog::menuCloseCallback))) {
        close->setAnchorPoint(eng::Point(1, 1));
        // These offsets are fixed distances from the centre and do not follow the background's
        // size, so a picture of another size needs them changed.
        close->setPosition(c.x + 470, c.y + 303);
        m_pCloseMenu = eng::Menu::createWithItems({close});
        m_pCloseMenu->setPosition(0, 0);
        addChild(m_pCloseMenu, 1);
    }
    HallInterface::logEvent("event_salary", nullptr);
    return true;
}

void SalaryDialog::setSalaryDeposit(int salary) {
    // A salary of -5 is stored and shown as 0, which also sends menuSubmitCallback down its
    // no-salary branch.
    m_nSalary = salary < 0 ? 0 : salary;
    if (m_pAmountLabel) m_pAmountLabel->setString(formatTextId("HLS_SALARY_MONEY", {m_nSalary}));
}

void SalaryDialog::menuSubmitCallback(eng::Ref*, unsigned) {
    press();
    // With nothing waiting the core is not asked at all; the player just gets the toast.
    if (m_nSalary < 1) {
        Toast::show(StringUtils::getStringById("HLS_NO_SALARY"), Toast::kShort, this);
        return;
    }
    ICore* core = ICore::sharedCore();
    core->takeSalaryDeposit(core->getUserId(), m_nSalary);
}

void SalaryDialog::menuCloseCallback(eng::Ref*) {
    press();
    removeFromParent();
}

bool SalaryDialog::onTouchBegan(eng::Touch* touch, eng::Event* event) {
    // Returning true claims the touch wherever it began, so the later touch events reach this
    // dialog too. onTouchEnded depends on that to notice a touch outside the box.
    m_touch.began({m_pCloseMenu, m_pReceiveButton}, touch, event);
    return true;
}

void SalaryDialog::onTouchMoved(eng::Touch* touch, eng::Event* event) { m_touch.moved(touch, event); }

void SalaryDialog::onTouchEnded(eng::Touch* touch, eng::Event* event) {
    // Passing the touch on can run menuCloseCallback, which takes the dialog off its parent. This
    // reference keeps the object alive for the lines that follow.
    const eng::KeepAlive self(this);
    m_touch.ended(touch, event);
    // A touch that ends outside the box closes it (whatever it began on).
    eng::Node* background = getChildByTag(kTagBackground);
    // The parent is null if the close item has already removed the dialog, so it is not removed
    // twice. The background is a direct child, so its bounding box and the converted touch are in
    // the same coordinates.
    if (getParent() && background && !background->boundingBox().containsPoint(convertTouchToNodeSpace(touch)))
        removeFromParent();
}

void SalaryDialog::onTouchCancelled(eng::Touch* touch, eng::Event* event) { m_touch.cancelled(touch, event); }

// ---- DepositGetPlane ----

bool DepositGetPlane::init() {
    if (!initWithColor(eng::Color4B(0, 0, 0, 127))) return false;
    // One-by-one handling goes with the targeted delegate that registerWithTouchDispatcher adds.
    setTouchMode(eng::TouchMode::OneByOne);
    setTouchEnabled(true);
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kGiftSheet);
    eng::Sprite* board = eng::Sprite::createWithSpriteFrameName("gdeposit_board.png");
    if (!board) return false;
    const eng::Point c = visible_area::center();
    board->setPosition(c);
    addChild(board, 0, kTagBoard);
    const eng::Size b = board->getContentSize();
    // The board's top left corner in layer coordinates: a board 800 wide centred at x = 480 starts
    // at 80. The collect and close items are placed from it.
    const eng::Point topLeft(c.x - b.width / 2, c.y + b.height / 2);

    // A sprite without a picture, used only to move and centre the three labels as one row.
    m_pAmountRow = eng::Sprite::create();
    const eng::Color3B grey(182, 197, 164);
    struct Part {
        std::string text;
        eng::Color3B color;
        int tag;
    };
    // The tags are how layoutRow orders the labels and how setSalaryEnable finds the number again.
    for (const Part& p : {Part{StringUtils::getStringById("HLS_GIFT_DEPOSIT_PREFIX"), grey, kTagPrefix},
                          Part{"0", eng::Color3B(243, 170, 0), kTagAmount},
                          Part{StringUtils::getStringById("HLS_GIFT_DEPOSIT_UNITE"), grey, kTagUnit}}) {
        eng::Label* l = label(p.text, 26, p.color);
        l->setAnchorPoint(eng::Point(0, 0));
        m_pAmountRow->addChild(l, 0, p.tag);
    }
    m_pAmountRow->setAnchorPoint(eng::Point(0.5f, 1));
    m_pAmountRow->setPosition(c.x - 20, c.y + 79);
    addChild(m_pAmountRow, 1);
    // The empty sprite has no size of its own, so its centred anchor takes effect only once
    // layoutRow has set the content size.
    layoutRow();

    eng::Label* charge =
        eng::Label::create(StringUtils::getStringById("HLS_CHARGE_TEXT"), "Arial", 26, eng::Size(410, 124),
                           eng::TextHAlignment::Center, eng::TextVAlignment::Center);
    charge->setColor(grey);
    charge->setAnchorPoint(eng::Point(0, 0.5f));
    charge->setPosition(c.x - 223, c.y - 68);
    addChild(charge, 1);

    eng::Menu* menu = eng::Menu::create();
    menu->setPosition(0, 0);
    // The menu sits at -139, just ahead of the panel's own handler at -138, so its items get a
    // touch before the panel swallows it.
    menu->setTouchPriority(kMenuPriority);
    m_pCollectItem = eng::MenuItemImage::createWithFrames("gdeposit_collect.png", "gdeposit_collectlight.png",
                                                          "gdeposit_collectdark.png", this,
                                                          menu_selector(DepositGetPlane::salaryCallback));
    if (m_pCollectItem) {
        m_pCollectItem->setAnchorPoint(eng::Point(0, 1));
        m_pCollectItem->setPosition(topLeft.x + b.width - 213, topLeft.y - 64);
        menu->addChild(m_pCollectItem);
        // The charge item hangs 130 below the collect item, so it is built only if that one
        // exists.
        m_pChargeItem = eng::MenuItemImage::createWithFrames("gdeposit_charge.png", "gdeposit_chargelight.png",
                                                             "gdeposit_chargedisabled.png", this,
                                                             menu_selector(DepositGetPlane::chargeCallback));
        if (m_pChargeItem) {
            m_pChargeItem->setAnchorPoint(eng::Point(0, 1));
            m_pChargeItem->setPosition(m_pCollectItem->getPositionX(), m_pCollectItem->getPositionY() - 130);
            m_pChargeItem->setEnabled(GameData::sharedGameData()->getGameConfig()->isPaySupport());
            menu->addChild(m_pChargeItem);
        }
    }
    if (eng::MenuItemImage* close =
            eng::MenuItemImage::createWithFrames("gdeposit_close.png", "gdeposit_closelight.png", "gdeposit_close.png",
                                                 this, menu_selector(DepositGetPlane::closeCallback))) {
        close->setAnchorPoint(eng::Point(1, 1));
        close->setPosition(topLeft.x + b.width - 3, topLeft.y - 3);
        menu->addChild(close);
    }
    addChild(menu, 2, kTagMenu);
    HallInterface::logEvent("dialog_getdeposit", nullptr);
    return true;
}

// Lays the labels end to end and makes the row as wide as their sum. Widths of 100, 40 and 30 give
// x = 0, 100 and 140 and a row of 170. The height is taken from the prefix, and a missing label is
// skipped.
void DepositGetPlane::layoutRow() {
    if (!m_pAmountRow) return;
    float x = 0;
    float height = 0;
    for (int tag : {kTagPrefix, kTagAmount, kTagUnit}) {
        eng::Node* part = m_pAmountRow->getChildByTag(tag);
        if (!part) continue;
        part->setPosition(x, 0);
        x += part->getContentSize().width;
        if (tag == kTagPrefix) height = part->getContentSize().height;
    }
    m_pAmountRow->setContentSize(eng::Size(x, height));
}

void DepositGetPlane::setSalaryEnable(int salary) {
    // Stored as given, without the clamping that SalaryDialog does; salaryCallback refuses
    // anything below 1.
    m_nSalary = salary;
    if (m_pCollectItem) m_pCollectItem->setEnabled(salary >= 1);
    if (auto* amount = dynamic_cast<eng::Label*>(m_pAmountRow ? m_pAmountRow->getChildByTag(kTagAmount) : nullptr))
        amount->setString(std::to_string(salary));
    // A number with more digits is wider, so the unit has to move and the row has to be centred
    // again.
    layoutRow();
}

void DepositGetPlane::salaryCallback(eng::Ref*) {
    if (m_nSalary <= 0) return;
    ICore* core = ICore::sharedCore();
    core->takeSalaryDeposit(core->getUserId(), m_nSalary);
}

void DepositGetPlane::chargeCallback(eng::Ref*) { HallInterface::logEvent("button_pay", nullptr); }

void DepositGetPlane::closeCallback(eng::Ref*) {
    // removeFromParent may drop the last reference, so the panel is held until the callback is
    // done.
    const eng::KeepAlive self(this);
    auto* box = dynamic_cast<MoneyBoxPlane*>(getParent());
    // The parent is asked to refresh before the removal, because getParent would return null
    // afterwards. Under a parent of another type the panel just closes.
    if (box && box->isVisible()) box->queryMoneybox();
    removeFromParent();
}

void DepositGetPlane::onEnter() {
    LayerColor::onEnter();
    // Collecting stays off until setSalaryEnable brings the answer, so an amount left from an
    // earlier showing cannot be requested.
    if (m_pCollectItem) m_pCollectItem->setEnabled(false);
    ICore* core = ICore::sharedCore();
    core->querySalaryDeposit(core->getUserId());
}

void DepositGetPlane::onExit() {
    LayerColor::onExit();
    // The next panel's init loads the sheet again, so it need not stay in memory while no panel is
    // shown.
    eng::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kGiftSheet);
    eng::TextureCache::getInstance()->removeTextureForKey("getdeposit_all.pvr.ccz");
}

void DepositGetPlane::registerWithTouchDispatcher() {
    // The last argument makes the handler swallow touches. As onTouchBegan returns true for each
    // one, nothing with a later priority receives them while the panel is up.
    eng::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, kHandlerPriority, true);
}
