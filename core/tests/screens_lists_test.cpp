// Radio menu, remembered-account drop-down and rule panel.
#include <cstring>

#include "core/DropDownBox.h"
#include "core/GameRulePlane.h"
#include "core/RadioMenu.h"
#include "core/UserData.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/ui/ControlButton.h"
#include "tests/support/Gallery.h"
#include "tests/support/ScreensTest.h"

namespace screens {
namespace {

// A menu item reduced to a counter. activate() does not call the base version, so the item works
// without a target.
class RadioItem : public eng::MenuItem {
public:
    static RadioItem* make(float x) {
        auto* item = new RadioItem();
        item->initWithTarget(nullptr, nullptr);
        // With the anchor in the middle, an item at x covers x - 100 to x + 100 and, at height
        // 200, y from 150 to 250.
        item->setContentSize(eng::Size(200, 100));
        item->setAnchorPoint(eng::Point(0.5f, 0.5f));
        item->setPosition(x, 200);
        // Hands the reference from new to the autorelease pool, so the item lives on only if
        // something such as the menu retains it.
        item->autorelease();
        return item;
    }
    void activate() override { ++activations; }
    int activations = 0;
};

enum class Phase { Began, Moved, Ended, Cancelled };
// One event of a touch. There is no y, because the test sends each event at height 200, through
// the middle of the items.
struct Step {
    Phase phase;
    float x;
};

struct RadioCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<int> activations;  // per item A, B, C
    int selection;                 // index of the radio selection afterwards
    std::vector<bool> looks;       // selected look per item afterwards
};

// Centres of the three items, which cover 100 to 300, 400 to 600 and 700 to 900. The gaps keep a
// point from hitting two items, and 1100 lies beyond the last one.
constexpr float A = 200, B = 500, C = 800, NONE = 1100;

class RadioMenuTest : public ScreensTest, public ::testing::WithParamInterface<RadioCase> {};

TEST_P(RadioMenuTest, TouchSequence) {
    const RadioCase& c = GetParam();
    RadioItem* items[3] = {RadioItem::make(A), RadioItem::make(B), RadioItem::make(C)};
    // The closing nullptr ends the variable argument list. Without it the call would read past the
    // items.
    CCRadioMenu* menu = CCRadioMenu::create(items[0], items[1], items[2], nullptr);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
    // Puts the menu at the origin, so the item positions are also the screen positions used for
    // the touches.
    menu->setPosition(0, 0);
    // Each case starts with item A both chosen and drawn as chosen. The two are set by separate
    // calls and checked separately afterwards.
    menu->setSelectedItem_(items[0]);
    items[0]->selected();
    runWith(menu);

    eng::TouchDispatcher* touches = director()->getTouchDispatcher();
    // Events go straight to the dispatcher under touch id 1, which allows slides and cancelled
    // touches that a plain tap cannot express.
    for (const Step& s : c.steps) {
        const eng::Point p(s.x, 200);
        switch (s.phase) {
        case Phase::Began: touches->touchBegan(1, p); break;
        case Phase::Moved: touches->touchMoved(1, p); break;
        case Phase::Ended: touches->touchEnded(1, p); break;
        case Phase::Cancelled: touches->touchCancelled(1, p); break;
        }
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(items[i]->activations, c.activations[i]) << c.name << ": activations of item " << i;
        EXPECT_EQ(items[i]->isSelected(), c.looks[i]) << c.name << ": look of item " << i;
    }
    EXPECT_EQ(menu->getSelectedItem(), items[c.selection]) << c.name;
    // However the touch ended, refused and cancelled ones included, the menu must be idle again. A
    // leftover pressed item or state would spill into the next touch.
    EXPECT_EQ(menu->getPressedItem(), nullptr) << c.name;
    EXPECT_EQ(menu->getState(), eng::Menu::State::Waiting) << c.name;
}

// Sliding is what separates the cases: with a move event from A to B the menu follows the finger
// and B is activated, but an end on C without a move to C before it chooses nothing.
INSTANTIATE_TEST_SUITE_P(
    Sequences, RadioMenuTest,
    ::testing::Values(RadioCase{"pressing the selected item activates it again",
                                {{Phase::Began, A}, {Phase::Ended, A}},
                                {1, 0, 0},
                                0,
                                {true, false, false}},
                      RadioCase{"pressing another item moves the selection",
                                {{Phase::Began, B}, {Phase::Ended, B}},
                                {0, 1, 0},
                                1,
                                {false, true, false}},
                      RadioCase{"sliding onto another item selects it",
                                {{Phase::Began, A}, {Phase::Moved, B}, {Phase::Ended, B}},
                                {0, 1, 0},
                                1,
                                {false, true, false}},
                      RadioCase{"sliding off every item activates the last one slid over",
                                {{Phase::Began, A}, {Phase::Moved, B}, {Phase::Moved, NONE}, {Phase::Ended, NONE}},
                                {0, 1, 0},
                                1,
                                {false, true, false}},
                      RadioCase{"ending on another item than the pressed one chooses nothing",
                                {{Phase::Began, B}, {Phase::Ended, C}},
                                {0, 0, 0},
                                0,
                                {true, false, false}},
                      RadioCase{"ending on another item after pressing the selection keeps its look",
                                {{Phase::Began, A}, {Phase::Ended, C}},
                                {0, 0, 0},
                                0,
                                {true, false, false}},
                      RadioCase{"a cancelled touch gives the look back",
                                {{Phase::Began, B}, {Phase::Moved, C}, {Phase::Cancelled, C}},
                                {0, 0, 0},
                                0,
                                {true, false, false}},
                      RadioCase{"a touch off every item is refused",
                                {{Phase::Began, NONE}, {Phase::Ended, B}},
                                {0, 0, 0},
                                0,
                                {true, false, false}}));

// The second finger goes down and up on A while the first is still held on B. It must neither
// activate A nor disturb the first touch, which then chooses B as usual.
TEST_F(ScreensTest, RadioMenuTracksOneTouchAtATime) {
    RadioItem* a = RadioItem::make(A);
    RadioItem* b = RadioItem::make(B);
    CCRadioMenu* menu = CCRadioMenu::create(a, b, nullptr);
    menu->setPosition(0, 0);
    menu->setSelectedItem_(a);
    a->selected();
    runWith(menu);
    eng::TouchDispatcher* touches = director()->getTouchDispatcher();
    touches->touchBegan(1, eng::Point(B, 200));
    touches->touchBegan(2, eng::Point(A, 200));
    touches->touchEnded(2, eng::Point(A, 200));
    EXPECT_EQ(a->activations, 0);
    touches->touchEnded(1, eng::Point(B, 200));
    EXPECT_EQ(b->activations, 1);
    EXPECT_EQ(menu->getSelectedItem(), b);
}

// ---- drop-down list of remembered accounts

class RecordingDropDown : public OnDropDownBoxListener {
public:
    void onDropDownBox(const char* name, bool saved, const char* password) override {
        // Packs the three arguments into one string, with + for a saved password and - for none:
        // "bob", true and "x" become "bob+x".
        picked.push_back(std::string(name) + (saved ? "+" : "-") + password);
    }
    void onDeleteItem(eng::Size& size) override { sizes.push_back(size); }
    void onDeleteItemName(const char* name) override { deletedNames.push_back(name); }

    std::vector<std::string> picked;
    std::vector<eng::Size> sizes;
    std::vector<std::string> deletedNames;
};

// The accounts go into storage through remember(), and open() then builds a box that works on
// records_. Tests must therefore call remember() first, and can read the effect of a deletion
// directly in records_.
class DropDownTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        std::memset(records_, 0, sizeof records_);
        loadSheet("base_all.plist");
    }

    // Remembers accounts name1..nameN; odd ones with their password saved.
    static void remember(int n) {
        for (int i = 1; i <= n; ++i) {
            const std::string name = "name" + std::to_string(i);
            // Odd numbers save their password, so three accounts give name1 and name3 with one and
            // name2 without. A failed assertion leaves this helper only, and the calling test
            // carries on.
            ASSERT_TRUE(UserData::saveUserList20(name.c_str(), 1000 + i, i % 2 == 1, ("pass" + name).c_str()));
        }
    }

    // Returns null if the box cannot be created, so callers check the result before using it.
    DropDownBox* open() {
        DropDownBox* box = DropDownBox::create(&listener_, records_);
        if (!box) return nullptr;
        box->setPosition(300, 100);
        runWith(box);
        // Set on the box alone. The table and the delete buttons take their own priorities from
        // it, -135 and -136.
        box->setTouchPriority(-134);
        return box;
    }

    static eng::TableView* tableOf(DropDownBox* box) {
        return dynamic_cast<eng::TableView*>(box->getChildByTag(DropDownBox::kTagTable));
    }
    static eng::Size backgroundSize(DropDownBox* box) {
        return box->getChildByTag(DropDownBox::kTagBackground)->getContentSize();
    }
    // The cell must hold a label under the row name tag, as the result of the cast is used without
    // a check.
    static std::string rowName(eng::TableViewCell* cell) {
        return dynamic_cast<eng::Label*>(cell->getChildByTag(DropDownBox::kTagRowName))->getString();
    }
    // The row that shows the name, among the rows in view.
    static eng::TableViewCell* rowOf(DropDownBox* box, const std::string& name) {
        eng::TableView* table = tableOf(box);
        // Indexes without a cell in view give null and are skipped, so a name that is scrolled out
        // of sight is not found.
        for (unsigned i = 0; i < 8; ++i)
            if (eng::TableViewCell* cell = table->cellAtIndex(i))
                if (rowName(cell) == name) return cell;
        return nullptr;
    }

    _tagUSERLIST_USER20 records_[UserData::kMaxAccounts];
    RecordingDropDown listener_;
};

TEST_F(DropDownTest, WithoutAccountsTheListIsOneRowHighAndEmpty) {
    DropDownBox* box = open();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getCount(), 0);
    EXPECT_EQ(backgroundSize(box), eng::Size(440, 78));
    EXPECT_EQ(box->getContentSize(), eng::Size(440, 78));
    // Each row adds 78 to the background and 68 to the table view, so one row gives 78 and 68, two
    // give 156 and 136, and three give 234 and 204.
    EXPECT_EQ(tableOf(box)->getViewSize(), eng::Size(440, 68));
    EXPECT_EQ(tableOf(box)->usedCellCount(), 0u);
    ASSERT_NE(box->getScrollBar(), nullptr);
    // The scroll bar exists even for an empty list and is merely hidden.
    EXPECT_FALSE(box->getScrollBar()->isVisible());
}

TEST_F(DropDownTest, FiveAccountsShowThreeRowsAndScroll) {
    remember(5);
    DropDownBox* box = open();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getCount(), 5);
    EXPECT_EQ(backgroundSize(box), eng::Size(440, 234));
    EXPECT_EQ(tableOf(box)->getViewSize(), eng::Size(440, 204));
    // The content keeps the height of all five rows, 390, while the view shows 204 of it. The
    // remaining 186 is what can be scrolled.
    EXPECT_EQ(tableOf(box)->getContentSize().height, 5 * 78);
    EXPECT_EQ(director()->getTouchDispatcher()->getPriority(box), -134);
    // The order runs from the inside out: delete button at -136, table at -135, box at -134. Each
    // part thus gets a touch before the one that contains it.
    EXPECT_EQ(director()->getTouchDispatcher()->getPriority(tableOf(box)), -135);
    eng::TableViewCell* first = tableOf(box)->cellAtIndex(0);
    ASSERT_NE(first, nullptr);
    auto* remove = dynamic_cast<eng::ControlButton*>(first->getChildByTag(DropDownBox::kTagRowDelete));
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->getTouchPriority(), -136);
    // The list claims touches inside itself only (it spans 300..740 x 100..334).
    eng::Touch inside(7, eng::Point(500, 300));
    eng::Touch outside(8, eng::Point(500, 350));
    // The handler is called directly and without an event. The box is 234 high from y 100, so y
    // 300 lies within its upper edge at 334 and y 350 lies above it.
    EXPECT_TRUE(box->onTouchBegan(&inside, nullptr));
    EXPECT_FALSE(box->onTouchBegan(&outside, nullptr));
    EXPECT_TRUE(testsupport::saveGalleryShot("account_list"));
}

TEST_F(DropDownTest, DeletingARowFromItsOwnButtonShrinksTheList) {
    remember(3);
    DropDownBox* box = open();
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->getCount(), 3);
    // Copied into a string, because the deletion changes the records and this slot will then hold
    // something else.
    const std::string second = records_[1].szUsername;
    // The row is found by its text, so the test does not rely on the table and the records sharing
    // one order.
    eng::TableViewCell* row = rowOf(box, second);
    ASSERT_NE(row, nullptr);
    eng::Node* remove = row->getChildByTag(DropDownBox::kTagRowDelete);
    tap(worldCenterOf(remove));
    frame();

    EXPECT_EQ(listener_.deletedNames, std::vector<std::string>{second});
    ASSERT_EQ(listener_.sizes.size(), 1u);
    EXPECT_EQ(listener_.sizes[0], eng::Size(440, 156));
    EXPECT_EQ(box->getCount(), 2);
    EXPECT_EQ(backgroundSize(box), eng::Size(440, 156));
    EXPECT_EQ(box->getContentSize(), eng::Size(440, 156));
    EXPECT_EQ(tableOf(box)->getViewSize(), eng::Size(440, 136));
    // The table must still be one step ahead of the box after the list has changed its size.
    EXPECT_EQ(director()->getTouchDispatcher()->getPriority(tableOf(box)), -135);
    for (int i = 0; i < 2; ++i) EXPECT_NE(std::string(records_[i].szUsername), second);
    // Records after the deleted one move up, so the two that remain fill slots 0 and 1, and slot 2
    // must not keep a stale copy.
    EXPECT_EQ(records_[2].szUsername[0], '\0') << "the last used record is cleared";

    // The account is forgotten in storage too.
    int count = 0, last = 0;
    // A separate zeroed array, so the answer comes from storage and not from the records the box
    // has already changed.
    _tagUSERLIST_USER20 stored[UserData::kMaxAccounts] = {};
    UserData::getUserList20(count, last, stored);
    EXPECT_EQ(count, 2);
    for (int i = 0; i < count; ++i) EXPECT_NE(std::string(stored[i].szUsername), second);
}

TEST_F(DropDownTest, DeletingTheLastAccountLeavesOneEmptyRow) {
    remember(1);
    DropDownBox* box = open();
    ASSERT_NE(box, nullptr);
    eng::TableViewCell* row = tableOf(box)->cellAtIndex(0);
    ASSERT_NE(row, nullptr);
    tap(worldCenterOf(row->getChildByTag(DropDownBox::kTagRowDelete)));
    frame();
    EXPECT_EQ(box->getCount(), 0);
    EXPECT_EQ(records_[0].nUserID, 0);
    EXPECT_EQ(backgroundSize(box), eng::Size(440, 78));
    EXPECT_EQ(tableOf(box)->usedCellCount(), 0u);
    // The height does not change, since an empty list is still drawn one row high, but the
    // listener is told the size all the same.
    EXPECT_EQ(listener_.sizes, std::vector<eng::Size>{eng::Size(440, 78)});
    EXPECT_EQ(listener_.deletedNames, std::vector<std::string>{"name1"});
}

TEST_F(DropDownTest, DeletingANameNoLongerListedOnlyReportsTheName) {
    remember(2);
    DropDownBox* box = open();
    ASSERT_NE(box, nullptr);
    eng::TableViewCell* row = tableOf(box)->cellAtIndex(0);
    const std::string name = rowName(row);
    // Changes the record behind the box's back while the row still shows the old name, so the
    // search for that name finds nothing.
    std::memset(records_[0].szUsername, 0, sizeof records_[0].szUsername);
    std::strcpy(records_[0].szUsername, "someone else");
    // Called directly with the button as sender, which is what the box has to work out the row
    // from.
    box->deleteItem(row->getChildByTag(DropDownBox::kTagRowDelete), eng::kControlEventTouchUpInside);
    EXPECT_EQ(box->getCount(), 2);
    EXPECT_TRUE(listener_.sizes.empty());
    EXPECT_EQ(listener_.deletedNames, std::vector<std::string>{name});
}

TEST_F(DropDownTest, PickingARowReportsThatAccountAndCloses) {
    remember(3);  // two of them with a saved password
    int savedSeen = 0;
    // Of three accounts just one has no saved password, so rows 1 and 2 include a saved one in
    // whatever order the list comes. The check on savedSeen relies on this.
    for (unsigned index : {1u, 2u}) {
        listener_.picked.clear();
        // Picking closes the box, so each pass opens another one, and the record is read after
        // that.
        DropDownBox* box = open();
        ASSERT_NE(box, nullptr);
        eng::TableViewCell* row = tableOf(box)->cellAtIndex(index);
        ASSERT_NE(row, nullptr);
        const _tagUSERLIST_USER20& record = records_[index];
        savedSeen += record.nSavePassword == 1 ? 1 : 0;
        const std::string expected =
            std::string(record.szUsername) + (record.nSavePassword == 1 ? "+" : "-") + std::string(record.szPassword);
        // Away from the delete button, so the table takes the touch.
        tap(row->convertToWorldSpace(eng::Point(300, 39)));
        EXPECT_EQ(listener_.picked, std::vector<std::string>{expected}) << "row " << index;
        // Checked before the next frame, because a box without a parent may not outlive it.
        EXPECT_EQ(box->getParent(), nullptr);
        frame();
    }
    EXPECT_GE(savedSeen, 1);
    EXPECT_EQ(games_.events, (std::vector<int>{13, 13}));
}

TEST_F(ScreensTest, RulePanelDragsItsPictureWithinBounds) {
    GameRulePlane* plane = GameRulePlane::create(eng::Size(1000, 600));
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(plane->getContentSize(), eng::Size(1000, 600));
    eng::Node* picture = plane->getChildByTag(GameRulePlane::kTagPicture);
    ASSERT_NE(picture, nullptr);
    // The picture hangs by the middle of its top edge: 500 is half the panel's width and 600 is
    // the panel's top.
    EXPECT_EQ(picture->getPosition(), eng::Point(500, 600));
    runWith(plane);
    eng::TouchDispatcher* touches = director()->getTouchDispatcher();
    // The picture is 1200 high; its top starts at the panel's top (600).
    struct Move {
        float touchY;
        float pictureY;
    };
    touches->touchBegan(1, eng::Point(500, 300));
    // Each move counts from the previous touch point, even after a refusal: from 730 to 752 adds
    // 22 to 1200. Too far down is cut back to the limit, as 800 - 400 = 400 becomes 600, whereas
    // too far up is dropped whole, so 1200 + 30 leaves 1200.
    for (const Move& m : {Move{500, 800},      // dragged up by 200
                          Move{100, 600},      // down by 400, but the top stays at the panel's top
                          Move{500, 1000},     // up by 400
                          Move{700, 1200},     // the bottom reaches 0
                          Move{730, 1200},     // the bottom would rise to 30: refused
                          Move{752, 1222}}) {  // the bottom at 22 is allowed
        touches->touchMoved(1, eng::Point(500, m.touchY));
        EXPECT_EQ(picture->getPositionY(), m.pictureY) << "after the move to " << m.touchY;
        EXPECT_EQ(picture->getPositionX(), 500);
    }
    touches->touchEnded(1, eng::Point(500, 752));
    // A move outside the picture drags nothing.
    touches->touchBegan(2, eng::Point(1100, 300));
    // Had this touch been taken, the picture would have followed it down by 200, from 1222 to
    // 1022.
    touches->touchMoved(2, eng::Point(1100, 100));
    EXPECT_EQ(picture->getPositionY(), 1222);
    touches->touchEnded(2, eng::Point(1100, 100));
    EXPECT_TRUE(testsupport::saveGalleryShot("rule_panel"));
}

TEST_F(ScreensTest, RulePanelNeedsItsPicture) {
    // Points the file lookup at a folder meant to lack the picture. Creation must then fail as a
    // whole and not give a panel with nothing in it.
    eng::FileUtils::getInstance()->setSearchPaths({"assets/norle"});
    EXPECT_EQ(GameRulePlane::create(eng::Size(100, 100)), nullptr);
}

}  // namespace
}  // namespace screens
