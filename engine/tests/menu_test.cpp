/*
 * Drives menus with simulated touches and checks which items fire, what they look like meanwhile
 * and who gets a touch first. Touches go straight into the touch dispatcher, which offers them by
 * handler priority; a menu that takes one finds the item under it and calls the item's target or
 * callback on release. The fixture's target records the tag of each sender, so a test reads the
 * presses as a list of numbers in order. The toggle and label tests skip touches and work on the
 * items directly.
 */
#include <string>
#include <vector>

#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "engine/tests/EngineTest.h"

namespace {

using eng::Point;
using eng::Size;

// Presses are stored in the order they arrive, as tags, so items that share this target need
// different tags to be told apart. The sender is cast without a check and must be a Node.
class Target : public eng::Ref {
public:
    std::vector<int> pressed;
    void onPress(eng::Ref* sender) { pressed.push_back(static_cast<eng::Node*>(sender)->getTag()); }
};

// A plain sprite of the size (no texture needed) as an item picture.
eng::Sprite* box(float w, float h) {
    eng::Sprite* s = eng::Sprite::create();
    s->setTextureRect(eng::Rect(0, 0, w, h));
    return s;
}

class MenuTest : public engtest::EngineTest {
protected:
    // The base set-up goes first, as the scene is started on the director that the tests share.
    void SetUp() override {
        EngineTest::SetUp();
        scene = runEmptyScene();
    }
    // Plays one whole touch with id 1. When end differs from p, the finger goes down at p and is
    // let go at end.
    void tap(const Point& p, const Point& end) {
        auto* td = director()->getTouchDispatcher();
        td->touchBegan(1, p);
        td->touchMoved(1, end);
        td->touchEnded(1, end);
    }
    void tap(const Point& p) { tap(p, p); }
    eng::Scene* scene = nullptr;
    // Lives in the fixture, so the address given to the items holds for the whole test body.
    Target target;
};

// With corner anchors and the menu at the origin, item rectangles are window coordinates: a covers
// x 199 to 299 and b covers x 563 to 663, both y 10 to 60.
TEST_F(MenuTest, ItemsAreHitByTheirRectangleAtTheDefaultMenuPriority) {
    auto* a = eng::MenuItemSprite::create(box(100, 50), box(100, 50), nullptr, &target, menu_selector(Target::onPress));
    auto* b =
        eng::MenuItemSprite::create(box(100, 50), box(100, 50), box(100, 50), &target, menu_selector(Target::onPress));
    a->setTag(11);
    b->setTag(12);
    a->setAnchorPoint(Point(0, 0));
    b->setAnchorPoint(Point(0, 0));
    a->setPosition(Point(199, 10));
    b->setPosition(Point(563, 10));
    eng::Menu* menu = eng::Menu::create(a, b, nullptr);
    menu->setPosition(Point(0, 0));
    scene->addChild(menu);
    EXPECT_EQ(director()->getTouchDispatcher()->getPriority(menu), eng::kMenuHandlerPriority);
    EXPECT_EQ(eng::kMenuHandlerPriority, -128);

    tap(Point(250, 30));
    // y 59 is just inside the top edge of b at 60.
    tap(Point(600, 59));
    tap(Point(400, 30));  // between the items: nothing
    EXPECT_EQ(target.pressed, (std::vector<int>{11, 12}));

    // Released elsewhere: the item loses its selected look and does not fire.
    auto* td = director()->getTouchDispatcher();
    // Sent step by step rather than with tap(), so the item can be looked at between the press and
    // the release.
    td->touchBegan(1, Point(250, 30));
    EXPECT_TRUE(a->isSelected());
    EXPECT_FALSE(a->getNormalImage()->isVisible());
    EXPECT_TRUE(a->getSelectedImage()->isVisible());
    td->touchMoved(1, Point(900, 300));
    EXPECT_FALSE(a->isSelected());
    td->touchEnded(1, Point(900, 300));
    EXPECT_EQ(target.pressed.size(), 2u);

    // A disabled item shows its disabled picture and ignores touches.
    b->setEnabled(false);
    // Works for b because it was given a third picture; a was created with none.
    EXPECT_TRUE(b->getDisabledImage()->isVisible());
    EXPECT_FALSE(b->getNormalImage()->isVisible());
    tap(Point(600, 30));
    // A hidden menu (or one under a hidden parent) takes no touches.
    menu->setVisible(false);
    tap(Point(250, 30));
    menu->setVisible(true);
    // The menu itself is visible again here, so the next tap tests the hidden parent alone.
    scene->setVisible(false);
    tap(Point(250, 30));
    scene->setVisible(true);
    // One check for the three taps above: on the disabled item, on the hidden menu and under the
    // hidden scene.
    EXPECT_EQ(target.pressed.size(), 2u);
    tap(Point(250, 30));
    // Shows that the touches were refused because of the hiding, and that the menu works again
    // without being re-added.
    EXPECT_EQ(target.pressed.size(), 3u);
}

// Handlers with a lower priority number are asked first, and a claimed touch goes no further. At
// -129 the layer comes before the menu's default -128; at -130 the menu comes before the layer.
TEST_F(MenuTest, HandlerPriorityDecidesBetweenAMenuAndAModalLayer) {
    class Modal : public eng::Layer {
    public:
        ENG_CREATE_FUNC(Modal)
        int touches = 0;
        // Claims a touch wherever it lands, which is what keeps it from the handlers behind.
        bool onTouchBegan(eng::Touch*, eng::Event*) override {
            ++touches;
            return true;
        }
    };
    auto* item = eng::MenuItemSprite::create(box(100, 100), nullptr, nullptr, &target, menu_selector(Target::onPress));
    item->setTag(1);
    auto* menu = eng::Menu::create(item, nullptr);  // centred on the window
    auto* modal = Modal::create();
    modal->setTouchEnabled(true);
    modal->setTouchPriority(-129);
    scene->addChild(menu);
    scene->addChild(modal);
    tap(Point(640, 360));
    EXPECT_EQ(modal->touches, 1);
    EXPECT_TRUE(target.pressed.empty());
    menu->setHandlerPriority(-130);  // controls of a panel sit above it
    tap(Point(640, 360));
    EXPECT_EQ(target.pressed, (std::vector<int>{1}));
    // Still 1 from the first tap: the menu took the second one before the layer was asked.
    EXPECT_EQ(modal->touches, 1);
}

// The toggle's two items differ in width, 40 and 60, so its content size tells which one is
// showing.
TEST_F(MenuTest, ToggleCyclesAndLabelItemsFollowTheirLabel) {
    auto* on = eng::MenuItemSprite::create(box(40, 40), nullptr);
    auto* off = eng::MenuItemSprite::create(box(60, 40), nullptr);
    auto* toggle = eng::MenuItemToggle::createWithTarget(&target, menu_selector(Target::onPress), on, off, nullptr);
    toggle->setTag(115);
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    EXPECT_EQ(toggle->getContentSize(), Size(40, 40));
    // Moves on to the next item and then reports to the target; from the last item it wraps round,
    // so two calls go 0, 1, 0.
    toggle->activate();
    EXPECT_EQ(toggle->getSelectedIndex(), 1u);
    EXPECT_EQ(toggle->selectedItem(), off);
    EXPECT_EQ(toggle->getContentSize(), Size(60, 40));
    toggle->activate();
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    toggle->setSelectedIndex(1);
    // Two entries for two activations: setting the index by hand changes the item without calling
    // the target.
    EXPECT_EQ(target.pressed, (std::vector<int>{115, 115}));

    eng::Label* text = eng::Label::create("Start", "Arial", 32);
    auto* item = eng::MenuItemLabel::create(text, &target, menu_selector(Target::onPress));
    EXPECT_EQ(item->getContentSize(), text->getContentSize());
    item->setString("A much longer title");
    // The label grows with the longer text, and the item has to follow it or its touch area would
    // keep the old width.
    EXPECT_EQ(item->getContentSize(), text->getContentSize());
    item->setEnabled(false);
    EXPECT_EQ(text->getColor(), eng::Color3B(126, 126, 126));
    item->setEnabled(true);
    // Enabling gives back the colour the label had before it was greyed.
    EXPECT_EQ(text->getColor(), eng::colors::white);
}

TEST_F(MenuTest, AMenuRemovedByItsOwnCallbackIsSafe) {
    eng::Menu* menu = nullptr;
    auto* item = eng::MenuItemSprite::create(box(100, 100), nullptr);
    int calls = 0;
    // Captures menu by reference because the menu does not exist yet; it is assigned below, before
    // the first tap can run this.
    item->setCallback([&](eng::Ref*) {
        ++calls;
        // Runs while the dispatcher is still delivering the end of the touch, so the menu and its
        // item are removed in the middle of their own call.
        menu->removeFromParent();
    });
    menu = eng::Menu::create(item, nullptr);
    scene->addChild(menu);
    tap(Point(640, 360));
    // Gives the pool a chance to drop its references before the same spot is tapped again; the
    // menu pointer is not used after this.
    frame();
    tap(Point(640, 360));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(director()->getTouchDispatcher()->handlerCount(), 0u);
}

}  // namespace
