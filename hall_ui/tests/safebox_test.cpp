// The safe-box dialog against a recording owner.
#include <string>
#include <vector>

#include "core/StringUtils.h"
#include "core/Toast.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/NotificationCenter.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Scale9Sprite.h"
#include "hall/ICore.h"
#include "hall_ui/MoneyBoxPlane.h"
#include "hall_ui/SalaryDialog.h"
#include "tests/support/Gallery.h"
#include "tests/support/ScreensTest.h"

namespace screens {
namespace {

// Stands in for the dialog's owner and writes each callback down as one line of text, in order of
// arrival. Comparing the whole list therefore checks the kind of call, its values, the order, and
// that nothing else was sent.
class RecordingSafeBox : public SafeBoxListener {
public:
    void onTransferDeposit(int amount) override { calls.push_back("save " + std::to_string(amount)); }
    void onMoveSaveDeposit(int amount, int key) override {
        calls.push_back("take " + std::to_string(amount) + " key " + std::to_string(key));
    }
    void onGetRndKey() override { calls.push_back("key?"); }
    // The only callback with an answer: the dialog shows the returned number as the new game sum.
    // A test that books a move sets bookedDeposit first, or the label would read 0.
    int onUpdateDeposit(int amount, int direction) override {
        calls.push_back("book " + std::to_string(amount) + " dir " + std::to_string(direction));
        return bookedDeposit;
    }
    void onQueryDeposit() override { calls.push_back("query"); }

    std::vector<std::string> calls;
    int bookedDeposit = 0;
};

class SafeBoxTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        // The program's scale: the art's pixels are 1.5 design units.
        director()->setContentScaleFactor(480.0f / 720.0f);
    }
    // Puts a new layer on stage for each dialog, so a test can open several in turn. The listener
    // and the parent layer are separate things here: calls go to the recorder, while the dialog
    // hangs on the layer under tag 5, by which a test can look for it after it closes.
    MoneyBoxPlane* open(int safeBox, int game, int take = 0, int save = 0) {
        owner_ = eng::Layer::create();
        runWith(owner_);
        MoneyBoxPlane* box = MoneyBoxPlane::create(safeBox, game, take, save, &owner);
        if (box) owner_->addChild(box, 101, 5);
        return box;
    }
    static std::string labelText(eng::Node* parent, int tag) {
        auto* l = dynamic_cast<eng::Label*>(parent->getChildByTag(tag));
        return l ? l->getString() : "<none>";
    }
    static eng::Node* item(MoneyBoxPlane* box, int tag) {
        return box->getChildByTag(MoneyBoxPlane::kTagMenu)->getChildByTag(tag);
    }
    // The cast is used unchecked, so the tag must belong to a menu item of the dialog.
    static bool enabled(MoneyBoxPlane* box, int tag) {
        return dynamic_cast<eng::MenuItem*>(item(box, tag))->isEnabled();
    }
    // Reads the first label of the toast on this node. The two fallback texts keep "no toast was
    // shown" apart from "a toast without a label" in a failed comparison.
    static std::string toastOn(eng::Node* node) {
        eng::Node* toast = node->getChildByTag(Toast::kToastTag);
        if (!toast) return "<none>";
        for (eng::Node* child : toast->getChildren())
            if (auto* l = dynamic_cast<eng::Label*>(child)) return l->getString();
        return "<no label>";
    }
    // Builds the sum as the dialog writes it after an update. On opening, the labels hold the bare
    // number instead, so "1200" is expected there and unit(3000) after a change.
    static std::string unit(int n) {
        char out[64];
        std::snprintf(out, sizeof out, StringUtils::getStringById("HLS_SAFEBOX_DEPOSIT_UNIT"), n);
        return out;
    }

    // Declared in the fixture, so it outlives the dialogs that were given its address.
    RecordingSafeBox owner;
    eng::Layer* owner_ = nullptr;
};

TEST_F(SafeBoxTest, ShowsBothSumsAndPrefillsTheAmount) {
    struct Case {
        int game, take, save;
        const char* prefill;
    };
    // A take amount is used first: 300 wins over the save amount of 900. With no take, the save
    // amount is cut to what the game holds, so 9000 becomes 5000. With neither, the box stays
    // empty rather than showing 0.
    for (const Case& c : {Case{8000, 300, 900, "300"}, Case{5000, 0, 9000, "5000"}, Case{8000, 0, 0, ""}}) {
        MoneyBoxPlane* box = open(1200, c.game, c.take, c.save);
        ASSERT_NE(box, nullptr);
        EXPECT_STREQ(box->getAmountBox()->getText(), c.prefill);
        EXPECT_EQ(labelText(box, MoneyBoxPlane::kTagSafeBoxSum), "1200");
        EXPECT_EQ(labelText(box, MoneyBoxPlane::kTagGameSum), std::to_string(c.game));
    }
    EXPECT_TRUE(testsupport::saveGalleryShot("safe_box"));
    EXPECT_TRUE(owner.calls.empty()) << "the owner asks for the balance itself";
}

TEST_F(SafeBoxTest, SaveKeepsFiveThousandInTheGame) {
    // The game sum sits exactly on the limit: saving 1 would leave 4999 and is refused, while
    // saving 0 leaves 5000 and goes out.
    MoneyBoxPlane* box = open(0, 5000);
    ASSERT_NE(box, nullptr);
    int clicks = 0;
    // Counts the notification sent at each press. It is expected for refused presses too, so the
    // three below make 3 although only one reaches the owner.
    eng::NotificationCenter::getInstance()->addObserver(
        owner_, [&](void*) { ++clicks; }, "RoomScene::onSafeBoxClick");

    box->sureSave(nullptr);
    EXPECT_EQ(toastOn(box), text("HLS_SAFEBOX_TAKE")) << "empty amount";
    box->getAmountBox()->setText("1");
    box->sureSave(nullptr);
    char refused[256];
    std::snprintf(refused, sizeof refused, StringUtils::getStringById("HLS_SAFEBOX_MINDEPOSIT"), 5000);
    EXPECT_EQ(toastOn(box), refused);
    EXPECT_TRUE(owner.calls.empty());

    box->getAmountBox()->setText("0");
    box->sureSave(nullptr);
    EXPECT_EQ(owner.calls, std::vector<std::string>{"save 0"});
    EXPECT_FALSE(enabled(box, MoneyBoxPlane::kTagSaveItem));
    // A little more than the two seconds, so the timer has certainly run out by the check.
    advance(2.05);
    EXPECT_TRUE(enabled(box, MoneyBoxPlane::kTagSaveItem)) << "re-enabled after 2 s whatever the reply";
    EXPECT_EQ(clicks, 3);
    EXPECT_EQ(games_.events, (std::vector<int>{43, 43, 43}));
    // The observer holds a reference to the local counter, so it has to go before the test
    // returns; a later notification would write to a variable that no longer exists.
    eng::NotificationCenter::getInstance()->removeAllObservers(owner_);
}

TEST_F(SafeBoxTest, TakeFromAProtectedBoxWaitsForTheKey) {
    // Nothing has marked the box as protected yet, so the first take goes straight to the owner
    // with key 0. The safe-box sum of 0 does not hold it back here.
    MoneyBoxPlane* box = open(0, 8000);
    ASSERT_NE(box, nullptr);
    box->getAmountBox()->setText("700");
    box->sureDeposit(nullptr);
    EXPECT_EQ(owner.calls, std::vector<std::string>{"take 700 key 0"});
    EXPECT_FALSE(enabled(box, MoneyBoxPlane::kTagTakeItem));

    owner.calls.clear();
    // The second argument, 1, marks the box as protected. From here on a take opens the password
    // prompt and the owner hears nothing until the password is confirmed.
    box->updateBoxDeposit(3000, 1);
    EXPECT_EQ(labelText(box, MoneyBoxPlane::kTagSafeBoxSum), unit(3000));
    box->getAmountBox()->setText("900");
    box->sureDeposit(nullptr);
    EXPECT_TRUE(owner.calls.empty()) << "nothing goes out before the password";
    ASSERT_NE(box->getChildByTag(MoneyBoxPlane::kTagPasswordPrompt), nullptr);
    // A double tap of the prompt's sure button asks for one key, and a
    // repeated key answer sends no second take.
    auto* prompt = dynamic_cast<PasswordPlane*>(box->getChildByTag(MoneyBoxPlane::kTagPasswordPrompt));
    ASSERT_NE(prompt, nullptr);
    dynamic_cast<eng::EditBox*>(prompt->getChildByTag(PasswordPlane::kTagPasswordBox))->setText("12345678");
    prompt->onSure(nullptr);
    prompt->onSure(nullptr);
    EXPECT_EQ(owner.calls, std::vector<std::string>{"key?"});
    // The number is the random key the owner asked for. The dialog joins it with the typed
    // password and only then sends the take; the first answer uses up the waiting take, so the
    // second finds none.
    box->moveDeposit(4242);
    box->moveDeposit(4242);
    // The expected key comes from the same core function, so the test checks which key and
    // password are joined and not the formula itself.
    const int expected = ICore::sharedCore()->calculateKeyResult(4242, "12345678");
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"key?", "take 900 key " + std::to_string(expected)}));
    // A third press, still inside the pause, must add neither a key request nor a take, so the
    // list stays at two entries.
    prompt->onSure(nullptr);
    EXPECT_EQ(owner.calls.size(), 2u) << "quiet for as long after the take as a button";
    // The take refused (a wrong password): after that pause the player may
    // try again.
    advance(2.05);
    // The password is handed straight to the dialog this time, without the prompt. It differs in
    // its last digit, so the take below shows that the new password is used and not the one kept
    // from before.
    box->onPasswordListener("12345679");
    EXPECT_EQ(owner.calls.back(), "key?");
    // The pause runs out before the key arrives. The waiting take must survive that, as the end of
    // the pause only allows new presses.
    advance(2.05);
    box->moveDeposit(77);
    EXPECT_EQ(owner.calls.back(),
              "take 900 key " + std::to_string(ICore::sharedCore()->calculateKeyResult(77, "12345679")))
        << "the key answered late still takes once";
}

TEST_F(SafeBoxTest, ButtonsAndSumsSitInTheirPanels) {
    MoneyBoxPlane* box = open(1200, 8000);
    ASSERT_NE(box, nullptr);
    eng::Node* background = box->getChildByTag(MoneyBoxPlane::kTagBackground);
    ASSERT_NE(background, nullptr);
    eng::Node* lower = nullptr;
    // The lower panel has no tag, so it is found by type among the background's children; if there
    // were several such sprites, the last one would be taken.
    for (eng::Node* child : background->getChildren())
        if (dynamic_cast<eng::Scale9Sprite*>(child)) lower = child;
    ASSERT_NE(lower, nullptr);
    // Buttons, panel and labels have different parents, so their own positions cannot be compared.
    // Both corners are carried to world space, which also takes in any scale on the way; the
    // result fits nodes that are not rotated.
    auto world = [](eng::Node* n) {
        const eng::Point lo = n->convertToWorldSpace(eng::Point(0, 0));
        const eng::Point hi = n->convertToWorldSpace(eng::Point(n->getContentSize().width, n->getContentSize().height));
        return eng::Rect(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
    };
    // Shared edges count as inside, so a button may touch the panel's border.
    auto inside = [](const eng::Rect& inner, const eng::Rect& outer) {
        return inner.getMinX() >= outer.getMinX() && inner.getMaxX() <= outer.getMaxX() &&
               inner.getMinY() >= outer.getMinY() && inner.getMaxY() <= outer.getMaxY();
    };
    const eng::Rect panel = world(lower);
    const eng::Rect amount = world(box->getAmountBox());
    for (int tag : {MoneyBoxPlane::kTagSaveItem, MoneyBoxPlane::kTagTakeItem}) {
        const eng::Rect button = world(item(box, tag));
        EXPECT_TRUE(inside(button, panel)) << tag << ": the button stays inside the lower panel";
        EXPECT_FALSE(button.intersectsRect(amount)) << tag << ": apart from the amount box";
    }
    EXPECT_LT(world(item(box, MoneyBoxPlane::kTagSaveItem)).getMaxX(), amount.getMinX()) << "save on the left";
    // The title's band: every sum and its heading lies below the title.
    float titleBottom = 0;
    // The title is known by its text alone. If no label carries it, the bottom stays 0 and the
    // assertion stops the test before the others are measured against it.
    for (eng::Node* child : box->getChildren())
        if (auto* l = dynamic_cast<eng::Label*>(child))
            if (l->getString() == text("HLS_ROOM_SAFEBOX")) titleBottom = world(l).getMinY();
    ASSERT_GT(titleBottom, 0);
    const eng::Rect dialog = world(background);
    for (eng::Node* child : box->getChildren())
        if (auto* l = dynamic_cast<eng::Label*>(child)) {
            if (l->getString() == text("HLS_ROOM_SAFEBOX")) continue;
            EXPECT_LT(world(l).getMaxY(), titleBottom) << l->getString();
            EXPECT_TRUE(inside(world(l), dialog)) << l->getString();
        }
}

TEST_F(SafeBoxTest, SuccessfulMovesUpdateTheSumsAndClose) {
    struct Case {
        bool take;
        int safeAfter;
        const char* booked;
    };
    // Both cases move 700 with 3000 in the box and 8000 in the game. A take leaves 3000 - 700 =
    // 2300 and 8700, booked with direction 0; a save leaves 3700 and 7300, booked with direction
    // 1.
    for (const Case& c : {Case{true, 2300, "book 700 dir 0"}, Case{false, 3700, "book 700 dir 1"}}) {
        owner.calls.clear();
        MoneyBoxPlane* box = open(3000, 8000);
        ASSERT_NE(box, nullptr);
        // Success takes the dialog off its parent, which drops the parent's reference. Without
        // this one the object could be gone before its sums and labels are read; the release at
        // the end of the round pairs with it.
        box->retain();
        box->getAmountBox()->setText("700");
        owner.bookedDeposit = c.take ? 8700 : 7300;
        if (c.take) {
            box->sureDeposit(nullptr);
            // Each move has its own success call: updateMoveDeposit ends a take,
            // updateTransferDeposit without an argument ends a save. Both work with the amount
            // still in the box, so it is set before the press.
            box->updateMoveDeposit();
        } else {
            box->sureSave(nullptr);
            box->updateTransferDeposit();
        }
        EXPECT_EQ(owner.calls.back(), c.booked);
        EXPECT_EQ(box->getSafeBoxSum(), c.safeAfter);
        EXPECT_EQ(labelText(box, MoneyBoxPlane::kTagSafeBoxSum), unit(c.safeAfter));
        EXPECT_EQ(labelText(box, MoneyBoxPlane::kTagGameSum), unit(owner.bookedDeposit));
        EXPECT_EQ(box->getParent(), nullptr);
        EXPECT_EQ(toastOn(owner_), text("HLS_OPERATE_SUCCEED")) << "the toast shows on the owner";
        box->release();
    }
}

TEST_F(SafeBoxTest, AmountBoxIsCorrectedWhenEditingEnds) {
    MoneyBoxPlane* box = open(500, 8000);
    ASSERT_NE(box, nullptr);
    struct Case {
        const char* typed;
        const char* shown;
    };
    // The text is put right when return is pressed: below zero becomes 0, a number too large for
    // an int stops at 2147483647, leading zeros go, and an empty box stays empty instead of
    // turning into 0.
    for (const Case& c : {Case{"-5", "0"}, Case{"99999999999", "2147483647"}, Case{"007", "7"}, Case{"", ""}}) {
        box->getAmountBox()->enterText(c.typed);
        box->getAmountBox()->pressReturn();
        EXPECT_STREQ(box->getAmountBox()->getText(), c.shown) << c.typed;
    }
    box->getAmountBox()->enterText("-5");
    box->getAmountBox()->pressReturn();
    EXPECT_EQ(toastOn(box), text("HLS_SAFEBOX_NEGATIVE"));

    // This amount is measured against the safe-box sum, so 900 is cut to the 500 there. The call
    // after it fills in a save, where the 8000 in the game leaves 900 as it is.
    box->updateEditDeposit(900);
    EXPECT_STREQ(box->getAmountBox()->getText(), "500") << "cut to the safe-box sum";
    box->updateTransferDeposit(900);
    EXPECT_STREQ(box->getAmountBox()->getText(), "900");
    box->queryMoneybox();
    EXPECT_EQ(owner.calls, std::vector<std::string>{"query"});
}

TEST_F(SafeBoxTest, ANegativeAmountNeverReachesARequest) {
    // Both sums are large, so neither the balance nor the 5000 kept in the game could be the
    // reason for a refusal; only the sign is left.
    MoneyBoxPlane* box = open(9000, 90000);
    ASSERT_NE(box, nullptr);
    // Member pointers run the same checks on the save and the take button. setText skips the
    // correction made at the end of editing, so the press itself has to catch the minus sign and
    // set the box to 0.
    for (auto press : {&MoneyBoxPlane::sureSave, &MoneyBoxPlane::sureDeposit}) {
        // Typed, the button pressed before editing ended.
        box->getAmountBox()->setText("-4000");
        (box->*press)(nullptr);
        EXPECT_EQ(toastOn(box), text("HLS_SAFEBOX_NEGATIVE"));
        EXPECT_STREQ(box->getAmountBox()->getText(), "0");
    }
    box->updateEditDeposit(-20);
    EXPECT_STREQ(box->getAmountBox()->getText(), "0");
    box->updateBoxDeposit(-500, 0);
    EXPECT_EQ(box->getSafeBoxSum(), 0) << "a negative balance from the server shows as none";
    EXPECT_TRUE(owner.calls.empty());
}

TEST_F(SafeBoxTest, TheDepositGiftPanelFollowsTheSalary) {
    MoneyBoxPlane* box = open(0, 8000);
    ASSERT_NE(box, nullptr);
    // Opens the gift panel as a child of the dialog. The panel starts with its collect item off
    // and gets the salary later through updatePlaneSalary.
    box->getDeposit(nullptr);
    auto* gift = dynamic_cast<DepositGetPlane*>(box->getChildByTag(MoneyBoxPlane::kTagDepositGift));
    ASSERT_NE(gift, nullptr);
    ASSERT_NE(gift->getCollectItem(), nullptr);
    EXPECT_FALSE(gift->getCollectItem()->isEnabled()) << "until the salary is known";
    struct Case {
        int salary;
        bool enabled;
    };
    // The order takes the item on, off, and on again, so an enabled state that merely stuck would
    // be noticed. Zero and a negative salary both leave nothing to collect.
    for (const Case& c : {Case{1, true}, Case{0, false}, Case{-3, false}, Case{250, true}}) {
        box->updatePlaneSalary(c.salary);
        EXPECT_EQ(gift->getCollectItem()->isEnabled(), c.enabled) << c.salary;
    }
    // Read after the loop, so it shows the last salary passed, 250.
    auto* amount = dynamic_cast<eng::Label*>(gift->getAmountRow()->getChildByTag(DepositGetPlane::kTagAmount));
    EXPECT_EQ(amount->getString(), "250");
    gift->closeCallback(nullptr);
    EXPECT_EQ(box->getChildByTag(MoneyBoxPlane::kTagDepositGift), nullptr);
    // The list holds this one entry for the whole test, so opening the panel and setting the
    // salary asked the owner for nothing.
    EXPECT_EQ(owner.calls, std::vector<std::string>{"query"}) << "closing refreshes the balance";
    box->updatePlaneSalary(5);  // no panel: nothing
}

TEST_F(SafeBoxTest, TouchOutsideTheBoxClosesIt) {
    MoneyBoxPlane* box = open(0, 8000);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(director()->getTouchDispatcher()->getPriority(box), MoneyBoxPlane::kHandlerPriority);
    // The first point lies on the dialog and leaves it open; the second, near the corner, lies
    // outside. Afterwards the layer is searched by tag 5, because the box pointer may no longer be
    // valid once the dialog has closed.
    tap(eng::Point(640, 150));
    EXPECT_EQ(box->getParent(), owner_);
    tap(eng::Point(60, 60));
    EXPECT_EQ(owner_->getChildByTag(5), nullptr);
    EXPECT_TRUE(games_.events.empty()) << "no event when it closes from outside";
}

TEST_F(SafeBoxTest, ButtonsWorkAboveTheDialogsOwnHandler) {
    MoneyBoxPlane* box = open(0, 8000);
    ASSERT_NE(box, nullptr);
    box->getAmountBox()->setText("6000");
    // A real touch at the item's centre goes through the dispatcher, unlike the direct handler
    // calls in the other tests. It would fail if the dialog's own touch handler took the touch
    // before the menu.
    tap(worldCenterOf(item(box, MoneyBoxPlane::kTagTakeItem)));
    EXPECT_EQ(owner.calls, std::vector<std::string>{"take 6000 key 0"});
    // A take records event 44, where a save records 43.
    EXPECT_EQ(games_.events, std::vector<int>{44});
}

}  // namespace
}  // namespace screens
