/*
 * Lays out a purchase board from one price table and turns a tap into a call to the game's
 * startSkyPay. A tap arrives either through a menu button and pay, or through onTouchEnded, which
 * tests the price areas itself. Both routes go through buy and then close, while a tap off the
 * board only closes it. The sprite sheet is loaded in init and dropped again in onExit.
 */
#include "framework/SkyPayPlane.h"

#include "core/DepositPackages.h"
#include "core/StringUtils.h"
#include "core/TextFormat.h"
#include "core/TwoPhase.h"
#include "core/VisibleArea.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"
#include "engine/Touch.h"
#include "framework/BaseGame.h"

namespace {

constexpr const char* kSheet = "skypay.plist";
constexpr const char* kTexture = "skypay.pvr.ccz";

}  // namespace

// buttonX and silverX are measured from the board's left edge but areaX from its centre, so moving
// a column means changing all three.
const SkyPayPlane::Price SkyPayPlane::kPrices[4] = {
    {1200, 2, 70, 127, -246},
    {1210, 6, 198, 254, -118},
    {1220, 10, 320, 381, 10},
    {1230, 15, 453, 509, 138},
};

SkyPayPlane* SkyPayPlane::create(BaseGame* game) { return createInited<SkyPayPlane>(game); }

bool SkyPayPlane::init(BaseGame* game) {
    if (!Layer::init()) return false;
    m_pGame = game;
    setTouchEnabled(true);
    setTouchMode(eng::TouchMode::OneByOne);
    setTouchPriority(kTouchPriority);
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet);
    eng::Sprite* board = eng::Sprite::createWithSpriteFrameName("skypay_board.png");
    if (!board) return false;
    board->setPosition(visible_area::center());
    addChild(board, 0, kTagBoard);
    const eng::Size bs = board->getContentSize();
    // The board's top left corner, from its centred position; the offsets below are taken from
    // here.
    const eng::Point p(board->getPositionX() - bs.width / 2, board->getPositionY() + bs.height / 2);

    eng::Menu* menu = eng::Menu::create();
    // With the menu at the origin, item positions are also layer positions, so the labels added to
    // the layer can reuse them.
    menu->setPosition(0, 0);
    for (const Price& price : kPrices) {
        eng::MenuItemImage* item = eng::MenuItemImage::createWithFrames(
            "skypay_pay.png", "skypay_paylight.png", "skypay_paylight.png", this, menu_selector(SkyPayPlane::pay));
        if (!item) continue;
        item->setAnchorPoint(eng::Point(0, 1));
        item->setPosition(p.x + price.buttonX, p.y - 198);
        menu->addChild(item, 0, price.tag);
        eng::Label* label =
            eng::Label::create(formatTextId("G_SKYPAY_VALUE", {price.amount}), "Arial", 28, eng::Size(112, 50),
                               eng::TextHAlignment::Center, eng::TextVAlignment::Center);
        label->setColor(eng::Color3B(218, 255, 193));
        label->setAnchorPoint(eng::Point(0, 0.5f));
        label->setPosition(item->getPositionX(), item->getPositionY() - item->getContentSize().height / 2 + 5);
        addChild(label, 1);
    }
    // One lower than the layer's own priority, so the buttons are offered a touch before the
    // layer, which claims every touch it gets.
    menu->setTouchPriority(kMenuPriority);
    addChild(menu);

    eng::Label* note = eng::Label::create(StringUtils::getStringById("G_TRADE_COMPLETED"), "Arial", 26,
                                          eng::Size(495, 0), eng::TextHAlignment::Left);
    note->setColor(eng::Color3B(140, 155, 67));
    note->setAnchorPoint(eng::Point(0, 0.5f));
    // Subtracting half the height pins the note's top 280 below the board's top however many lines
    // the text wraps to.
    note->setPosition(p.x + 70, p.y - 280 - note->getContentSize().height / 2);
    addChild(note);

    for (const Price& price : kPrices) {
        eng::Label* silver = eng::Label::create(silverText(price.amount), "Arial", 24);
        silver->setColor(eng::Color3B(193, 220, 141));
        silver->setPosition(p.x + price.silverX, p.y + silver->getContentSize().height / 2 - 177);
        addChild(silver, 1);
    }
    return true;
}

std::string SkyPayPlane::silverText(int amount) {
    // The silver the deposit package of that price holds; a price no package
    // has states none rather than a figure it would not buy.
    const int silver = depositpackages::silverForPrice(amount);
    return silver > 0 ? formatTextId("G_SKYPAY_DEPOSIT_VALUE", {silver}) : std::string();
}

int SkyPayPlane::amountOfTag(int tag) {
    for (const Price& price : kPrices)
        if (price.tag == tag) return price.amount;
    return kPrices[0].amount;
}

void SkyPayPlane::pay(eng::Ref* sender) {
    auto* item = dynamic_cast<eng::Node*>(sender);
    buy(amountOfTag(item ? item->getTag() : 0));
    close();
}

void SkyPayPlane::buy(int amount) {
    if (m_pGame) m_pGame->startSkyPay(amount);
}

void SkyPayPlane::close() {
    // A second call finds no parent and does nothing.
    if (!getParent()) return;
    // Leaving the parent may drop the last reference while a member function is still running; the
    // retain and autorelease pair postpones destruction until the pool is drained.
    retain();
    autorelease();
    removeFromParent();
}

// Claiming the touch is what makes onTouchEnded arrive for it.
bool SkyPayPlane::onTouchBegan(eng::Touch*, eng::Event*) { return true; }

void SkyPayPlane::onTouchEnded(eng::Touch* touch, eng::Event*) {
    eng::Node* board = getChildByTag(kTagBoard);
    if (!touch || !board) return;
    if (!board->boundingBox().containsPoint(convertTouchToNodeSpace(touch))) {
        close();
        return;
    }
    // Relative to the board's centre, as areaX is. A tap at (20, 50) lies in 10..118 across and
    // 26..133 up, so it buys 10; one at (-130, 50) falls between two areas and leaves the board
    // open.
    const eng::Point at = board->convertTouchToNodeSpaceAR(touch);
    for (const Price& price : kPrices) {
        if (!eng::Rect(price.areaX, 26, 108, 107).containsPoint(at)) continue;
        if (!m_pGame) return;
        buy(price.amount);
        close();
        return;
    }
}

void SkyPayPlane::onExit() {
    Layer::onExit();
    // The frame cache and the texture cache are separate, so the texture has to be removed under
    // its own name.
    eng::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kSheet);
    eng::TextureCache::getInstance()->removeTextureForKey(kTexture);
}
