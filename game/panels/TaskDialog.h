// The in-game task dialog: the player's daily tasks (the ones this device
// chose for today) one page at a time, with the title and target, a
// progress bar, the reward, a hint about the next task and a button that
// claims a finished task's reward through the table. Every Huzi table opens
// the same dialog (zeltTaskDialog is the 4-seat table's name for it).
#pragma once

#include <vector>

#include "engine/Layer.h"
#include "engine/Menu.h"
#include "game/rules/HuziMessages.h"

class TablePanelHost;

class TaskDialog : public eng::LayerColor {
public:
    // Children of the frame by tag.
    enum {
        kTagFrame = 1,  // on the dialog
        kTagPrev = 2,
        kTagNext = 3,
        kTagClose = 4,
        kTagGet = 5,
        kTagGetted = 6,
        kTagMenu = 8,
        kTagBarBack = 9,
        kTagBar = 10,
        kTagProgressText = 11,
        kTagProgressTitle = 12,
        kTagDayTask = 13,
        kTagPageIndex = 14,
        kTagPageCount = 15,
        kTagTitle = 17,
        kTagRewardCaption = 18,
        kTagReward = 19,
        kTagTarget = 20,
        kTagHint = 21,
    };
    // Where the table puts the dialog.
    static constexpr int kTagOnTable = 10110;
    static constexpr int kZOrderOnTable = 100;
    // The task id of the finished page.
    static constexpr int kFinishedTask = 16;
    static constexpr const char* kSheet = "activity.plist";

    // The page shown.
    struct Page {
        int progress = 0;
        int target = 1;
        int taskId = kFinishedTask;
        int reward = 0;
        int gained = 0;
        int index = 0;  // 1-based among the kept tasks
    };

    static TaskDialog* create(TablePanelHost* owner, tagTASK_INFO* info, const std::vector<int>& localIds);
    // The table's side. Today's local task ids ("localTask1".."localTask5",
    // 0 when absent).
    static std::vector<int> localTaskIds();
    // The task button: the dialog on the table with the list the table keeps,
    // then the kept list shown (when there is one) or the list asked for.
    static TaskDialog* openOn(TablePanelHost* owner, tagTASK_INFO* kept, bool keptValid);
    // A task list or a claim result for the dialog open on the table.
    static void forwardInfo(TablePanelHost* owner, tagTASK_INFO* info);
    static void forwardGain(TablePanelHost* owner, tagTASK_GAIN* gain);
    using eng::LayerColor::init;
    bool init(TablePanelHost* owner, tagTASK_INFO* info, const std::vector<int>& localIds);
    void onExit() override;

    void NTF_TaskInfo(tagTASK_INFO* info);
    void NTF_TaskGain(tagTASK_GAIN* gain);
    void initLocalConfig(const std::vector<int>& localIds) { m_localIds = localIds; }

    void SetTaskInfo(tagTASK_INFO* info);
    void UpdateTaskData();
    void UpdateTaskFinish();
    void setNavigateState();
    void CreateTask();

    void onGet(eng::Ref* sender);
    void onGetted(eng::Ref*) {}
    void onPrev(eng::Ref* sender);
    void onNext(eng::Ref* sender);
    void onClose(eng::Ref* sender);

    // The tasks of a reply whose ids stand in the local list in its order;
    // their number.
    static int keepLocalTasks(const tagTASK_ENTRY* entries, int count, const std::vector<int>& localIds,
                              tagTASK_ENTRY* kept);

    const Page& getPage() const { return m_page; }
    int getPageCount() const { return m_nPageCount; }
    int getKeptCount() const { return m_nKeptCount; }
    const tagTASK_INFO& getKept() const { return m_kept; }
    eng::Node* frameChild(int tag) const;
    eng::MenuItem* menuItem(int tag) const;

    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;

private:
    void showSlot(int slot);
    using eng::LayerColor::setVisible;
    void setVisible(int tag, bool visible);

    TablePanelHost* m_pOwner = nullptr;
    std::vector<int> m_localIds;
    tagTASK_INFO m_kept{};
    int m_nKeptCount = 0;
    Page m_page;
    int m_nPageCount = 0;
    float m_fBarWidth = 0;
};

using zeltTaskDialog = TaskDialog;
