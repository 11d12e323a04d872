/*
 * Checks the node tree and the basic objects around it: child order, coordinate conversion,
 * entering and leaving, visiting, containers and notifications. Some tests build a tree that
 * belongs to no scene, which is enough for order and geometry; those about running or drawing hand
 * a scene to the director and run a frame first. Ownership is tested by comparing reference counts
 * with a count read beforehand, since new objects may also be held by the autorelease pool. The
 * notification test uses listeners on the stack and removes their observers before they go out of
 * scope.
 */
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/NotificationCenter.h"
#include "engine/Objects.h"
#include "engine/tests/EngineTest.h"

namespace {

using eng::Point;
using eng::Rect;
using eng::Size;
using engtest::EngineTest;

class NodeTest : public EngineTest {};

// Reads the children in their stored order, so comparing tags compares the order itself.
std::vector<int> tagsOf(const eng::Node* parent) {
    std::vector<int> tags;
    for (const eng::Node* c : parent->getChildren()) tags.push_back(c->getTag());
    return tags;
}

TEST_F(NodeTest, ChildrenAreOrderedByZThenArrivalAndFoundByTag) {
    auto* root = eng::Node::create();
    root->addChild(eng::Node::create(), 5, 1);
    root->addChild(eng::Node::create(), -1, 2);
    root->addChild(eng::Node::create(), 5, 3);
    root->addChild(eng::Node::create(), 0, 4);
    // Sorted by z: -1 (tag 2), 0 (tag 4), then the two at 5 in order of arrival (tags 1 and 3).
    EXPECT_EQ(tagsOf(root), (std::vector<int>{2, 4, 1, 3}));

    eng::Node* one = root->getChildByTag(1);
    root->reorderChild(one, 5);  // re-ordering makes it the newest of its z
    EXPECT_EQ(tagsOf(root), (std::vector<int>{2, 4, 3, 1}));
    // -5 is below the -1 of tag 2, so tag 1 moves to the front.
    one->setZOrder(-5);
    EXPECT_EQ(tagsOf(root), (std::vector<int>{1, 2, 4, 3}));

    EXPECT_EQ(root->getChildByTag(99), nullptr);
    root->removeChildByTag(4);
    root->removeChildByTag(99);  // nothing there: nothing happens
    EXPECT_EQ(tagsOf(root), (std::vector<int>{1, 2, 3}));
    // A node with a parent cannot be added elsewhere.
    auto* other = eng::Node::create();
    other->addChild(one);
    // The second addChild is refused and leaves the first parent in place.
    EXPECT_EQ(one->getParent(), root);
    root->removeAllChildren();
    EXPECT_EQ(root->getChildrenCount(), 0u);
}

// The parent doubles and shifts by (100, 50), and the child's anchor lies (20, 10) inside its own
// box. Each expected value follows from these two facts.
TEST_F(NodeTest, TransformsBoundingBoxesAndSpaceConversions) {
    auto* parent = eng::Node::create();
    parent->setPosition(Point(100, 50));
    parent->setScale(2);
    auto* child = eng::Node::create();
    child->setContentSize(Size(40, 20));
    child->setAnchorPoint(Point(0.5f, 0.5f));
    child->setPosition(Point(10, 10));
    parent->addChild(child);

    // In the parent's space: position (10, 10) less the anchor offset (20, 10) gives the corner
    // (-10, 0).
    EXPECT_EQ(child->boundingBox(), Rect(-10, 0, 40, 20));
    // Scaled and shifted: 100 + 2 * -10 = 80 and 50 + 2 * 0 = 50, with the size doubled to 80 by
    // 40.
    EXPECT_EQ(child->getWorldBoundingBox(), Rect(80, 50, 80, 40));
    EXPECT_TRUE(child->convertToWorldSpace(Point(0, 0)).fuzzyEquals(Point(80, 50)));
    // The AR variants measure from the anchor instead of the corner: 100 + 2 * 10 = 120 and 50 + 2
    // * 10 = 70.
    EXPECT_TRUE(child->convertToWorldSpaceAR(Point(0, 0)).fuzzyEquals(Point(120, 70)));
    // The way back: (120 - 100) / 2 = 10 and (70 - 50) / 2 = 10 in the parent, then less the
    // corner (-10, 0) gives (20, 10).
    EXPECT_TRUE(child->convertToNodeSpace(Point(120, 70)).fuzzyEquals(Point(20, 10)));
    EXPECT_TRUE(child->convertToNodeSpaceAR(Point(120, 70)).fuzzyEquals(Point(0, 0)));

    // Rotation is clockwise in degrees about the anchor.
    child->setRotation(90);
    // A quarter turn makes the 40 by 20 box 20 wide and 40 high around (10, 10), so its corner is
    // (10 - 10, 10 - 20).
    EXPECT_TRUE(child->boundingBox().origin.fuzzyEquals(Point(0, -10)));
    // Clockwise, the point (10, 0) turns to (0, -10); from the anchor at (120, 70) and doubled,
    // that is (120, 50).
    EXPECT_TRUE(child->convertToWorldSpaceAR(Point(10, 0)).fuzzyEquals(Point(120, 50)));

    // A layer's position is its bottom-left corner even though its anchor is the centre.
    auto* layer = eng::Layer::create();
    layer->setPosition(Point(5, 5));
    EXPECT_EQ(layer->boundingBox(), Rect(5, 5, 1280, 720));
}

TEST_F(NodeTest, EnterAndExitReachTheWholeSubtreeAndUserObjectsAreRetained) {
    auto* scene = eng::Scene::create();
    auto* a = eng::Node::create();
    auto* b = eng::Node::create();
    a->addChild(b);
    scene->addChild(a);
    director()->runWithScene(scene);
    frame();
    EXPECT_TRUE(a->isRunning());
    EXPECT_TRUE(b->isRunning());
    auto* late = eng::Node::create();
    b->addChild(late);  // added to a running tree: enters at once
    EXPECT_TRUE(late->isRunning());
    a->retain();  // the scene held the only reference
    // Passing false leaves out the cleanup, yet the whole subtree must still stop running.
    a->removeFromParentAndCleanup(false);
    EXPECT_FALSE(b->isRunning());
    EXPECT_FALSE(late->isRunning());

    auto* box = eng::String::create("data");
    // Taken as a base because the count of a created object may include references not made here;
    // only the differences below matter.
    const unsigned refs = box->getReferenceCount();
    a->setUserObject(box);
    EXPECT_EQ(box->getReferenceCount(), refs + 1);
    a->setUserObject(nullptr);
    EXPECT_EQ(box->getReferenceCount(), refs);
    // Pairs with the retain() above.
    a->release();
}

TEST_F(NodeTest, VisitSkipsHiddenSubtrees) {
    auto* scene = eng::Scene::create();
    auto* shown = eng::Node::create();
    auto* hidden = eng::Node::create();
    hidden->addChild(eng::Node::create());
    hidden->setVisible(false);
    scene->addChild(shown);
    scene->addChild(hidden);
    director()->runWithScene(scene);
    frame();
    // Of the four nodes, the hidden one and its child are skipped.
    EXPECT_EQ(eng::Node::visitedNodeCount(), 2u);  // the scene and the shown node
}

TEST_F(NodeTest, ArrayAndDictionaryRetainTheirElements) {
    auto* s = eng::String::createWithFormat("%d-%s", 7, "x");
    EXPECT_EQ(s->getString(), "7-x");
    const unsigned base = s->getReferenceCount();
    auto* arr = eng::Array::createWithCapacity(6);
    arr->addObject(s);
    // The same object may be in the array twice, and each entry holds its own reference.
    arr->addObject(s);
    arr->addObject(nullptr);  // refused
    EXPECT_EQ(arr->count(), 2u);
    EXPECT_EQ(s->getReferenceCount(), base + 2);
    // Takes out one of the two entries, not both.
    arr->removeObject(s);
    EXPECT_EQ(arr->count(), 1u);
    auto* dict = eng::Dictionary::create();
    dict->setObject(s, "k");
    // Keys may be strings or integers in the same dictionary.
    dict->setObject(eng::Integer::create(3), 3);
    EXPECT_EQ(dict->valueForKey("k"), "7-x");
    EXPECT_EQ(dynamic_cast<eng::Integer*>(dict->objectForKey(3))->getValue(), 3);
    EXPECT_EQ(dict->objectForKey("missing"), nullptr);
    dict->setObject(eng::String::create("other"), "k");  // replacing releases the old value
    // The array's remaining entry is the one reference above the base; the dictionary has let go
    // of its own.
    EXPECT_EQ(s->getReferenceCount(), base + 1);
    EXPECT_EQ(eng::dynamicCast<eng::String>(static_cast<eng::Ref*>(arr->lastObject())), s);
    // A mismatched type gives null, not a wrongly typed pointer.
    EXPECT_EQ(eng::dynamicCast<eng::Array>(static_cast<eng::Ref*>(s)), nullptr);
}

// Writes down what it hears as text, so order and payload can be compared in one go.
class Listener : public eng::Ref {
public:
    std::vector<std::string> heard;
    void onDeal(void*) { heard.push_back("deal"); }
    // Reads the posted object as an int without a check, so register it just for notifications
    // that carry one.
    void onCard(void* obj) { heard.push_back("card " + std::to_string(*static_cast<int*>(obj))); }
    void onceOnly(void*) {
        heard.push_back("once");
        // Changes the observer list while that list is being notified. Two listeners use this
        // under one name, so a removal that made the loop skip an entry would lose the second
        // "once".
        eng::NotificationCenter::getInstance()->removeObserver(this, "Once");
    }
};

TEST_F(NodeTest, NotificationsReachObserversByNameAndObjectFilter) {
    auto* nc = eng::NotificationCenter::getInstance();
    Listener a, b;
    int card = 17, other = 3;
    nc->addObserver(&a, notification_selector(Listener::onDeal), "DealDone");
    nc->addObserver(&a, notification_selector(Listener::onDeal), "DealDone");  // no duplicate
    // The last argument is a filter on the posted object: &other does not match &card, so that
    // post never reaches onCard.
    nc->addObserver(&b, notification_selector(Listener::onCard), "ConsoleThrowOneCard", &card);
    nc->addObserver(&a, notification_selector(Listener::onceOnly), "Once");
    nc->addObserver(&b, notification_selector(Listener::onceOnly), "Once");

    nc->postNotification("DealDone");
    nc->postNotification("ConsoleThrowOneCard", &other);  // filtered out
    nc->postNotification("ConsoleThrowOneCard", &card);
    nc->postNotification("Once");
    nc->postNotification("Once");  // both removed themselves while notified
    nc->postNotification("Nobody");
    EXPECT_EQ(a.heard, (std::vector<std::string>{"deal", "once"}));
    EXPECT_EQ(b.heard, (std::vector<std::string>{"card 17", "once"}));

    // One is left for a: the repeated registration was not added and the "Once" observer removed
    // itself. For b the filtered card observer is left.
    EXPECT_EQ(nc->removeAllObservers(&a), 1);
    EXPECT_EQ(nc->removeAllObservers(&b), 1);
    nc->postNotification("DealDone");
    EXPECT_EQ(a.heard.size(), 2u);
}

}  // namespace
