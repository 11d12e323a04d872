/*
 * Shows the day's tasks one page at a time, with progress, reward and a button to claim it. openOn
 * adds the dialog to the table's node and either fills it from a kept list or asks the server;
 * replies come back through forwardInfo and forwardGain, which find the dialog by its tag. A list
 * is cut down to the tasks in m_localIds and stored in m_kept, showSlot copies one entry to
 * m_page, and UpdateTaskData draws that page. When no unclaimed task is left, UpdateTaskFinish
 * shows the closing view instead.
 */
#include "game/panels/TaskDialog.h"

#include <algorithm>
#include <cstring>

#include "core/HallInterface.h"
#include "core/NumberLabel.h"
#include "core/StringUtils.h"
#include "core/TextFormat.h"
#include "core/Toast.h"
#include "core/TwoPhase.h"
#include "core/VisibleArea.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"
#include "engine/UserDefault.h"
#include "engine/ui/Scale9Sprite.h"
#include "framework/CocoUtil.h"
#include "game/panels/GameAudio.h"
#include "game/panels/TablePanelHost.h"

namespace {

const eng::Color3B kBlue(157, 210, 250);
const eng::Color3B kGold(254, 220, 90);

// The position is in the frame's coordinates. The tag is how the update methods find the label
// again, since no pointers to labels are kept.
eng::Label* frameLabel(eng::Node* frame, const std::string& text, float size, const eng::Color3B& colour,
                       const eng::Point& anchor, const eng::Point& at, int z, int tag) {
    eng::Label* label = eng::Label::create(text, "Arial", size);
    label->setColor(colour);
    label->setAnchorPoint(anchor);
    label->setPosition(at);
    frame->addChild(label, z, tag);
    return label;
}

// Builds a numbered text id, so "G_TASK_Title%d" with 3 gives "G_TASK_Title3". The buffer is ample
// for the ids used here, and snprintf would cut a longer one instead of writing past the end.
std::string textId(const char* format, int n) {
    char id[48];
    std::snprintf(id, sizeof id, format, n);
    return id;
}

}  // namespace

TaskDialog* TaskDialog::create(TablePanelHost* owner, tagTASK_INFO* info, const std::vector<int>& localIds) {
    return createInited<TaskDialog>(owner, info, localIds);
}

// Reads the keys localTask1 to localTask5. A key that was never stored yields 0, which later
// matches nothing because keepLocalTasks skips entries with id 0.
std::vector<int> TaskDialog::localTaskIds() {
    std::vector<int> ids;
    for (int n = 1; n <= 5; ++n)
        ids.push_back(eng::UserDefault::getInstance()->getIntegerForKey(("localTask" + std::to_string(n)).c_str(), 0));
    return ids;
}

TaskDialog* TaskDialog::openOn(TablePanelHost* owner, tagTASK_INFO* kept, bool keptValid) {
    if (!owner) return nullptr;
    TaskDialog* dialog = create(owner, kept, localTaskIds());
    if (!dialog) return nullptr;
    dialog->setPosition(0, 0);
    // Must come before the request below, since forwardInfo looks the dialog up by this tag under
    // the table's node.
    owner->panelParent()->addChild(dialog, kZOrderOnTable, kTagOnTable);
    // The kept list was already given to create, but init only prepares the page and the buttons;
    // this call is what writes the page into the labels.
    if (keptValid) dialog->NTF_TaskInfo(kept);
    else owner->requestTaskInfo();
    HallInterface::logEvent("Game_Task_btn_Touch", nullptr);
    return dialog;
}

// A reply that arrives after the dialog was closed finds no child with the tag, or one of another
// type; the cast then gives null and the reply is dropped.
void TaskDialog::forwardInfo(TablePanelHost* owner, tagTASK_INFO* info) {
    if (auto* dialog = owner ? dynamic_cast<TaskDialog*>(owner->panelParent()->getChildByTag(kTagOnTable)) : nullptr)
        dialog->NTF_TaskInfo(info);
}

void TaskDialog::forwardGain(TablePanelHost* owner, tagTASK_GAIN* gain) {
    if (auto* dialog = owner ? dynamic_cast<TaskDialog*>(owner->panelParent()->getChildByTag(kTagOnTable)) : nullptr)
        dialog->NTF_TaskGain(gain);
}

// Copies the entries whose ids are in localIds to the front of kept and returns how many there
// are. The result follows the order of entries: localIds {2, 4, 5} and entries 1 to 5 give the
// tasks 2, 4, 5 and a count of 3. The kept array must have room for kTaskEntries.
int TaskDialog::keepLocalTasks(const tagTASK_ENTRY* entries, int count, const std::vector<int>& localIds,
                               tagTASK_ENTRY* kept) {
    int k = 0;
    // The count comes with the message, so it is held between 0 and the array size: -2 becomes 0,
    // and a count that is too large cannot lead the loop past the end.
    count = std::max(0, std::min(count, kTaskEntries));
    const int slots = std::min<int>(static_cast<int>(localIds.size()), kTaskEntries);
    for (int e = 0; e < count && k < slots; ++e) {
        if (entries[e].nTaskID == 0) continue;
        for (int j = k; j < slots; ++j) {
            if (localIds[static_cast<std::size_t>(j)] != entries[e].nTaskID) continue;
            kept[k++] = entries[e];
            break;
        }
    }
    return k;
}

bool TaskDialog::init(TablePanelHost* owner, tagTASK_INFO* info, const std::vector<int>& localIds) {
    m_pOwner = owner;
    if (!initWithColor(eng::Color4B(0, 0, 0, 50))) return false;
    setTouchMode(eng::TouchMode::OneByOne);
    setTouchPriority(-129);
    setTouchEnabled(true);
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet);
    eng::Sprite* frame = eng::Sprite::createWithSpriteFrameName("task_frame.png");
    if (!frame) return false;
    const eng::Point v = visible_area::center();
    frame->setPosition(v.x, v.y + 40);
    addChild(frame, 0, kTagFrame);
    const float fw = frame->getContentSize().width;
    const float fh = frame->getContentSize().height;

    eng::Menu* menu = eng::Menu::create();
    menu->setPosition(0, 0);
    // One below the layer's -129, so the buttons are served before the layer, which closes the
    // dialog on touches outside the frame.
    menu->setTouchPriority(-130);
    frame->addChild(menu, 4, kTagMenu);
    // The two buttons for the reward share one spot at the bottom. They start hidden, and
    // UpdateTaskData then shows one or the other depending on whether the reward was taken.
    const struct {
        int tag;
        const char* normal;
        const char* pushed;
        const char* gray;
        eng::SEL_MenuHandler action;
        eng::Point anchor;
        eng::Point at;
        bool shown;
    } buttons[] = {
        {kTagClose, "task_closebtn_normal.png", "task_closebtn_pushed.png", "task_closebtn_gray.png",
         menu_selector(TaskDialog::onClose), eng::Point(0.5f, 0.5f), eng::Point(fw - 25, fh - 100), true},
        {kTagGet, "task_getbtn_normal.png", "task_getbtn_pushed.png", "task_getbtn_gray.png",
         menu_selector(TaskDialog::onGet), eng::Point(0.5f, 0), eng::Point(fw / 2, 60), false},
        {kTagGetted, "task_getted_normal.png", "task_getted_pushed.png", "task_getted_gray.png",
         menu_selector(TaskDialog::onGetted), eng::Point(0.5f, 0), eng::Point(fw / 2, 60), false},
        {kTagPrev, "task_prev.png", "task_prev2.png", "task_prev3.png", menu_selector(TaskDialog::onPrev),
         eng::Point(0.5f, 0.5f), eng::Point(65, fh / 2), true},
        {kTagNext, "task_next.png", "task_next2.png", "task_next3.png", menu_selector(TaskDialog::onNext),
         eng::Point(0.5f, 0.5f), eng::Point(fw - 65, fh / 2), true},
    };
    for (const auto& b : buttons) {
        eng::MenuItemSprite* item = CCocoUtil::createMenuItem(this, b.action, b.normal, b.pushed, b.gray);
        // A button without art is left out and the dialog still opens; later code reaches the
        // buttons through menuItem and tests for null.
        if (!item) continue;
        item->setAnchorPoint(b.anchor);
        item->setPosition(b.at);
        item->setVisible(b.shown);
        if (!b.shown) item->setEnabled(false);
        menu->addChild(item, 0, b.tag);
    }
    if (eng::Scale9Sprite* bottom = eng::Scale9Sprite::createWithSpriteFrameName("task_bottom.png")) {
        const eng::Size ls = getContentSize();
        bottom->setAnchorPoint(eng::Point(0, 0));
        bottom->setPreferredSize(eng::Size(700, 210));
        bottom->setPosition(ls.width / 2 - 600, ls.height / 2 - 350 + 165);
        frame->addChild(bottom, 0);
    }

    // Has to be set before SetTaskInfo, which filters the list by these ids and takes the page
    // count from their number.
    m_localIds = localIds;
    SetTaskInfo(info);
    // Only makes the button visible. It stays disabled, as set above, until UpdateTaskData
    // compares progress with target.
    if (m_page.taskId != kFinishedTask) setVisible(kTagGet, true);
    CreateTask();
    return true;
}

// Creates the labels empty and the page digits hidden, each under its tag, for UpdateTaskData to
// fill. The frame is used unchecked, so init may call this only after adding it.
void TaskDialog::CreateTask() {
    eng::Node* frame = getChildByTag(kTagFrame);
    const float fw = frame->getContentSize().width;
    if (eng::Sprite* day = eng::Sprite::createWithSpriteFrameName("daytask.png")) {
        day->setPosition(fw / 2, 440);
        frame->addChild(day, 1, kTagDayTask);
    }
    const struct {
        int tag;
        float x;
    } pages[] = {{kTagPageIndex, fw / 2 + 40}, {kTagPageCount, fw / 2 + 110}};
    for (const auto& p : pages) {
        if (NumberLabel* digits = NumberLabel::create(kSheet, "activity.png", "daytask_")) {
            digits->setAnchorPoint(eng::Point(0.5f, 0.5f));
            digits->setPosition(p.x, 440);
            digits->setVisible(false);
            frame->addChild(digits, 2, p.tag);
        }
    }
    frameLabel(frame, StringUtils::getStringById("G_TASK_ProgressTitle"), 26, kBlue, eng::Point(0, 0.5f),
               eng::Point(fw / 2 - 300, 220), 0, kTagProgressTitle);
    for (const auto& bar :
         {std::make_pair(kTagBarBack, "progressbarBK.png"), std::make_pair(kTagBar, "progressbarForm.png")}) {
        eng::Sprite* sprite = eng::Sprite::createWithSpriteFrameName(bar.second);
        if (!sprite) continue;
        // Anchored on the left so that the bar grows to the right when its width changes.
        sprite->setAnchorPoint(eng::Point(0, 0.5f));
        sprite->setPosition(fw / 2 - 160, 220);
        frame->addChild(sprite, 1, bar.first);
        // The full width is remembered because UpdateTaskData narrows the sprite itself, after
        // which its size no longer tells how wide a full bar is.
        if (bar.first == kTagBar) m_fBarWidth = sprite->getContentSize().width;
    }
    frameLabel(frame, "", 26, kBlue, eng::Point(0.5f, 0.5f), eng::Point(fw / 2 + 55, 220), 4, kTagProgressText);
    frameLabel(frame, "", 32, kBlue, eng::Point(0.5f, 1), eng::Point(fw / 2 - 30, 355), 0, kTagTitle);
    frameLabel(frame, "", 32, kGold, eng::Point(0, 1), eng::Point(fw / 2, 355), 2, kTagTarget);
    frameLabel(frame, "", 32, kBlue, eng::Point(0.5f, 1), eng::Point(fw / 2 - 30, 298), 0, kTagRewardCaption);
    frameLabel(frame, "", 32, kGold, eng::Point(0.5f, 1), eng::Point(fw / 2 - 3, 298), 2, kTagReward);
    frameLabel(frame, "", 26, eng::Color3B(230, 227, 0), eng::Point(0.5f, 0.5f), eng::Point(fw / 2, 40), 0, kTagHint);
}

// Null when the frame or the child is absent, so callers can update whatever parts exist.
eng::Node* TaskDialog::frameChild(int tag) const {
    eng::Node* frame = getChildByTag(kTagFrame);
    return frame ? frame->getChildByTag(tag) : nullptr;
}

eng::MenuItem* TaskDialog::menuItem(int tag) const {
    eng::Node* menu = frameChild(kTagMenu);
    return menu ? dynamic_cast<eng::MenuItem*>(menu->getChildByTag(tag)) : nullptr;
}

// The buttons are children of the menu and everything else is a child of the frame, so the tag
// decides where to look. A new button has to be added to this list or it will not be found.
void TaskDialog::setVisible(int tag, bool visible) {
    eng::Node* node = tag == kTagGet || tag == kTagGetted || tag == kTagPrev || tag == kTagNext || tag == kTagClose
                          ? static_cast<eng::Node*>(menuItem(tag))
                          : frameChild(tag);
    if (node) node->setVisible(visible);
}

// Prepares the state before the labels exist, which is why it sets the page and the arrows but
// draws nothing. A null info leaves an empty list and a default page.
void TaskDialog::SetTaskInfo(tagTASK_INFO* info) {
    std::memset(&m_kept, 0, sizeof m_kept);
    m_page = Page();
    int kept = 0;
    if (info) {
        m_kept.nUserID = info->nUserID;
        m_kept.nRoomID = info->nRoomID;
        m_kept.nTableNO = info->nTableNO;
        m_kept.nChairNO = info->nChairNO;
        kept = keepLocalTasks(info->tasks, info->nTaskCount, m_localIds, m_kept.tasks);
    }
    // Pages as many as the local ids, until the first list from the server.
    m_nPageCount = m_nKeptCount = static_cast<int>(std::min<std::size_t>(m_localIds.size(), kTaskEntries));
    m_kept.nTaskCount = m_nKeptCount;
    // The last unclaimed task kept becomes the page.
    for (int slot = 0; slot < kept; ++slot)
        if (!m_kept.tasks[slot].bRewardTaken) showSlot(slot);
    setNavigateState();
}

// Slots count from 0 and pages from 1, so slot 2 is shown as page 3. The caller must pass a slot
// within the array.
void TaskDialog::showSlot(int slot) {
    const tagTASK_ENTRY& e = m_kept.tasks[slot];
    m_page.progress = e.nProgress;
    m_page.target = e.nTarget;
    m_page.taskId = e.nTaskID;
    m_page.reward = e.nReward;
    m_page.gained = e.bRewardTaken;
    m_page.index = slot + 1;
}

// Replaces the whole kept list, and the page count becomes the number of tasks kept. The first one
// whose reward is not taken becomes the page; if there is none, because all are claimed or nothing
// matched, the finished view is shown.
void TaskDialog::NTF_TaskInfo(tagTASK_INFO* info) {
    if (!info) return;
    std::memset(&m_kept, 0, sizeof m_kept);
    m_kept.nUserID = info->nUserID;
    m_kept.nRoomID = info->nRoomID;
    m_kept.nTableNO = info->nTableNO;
    m_kept.nChairNO = info->nChairNO;
    m_nKeptCount = m_nPageCount = keepLocalTasks(info->tasks, info->nTaskCount, m_localIds, m_kept.tasks);
    m_kept.nTaskCount = m_nKeptCount;
    for (int slot = 0; slot < m_nKeptCount; ++slot) {
        if (m_kept.tasks[slot].bRewardTaken) continue;
        showSlot(slot);
        setNavigateState();
        UpdateTaskData();
        return;
    }
    m_page = Page();
    UpdateTaskFinish();
}

// Handles the answer to a claim. The kept list is refreshed either way, but the page moves on only
// when the claim succeeded; a failure just shows its message.
void TaskDialog::NTF_TaskGain(tagTASK_GAIN* gain) {
    if (!gain) return;
    m_nKeptCount = keepLocalTasks(gain->tasks, gain->nTaskCount, m_localIds, m_kept.tasks);
    m_kept.nTaskCount = m_nKeptCount;
    if (gain->nResult) {
        bool found = false;
        for (std::size_t pos = 0; pos < m_localIds.size() && !found; ++pos) {
            const int n = m_localIds[pos];
            // The entry is looked up by id, with task 3 at tasks[2], so an id of 0 or one beyond
            // the array must be skipped before indexing.
            if (n < 1 || n > kTaskEntries) continue;
            const tagTASK_ENTRY& e = gain->tasks[n - 1];
            if (e.bRewardTaken) continue;
            found = true;
            m_page.progress = e.nProgress;
            m_page.target = e.nTarget;
            m_page.taskId = e.nTaskID;
            m_page.reward = e.nReward;
            m_page.gained = e.bRewardTaken;
            // The page number is the id's place in m_localIds counted from 1, so the third id
            // gives page 3.
            m_page.index = static_cast<int>(pos) + 1;
            setNavigateState();
            UpdateTaskData();
        }
        if (!found) {
            // All usable local tasks are claimed, so the page is reset before the closing view is
            // shown.
            m_page = Page();
            UpdateTaskFinish();
        }
    }
    Toast::show(StringUtils::getStringById(gain->nResult ? "G_TASK_SUCCED" : "G_TASK_FAILED"), Toast::kShort, this);
}

// Draws m_page into the labels, the bar and the buttons. It reads state and changes only the view,
// so m_page has to be set first; parts that are missing are passed over.
void TaskDialog::UpdateTaskData() {
    eng::Node* frame = getChildByTag(kTagFrame);
    if (!frame) return;
    const float fw = frame->getContentSize().width;
    if (auto* index = dynamic_cast<NumberLabel*>(frameChild(kTagPageIndex))) {
        // The page shown is capped by the page count, so page 3 of 2 is never displayed.
        index->setNumber(std::min(m_page.index, m_nPageCount));
        index->setVisible(true);
    }
    if (auto* count = dynamic_cast<NumberLabel*>(frameChild(kTagPageCount))) {
        count->setNumber(m_nPageCount);
        count->setVisible(true);
    }
    // A target of 0 would divide by zero and counts as 0 percent. Progress 3 of 8 gives 300 / 8 =
    // 37, and the clamp keeps progress beyond the target at 100.
    int percent = m_page.target != 0 ? m_page.progress * 100 / m_page.target : 0;
    percent = std::max(0, std::min(100, percent));
    if (auto* bar = dynamic_cast<eng::Sprite*>(frameChild(kTagBar))) {
        eng::Rect rect = bar->getTextureRect();
        // The bar is cropped and not scaled, so its picture is not squeezed. At 37 percent a bar
        // 300 wide shows 37 * 300 / 100 = 111.
        rect.size.width = static_cast<float>(percent * static_cast<int>(m_fBarWidth) / 100);
        bar->setTextureRect(rect);
    }
    if (auto* progress = dynamic_cast<eng::Label*>(frameChild(kTagProgressText)))
        progress->setString(formatTextId("G_TASK_Progress", {m_page.progress, m_page.target}));
    auto* title = dynamic_cast<eng::Label*>(frameChild(kTagTitle));
    auto* target = dynamic_cast<eng::Label*>(frameChild(kTagTarget));
    if (title && target) {
        title->setString(StringUtils::getStringById(textId("G_TASK_Title%d", m_page.taskId).c_str()));
        title->setPosition(fw / 2, 355);
        target->setString(std::to_string(m_page.target));
        // This label is never added to the dialog; it is there only to measure a reference text.
        eng::Label* measure = eng::Label::create(StringUtils::getStringById("G_TASK_TitleTest"), "Arial", 36);
        const float d = m_page.target >= 10 ? 3.0f : -5.0f;
        // The target number is placed relative to the centred title, using the reference width.
        // With a frame 800 wide, a reference of 120, a title of 200 and a two-digit number 20
        // wide, its left edge is at 400 + 120 - 100 - 20 + 3 = 403.
        target->setPosition(fw / 2 + measure->getContentSize().width - title->getContentSize().width / 2 -
                                target->getContentSize().width + d,
                            355);
    }
    if (auto* caption = dynamic_cast<eng::Label*>(frameChild(kTagRewardCaption)))
        caption->setString(StringUtils::getStringById("G_TASK_Reward"));
    if (auto* reward = dynamic_cast<eng::Label*>(frameChild(kTagReward)))
        reward->setString(std::to_string(m_page.reward));
    if (auto* hint = dynamic_cast<eng::Label*>(frameChild(kTagHint))) {
        // The last page has no next task to announce. The other two tests keep the index used
        // below within the array.
        if (m_page.index == m_nPageCount || m_page.index < 0 || m_page.index >= kTaskEntries) {
            hint->setString(StringUtils::getStringById("G_TASK_Complete"));
        } else {
            // Since pages count from 1 and slots from 0, the page number is already the slot of
            // the following task.
            const tagTASK_ENTRY& next = m_kept.tasks[m_page.index];
            // The text is numbered one below the task it announces: a next task with id 4 uses
            // G_TASK_Next3, filled with its target and reward.
            hint->setString(
                formatTextId(textId("G_TASK_Next%d", next.nTaskID - 1).c_str(), {next.nTarget, next.nReward}));
        }
    }
    eng::MenuItem* get = menuItem(kTagGet);
    eng::MenuItem* getted = menuItem(kTagGetted);
    // A taken reward shows the claimed button, which is always disabled. Otherwise the claim
    // button is shown and can be pressed once the target is reached: 5 of 5 enables it, 4 of 5
    // does not.
    if (m_page.gained) {
        if (get) get->setVisible(false);
        if (getted) {
            getted->setVisible(true);
            getted->setEnabled(false);
        }
    } else {
        if (get) {
            get->setVisible(true);
            get->setEnabled(m_page.progress >= m_page.target);
        }
        if (getted) {
            getted->setVisible(false);
            getted->setEnabled(false);
        }
    }
}

// Turns the same widgets into the closing view: the day picture is swapped, the page details and
// arrows are hidden, and the title label carries the completion text, moved down from 355 to 330.
void TaskDialog::UpdateTaskFinish() {
    if (auto* day = dynamic_cast<eng::Sprite*>(frameChild(kTagDayTask)))
        if (eng::SpriteFrame* done = eng::SpriteFrameCache::getInstance()->spriteFrameByName("daytaskcomplete.png"))
            day->setDisplayFrame(done);
    for (int tag : {kTagPageIndex, kTagPageCount, kTagProgressTitle, kTagBarBack, kTagBar, kTagProgressText,
                    kTagRewardCaption, kTagReward, kTagTarget, kTagHint})
        setVisible(tag, false);
    if (auto* title = dynamic_cast<eng::Label*>(frameChild(kTagTitle))) {
        title->setString(StringUtils::getStringById("G_TASK_Complete"));
        title->setPosition(getChildByTag(kTagFrame)->getContentSize().width / 2, 330);
    }
    for (int tag : {kTagGet, kTagPrev, kTagNext}) setVisible(tag, false);
}

// The arrows are disabled at the two ends, and with a single page both are. Call it after each
// change of the page index or the page count.
void TaskDialog::setNavigateState() {
    if (eng::MenuItem* prev = menuItem(kTagPrev)) prev->setEnabled(m_page.index != 1);
    if (eng::MenuItem* next = menuItem(kTagNext)) next->setEnabled(m_page.index != m_nPageCount);
}

void TaskDialog::onGet(eng::Ref*) {
    // Disabled before the request goes out, so a second tap while the answer is pending does not
    // claim again. UpdateTaskData decides afresh when a new page is drawn.
    if (eng::MenuItem* get = menuItem(kTagGet)) get->setEnabled(false);
    if (m_pOwner) m_pOwner->GetTaskBonusFromServer(m_page.taskId);
    HallInterface::logEvent("Game_Task_btnGet_Touch", nullptr);
}

void TaskDialog::onPrev(eng::Ref*) {
    GameAudio::shareGameAudio()->playPressEffect();
    if (m_page.index > 1) {
        // One off for the previous page and one for counting from 0: from page 3 this shows slot
        // 1, which is page 2.
        showSlot(m_page.index - 2);
        UpdateTaskData();
    }
    setNavigateState();
}

void TaskDialog::onNext(eng::Ref*) {
    GameAudio::shareGameAudio()->playPressEffect();
    if (m_page.index < m_nKeptCount && m_page.index < kTaskEntries) {
        // The current page number is the next slot: from page 2 this shows slot 2, which is page
        // 3. The test above stops at the last kept task and at the end of the array.
        showSlot(m_page.index);
        UpdateTaskData();
    }
    setNavigateState();
}

void TaskDialog::onClose(eng::Ref*) {
    GameAudio::shareGameAudio()->playPressEffect();
    removeFromParent();
}

bool TaskDialog::onTouchBegan(eng::Touch*, eng::Event*) { return true; }

void TaskDialog::onTouchEnded(eng::Touch* touch, eng::Event*) {
    eng::Node* frame = getChildByTag(kTagFrame);
    // The touch is converted to the layer's space, the same one the frame's bounding box is given
    // in. A touch that ends inside the frame leaves the dialog open.
    if (frame && !frame->boundingBox().containsPoint(convertTouchToNodeSpace(touch))) removeFromParent();
}

// Drops the sheet and the texture of the page digits from the shared caches; init adds the sheet
// again the next time the dialog opens.
void TaskDialog::onExit() {
    LayerColor::onExit();
    eng::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kSheet);
    eng::TextureCache::getInstance()->removeTextureForKey("activity.png");
}
