// The in-game task dialog: the local tasks of a server list, pages, claims.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/TextFormat.h"
#include "core/Toast.h"
#include "engine/Label.h"
#include "engine/UserDefault.h"
#include "game/panels/TaskDialog.h"
#include "game/panels/tests/PanelsTest.h"
#include "game/rules/MyRequest.h"
#include "game/scenes/Game.h"
#include "tests/support/CapturingClient.h"

namespace {

// Starts from a zeroed record, so a field that is not set here reads 0. `gained` goes into the
// taken mark; its default of 0 means the reward is still unclaimed.
tagTASK_ENTRY entry(int id, int progress, int target, int reward, int gained = 0) {
    tagTASK_ENTRY e{};
    e.nTaskID = id;
    e.nProgress = progress;
    e.nTarget = target;
    e.nReward = reward;
    e.bRewardTaken = gained;
    return e;
}

// Tasks 1..15 in id order; task 3 done (7 of 5), task 7 under way (2 of 10).
tagTASK_INFO allTasks() {
    tagTASK_INFO info{};
    info.nUserID = testsupport::GameSession::kUserId;
    info.nTaskCount = kTaskEntries;
    // Slot i holds id i + 1 with the reward 100 * (i + 1). The two overrides below therefore use
    // slots 2 and 6 for tasks 3 and 7, which keeps the id order.
    for (int i = 0; i < kTaskEntries; ++i) info.tasks[i] = entry(i + 1, 0, 5, 100 * (i + 1));
    info.tasks[2] = entry(3, 7, 5, 300);
    info.tasks[6] = entry(7, 2, 10, 700);
    return info;
}

// Puts a table on the running scene with a capturing client behind its request object, so a test
// can read what the dialog sends through the table.
class TaskDialogTest : public panels::PanelsTest {
protected:
    void SetUp() override {
        PanelsTest::SetUp();
        table_ = Game::create();
        ASSERT_NE(table_, nullptr);
        // The request object works on client_, a member of this fixture. TearDown takes it off the
        // table while client_ still exists.
        table_->setConnect(new CMyRequest(&client_));
        runWith(table_);
    }
    void TearDown() override {
        table_->setConnect(nullptr);
        PanelsTest::TearDown();
    }
    // Opens the dialog on an empty record; the tests hand it a list afterwards. The table holds
    // the dialog as its child, so the returned pointer is good only until the dialog leaves the
    // table.
    TaskDialog* open(const std::vector<int>& ids) {
        tagTASK_INFO none{};
        TaskDialog* dialog = TaskDialog::create(table_, &none, ids);
        table_->addChild(dialog, TaskDialog::kZOrderOnTable, TaskDialog::kTagOnTable);
        frame();
        return dialog;
    }
    // A missing child, or one that is not a label, gives "", so the comparison with a real text
    // fails without a null access.
    static std::string label(TaskDialog* d, int tag) {
        auto* l = dynamic_cast<eng::Label*>(d->frameChild(tag));
        return l ? l->getString() : "";
    }

    testsupport::CapturingClient client_;
    Game* table_ = nullptr;
};

TEST_F(TaskDialogTest, OnlyTheLocalTasksInTheLocalOrderAreKept) {
    // The zeros match nothing, as allTasks has no task with id 0. Two of the five places find a
    // task.
    const std::vector<int> local = {3, 7, 0, 0, 0};
    tagTASK_INFO info = allTasks();
    tagTASK_ENTRY kept[kTaskEntries] = {};
    EXPECT_EQ(TaskDialog::keepLocalTasks(info.tasks, kTaskEntries, local, kept), 2);
    EXPECT_EQ(kept[0].nTaskID, 3);
    EXPECT_EQ(kept[1].nTaskID, 7);
    std::swap(info.tasks[2], info.tasks[6]);  // 7 before 3
    // The kept tasks must follow the local order: 7 now comes first and takes the second local
    // place, so the 3 behind it is dropped and one task remains.
    EXPECT_EQ(TaskDialog::keepLocalTasks(info.tasks, kTaskEntries, local, kept), 1);
    EXPECT_EQ(kept[0].nTaskID, 7);
    // A count beyond the record reads only its 15 entries.
    EXPECT_EQ(TaskDialog::keepLocalTasks(info.tasks, 1000, {1, 2}, kept), 2);
    // A negative count reads no entry.
    EXPECT_EQ(TaskDialog::keepLocalTasks(info.tasks, -3, {1, 2}, kept), 0);
}

// Walks one dialog through list, paging, claim, refused reply and accepted reply. The later steps
// start from the page the earlier ones left, so their order matters.
TEST_F(TaskDialogTest, PagesShowProgressAndClaimThroughTheTable) {
    TaskDialog* dialog = open({3, 7, 0, 0, 0});
    tagTASK_INFO info = allTasks();
    dialog->NTF_TaskInfo(&info);
    EXPECT_EQ(dialog->getPageCount(), 2);
    EXPECT_EQ(dialog->getPage().taskId, 3);
    EXPECT_EQ(dialog->getPage().index, 1);
    // 7 of 5: a full bar and the get button enabled.
    auto* bar = dynamic_cast<eng::Sprite*>(dialog->frameChild(TaskDialog::kTagBar));
    auto* back = dynamic_cast<eng::Sprite*>(dialog->frameChild(TaskDialog::kTagBarBack));
    // The bar stops at the width of its back picture, rounded down; 7 / 5 = 1.4 would run past the
    // end.
    EXPECT_FLOAT_EQ(bar->getTextureRect().size.width, std::floor(back->getContentSize().width));
    EXPECT_TRUE(dialog->menuItem(TaskDialog::kTagGet)->isVisible());
    EXPECT_TRUE(dialog->menuItem(TaskDialog::kTagGet)->isEnabled());
    // The text keeps the raw 7 of 5; the cap applies to the bar.
    EXPECT_EQ(label(dialog, TaskDialog::kTagProgressText), formatTextId("G_TASK_Progress", {7, 5}));
    EXPECT_EQ(label(dialog, TaskDialog::kTagTitle), text("G_TASK_Title3"));
    EXPECT_EQ(label(dialog, TaskDialog::kTagReward), "300");
    // The hint tells of the page that follows: the target 10 and the reward 700 belong to task 7.
    EXPECT_EQ(label(dialog, TaskDialog::kTagHint), formatTextId("G_TASK_Next6", {10, 700}));
    EXPECT_FALSE(dialog->menuItem(TaskDialog::kTagPrev)->isEnabled());
    EXPECT_TRUE(dialog->menuItem(TaskDialog::kTagNext)->isEnabled());
    EXPECT_TRUE(testsupport::saveGalleryShot("task_dialog"));

    // Next page: 2 of 10, the last page, no claim yet.
    dialog->onNext(nullptr);
    EXPECT_EQ(dialog->getPage().taskId, 7);
    EXPECT_FALSE(dialog->menuItem(TaskDialog::kTagGet)->isEnabled());
    // With no page after this one, the hint uses the text that the finished page has as its title.
    EXPECT_EQ(label(dialog, TaskDialog::kTagHint), text("G_TASK_Complete"));
    EXPECT_FALSE(dialog->menuItem(TaskDialog::kTagNext)->isEnabled());
    dialog->onPrev(nullptr);
    EXPECT_EQ(dialog->getPage().taskId, 3);

    // Get: the claim of task 3 through the table, once.
    tapNode(dialog->menuItem(TaskDialog::kTagGet));
    // The button goes off with the tap itself, before a reply arrives, so a second tap cannot
    // claim again.
    EXPECT_FALSE(dialog->menuItem(TaskDialog::kTagGet)->isEnabled());
    // ASSERT and not EXPECT, because the pointer is read just below.
    ASSERT_NE(client_.lastOf(huzimsg::kTaskGain), nullptr);
    int claimed = 0;
    // The task id is an int that lies 20 bytes into the message body.
    std::memcpy(&claimed, client_.lastOf(huzimsg::kTaskGain)->body.data() + 20, sizeof claimed);
    EXPECT_EQ(claimed, 3);
    EXPECT_TRUE(logged("Game_Task_btnGet_Touch"));
    EXPECT_TRUE(logged("Game_task_SelfDrawn"));

    // Refused: the failure toast, the page stays.
    tagTASK_GAIN gain{};
    // nResult stays 0 from the zeroed record, which the dialog takes as a refusal.
    gain.nTaskCount = kTaskEntries;
    std::memcpy(gain.tasks, info.tasks, sizeof gain.tasks);
    gain.nTaskID = 3;
    dialog->NTF_TaskGain(&gain);
    EXPECT_EQ(dialog->getPage().taskId, 3);
    EXPECT_NE(dialog->getChildByTag(Toast::kToastTag), nullptr);

    // Both claimed: the finished page without navigation.
    gain.nResult = 1;
    // Slots 2 and 6 are tasks 3 and 7, the whole local list, so no page is left to show.
    gain.tasks[2].bRewardTaken = 1;
    gain.tasks[6].bRewardTaken = 1;
    dialog->NTF_TaskGain(&gain);
    EXPECT_EQ(dialog->getPage().taskId, TaskDialog::kFinishedTask);
    EXPECT_TRUE(shows(dialog->frameChild(TaskDialog::kTagDayTask), "daytaskcomplete.png"));
    EXPECT_EQ(label(dialog, TaskDialog::kTagTitle), text("G_TASK_Complete"));
    EXPECT_FALSE(dialog->menuItem(TaskDialog::kTagPrev)->isVisible());
    EXPECT_FALSE(dialog->menuItem(TaskDialog::kTagNext)->isVisible());
    EXPECT_FALSE(dialog->menuItem(TaskDialog::kTagGet)->isVisible());
    advance(3.5);
    EXPECT_TRUE(testsupport::saveGalleryShot("task_dialog_finished"));
}

TEST_F(TaskDialogTest, TargetZeroShowsAnEmptyBarAndATapOutsideCloses) {
    TaskDialog* dialog = open({4});
    tagTASK_INFO info{};
    info.nTaskCount = 1;
    // Progress 3 of target 0: the filled share cannot come from 3 / 0, and the expected width is
    // 0.
    info.tasks[0] = entry(4, 3, 0, 50);
    dialog->NTF_TaskInfo(&info);
    auto* bar = dynamic_cast<eng::Sprite*>(dialog->frameChild(TaskDialog::kTagBar));
    EXPECT_FLOAT_EQ(bar->getTextureRect().size.width, 0);
    // A list without the local tasks gives the finished page.
    info.tasks[0].nTaskID = 9;
    dialog->NTF_TaskInfo(&info);
    EXPECT_EQ(dialog->getPage().taskId, TaskDialog::kFinishedTask);
    // The point lies in the corner, outside the dialog. The tap takes the dialog off the table, so
    // `dialog` must not be used after it.
    tap(eng::Point(3, 3));
    EXPECT_EQ(table_->getChildByTag(TaskDialog::kTagOnTable), nullptr);
}

}  // namespace

namespace {

TEST_F(TaskDialogTest, TheTablesButtonsOpenTheirPanelsAndTheTaskRepliesReachTheOpenDialog) {
    // Here the local ids come from the stored settings, not from a list passed in by the test; 3
    // and 7 account for the kept count of 2 below.
    eng::UserDefault::getInstance()->setIntegerForKey("localTask1", 3);
    eng::UserDefault::getInstance()->setIntegerForKey("localTask2", 7);
    // No list kept yet: the dialog opens and the list is asked for.
    table_->menuTaskCallback(nullptr);
    auto* dialog = dynamic_cast<TaskDialog*>(table_->getChildByTag(TaskDialog::kTagOnTable));
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(client_.lastOf(huzimsg::kTaskInfo), nullptr);
    EXPECT_TRUE(logged("Game_Task_btn_Touch"));
    tagTASK_INFO info = allTasks();
    // The reply goes to the table, which has to pass it on to the dialog that is open.
    table_->NTF_TaskInfo(&info);
    EXPECT_EQ(dialog->getPage().taskId, 3);
    EXPECT_EQ(dialog->getKeptCount(), 2);
    // Taken off so that the lookup by tag after the next tap can only find a new dialog.
    dialog->removeFromParent();
    // Kept: shown at once.
    const std::size_t asked = client_.sent.size();
    table_->menuTaskCallback(nullptr);
    dialog = dynamic_cast<TaskDialog*>(table_->getChildByTag(TaskDialog::kTagOnTable));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getPage().taskId, 3);
    // An unchanged count shows that the table used its kept list and sent no second request.
    EXPECT_EQ(client_.sent.size(), asked);

    // Share and chat buttons.
    table_->menuShareCallback(nullptr);
    EXPECT_NE(table_->getChildByTag(10076), nullptr);
    table_->menuMyChatCallback(nullptr);
    EXPECT_NE(table_->getChildByTag(3), nullptr);
}

}  // namespace
