// The lobby's task screen: five daily tasks, each with its progress, reward
// and one action (do it, share, pay, claim, or the claimed mark). It keeps
// its own connection to the game server of a room, on which it asks for the
// task list and claims rewards. After a bought deposit package it moves the
// silver out of the safe box into the game.
#pragma once

#include <string>
#include <vector>

#include "core/BaseScene.h"
#include "core/MobilePayListener.h"
#include "engine/ui/TableView.h"
#include "framework/GameProtocol.h"
#include "game/rules/HuziMessages.h"
#include "hall_ui/TaskDepositMove.h"
#include "network/ZQClient.h"

namespace eng {
class Scene;
class MenuItemSprite;
}  // namespace eng
class CHallTaskScene;
class GameData;

// The task list, message 19840358 (request and reply; little-endian).
struct tagHALL_TASK_INFO {
    int nUserID;                        // 0
    int nReserved[5];                   // 4: the server's, kept and not read
    int nTaskCount;                     // 24
    tagTASK_ENTRY tasks[kTaskEntries];  // 28
};
GAME_RECORD_SIZE(tagHALL_TASK_INFO, 328);
GAME_FIELD_AT(tagHALL_TASK_INFO, tasks, 28);

// A claim, message 19840359: the task id asked for, and in the reply the
// result and the entries after the claim.
struct tagHALL_TASK_GAIN {
    int nUserID;                        // 0
    int nReserved[5];                   // 4
    int nTaskCount;                     // 24
    int nTaskID;                        // 28
    int nResult;                        // 32: 0 failed
    tagTASK_ENTRY tasks[kTaskEntries];  // 36
};
GAME_RECORD_SIZE(tagHALL_TASK_GAIN, 336);
GAME_FIELD_AT(tagHALL_TASK_GAIN, tasks, 36);

// Sends the task requests on the scene's own client, which it owns.
class CTaskConnect {
public:
    CTaskConnect(zq::ZQClient* client, CHallTaskScene* scene);
    virtual ~CTaskConnect();
    virtual int ProcessRequest(const char* text, int msgId, int length, const char* body, bool needEcho);

    void REQ_GetTaskInfo();
    void REQ_GetTaskGain(int taskId);
    void pause();
    void resume();
    void disconnect();
    zq::ZQClient* getClient() const { return m_pClient; }
    CHallTaskScene* getScene() const { return m_pScene; }

private:
    CHallTaskScene* m_pScene;
    GameData* m_pGameData;
    zq::ZQClient* m_pClient;
};

// Hands the connection's events and replies to the scene.
class CTaskNotify : public zq::ZQClientNotify {
public:
    explicit CTaskNotify(CHallTaskScene* scene) : m_pScene(scene) {}
    void onDataReceived(zq::ZQClient* client, _tagCONTEXT_HEAD* context, REQUEST* request) override;
    ~CTaskNotify() override = default;
    virtual void OnNotifyReceived(REQUEST* request);

private:
    CHallTaskScene* m_pScene;
};

class CHallTaskScene : public BaseScene,
                       public MobilePayListener,
                       public eng::TableViewDataSource,
                       public eng::TableViewDelegate {
public:
    // Children.
    static constexpr int kTagBackMenu = 1;
    static constexpr int kTagSafeBox = 5;
    static constexpr int kTagTable = 23;
    static constexpr int kTagPayLayer = 32;
    static constexpr int kTagTopLine = 1234;
    // Inside a row: the background, and inside it its parts.
    static constexpr int kTagRowMenu = 2;
    static constexpr int kTagDoButton = 18;
    static constexpr int kTagShareButton = 19;
    static constexpr int kTagPayButton = 20;
    static constexpr int kTagClaimedMark = 21;
    static constexpr int kTagRowBackground = 22;
    static constexpr int kTagTitle = 24;
    static constexpr int kTagIcon = 25;
    static constexpr int kTagReward = 26;
    static constexpr int kTagDepositIcon = 27;
    static constexpr int kTagProgressCaption = 28;
    static constexpr int kTagProgressText = 29;
    static constexpr int kTagProgressTrack = 30;
    static constexpr int kTagProgressFill = 31;
    // The claim button of row i has the tag i + kTagClaimBase.
    static constexpr int kTagClaimBase = 3;

    static constexpr int kShareTask = 5;
    static constexpr int kPayTask = 10;
    static constexpr int kNoRoom = -2000;
    static constexpr float kRowHeight = 150;
    static constexpr int kTaskSlots = 5;

    ENG_CREATE_FUNC(CHallTaskScene)
    // A new scene holding one task scene.
    static eng::Scene* scene();
    bool init() override;
    CHallTaskScene();
    ~CHallTaskScene() override;

    // The scene last initialised, while it lives (null afterwards).
    static CHallTaskScene* shareHallTaskScene();
    // Claims the task on that scene's connection and counts one step of it.
    static void REQ_GetTaskGain(int taskId);

    // ---- replies
    void NTF_TaskInfo(const char* body, int length);
    void NTF_TaskGain(const char* body, int length);
    // One step of a task's progress, shown at once.
    void OPE_SetTaskGainBtn(int taskId);

    // ---- buttons
    void onGetTaskGain(eng::Ref* sender);
    void onDoTask(eng::Ref* sender);
    void onDoShareTask(eng::Ref* sender);
    void onDoPayTask(eng::Ref* sender);
    void onback(eng::Ref* sender);
    void startScreenShot(float dt);
    // The sharing kit's answer to the share task.
    static void showoffTaskHandler(int state, int platform, const std::map<std::string, std::string>& info,
                                   const std::map<std::string, std::string>& error);
    void createPayLayer();
    void moveSafeDeposit(float dt);
    // The bought silver of a deposit package of that price (0 for others).
    static int calcSafeDeposit(int price) { return TaskDepositMove::depositForPrice(price); }

    // ---- hall results
    void onKeyBackClicked() override { onback(nullptr); }
    void onTransferDepositPositiveClick(int amount) override;
    void onNeedDXXWPositiveClick(int roomId) override;
    void onQuerySafeDepositSucceed(int deposit, int passwordFlag) override;
    void onMoveSafeDepositSucceed() override;
    void onTransferSafeDepositSucceed() override;
    void onGetNewTableSucceed() override { startGame(); }
    void onEnterRoomOk() override { startGame(); }
    void onEnterCloakingRoomOk() override { startGame(); }

    // ---- MobilePayListener
    void onSuccess(const char* price, bool exchange) override;
    void onError(int, const char*) override {}
    void onCancel() override {}
    void onLayerRemoved() override;
    void onRequestStart(int code) override;
    void onRequestFinish(int code) override;

    // ---- the task table
    eng::Size cellSizeForTable(eng::TableView* table) override;
    eng::TableViewCell* tableCellAtIndex(eng::TableView* table, unsigned idx) override;
    unsigned numberOfCellsInTableView(eng::TableView* table) override;
    void tableCellTouched(eng::TableView*, eng::TableViewCell*) override {}

    // ---- state
    const std::vector<int>& getConfiguredTasks() const { return m_tasks; }
    const tagHALL_TASK_INFO& getTaskInfo() const { return m_info; }
    bool hasTaskInfo() const { return m_bReceived; }
    CTaskConnect* getConnection() const { return m_pConnect; }
    CTaskNotify* getNotify() const { return m_pNotify; }
    eng::TableView* getTable() const;
    // The row's background (its parts are its children), null when the row
    // is not in view.
    eng::Node* rowBackground(int row) const;
    const TaskDepositMove& getDepositMove() const { return m_move; }
    bool isSafeBoxProtected() const { return m_bSafeBoxProtected; }
    int getSafeBoxDeposit() const { return m_nSafeBoxDeposit; }

    // The icon of a task id and the analytics event of its claim ("" for
    // an unknown id).
    static const char* iconOf(int taskId);
    static const char* claimEventOf(int taskId);

protected:
    // Opens the task connection's client (the program's network client).
    virtual zq::ZQClient* createTaskClient(const std::string& host, const std::string& port,
                                           zq::ZQClientNotify* notify);

private:
    void initLocalConfig();
    void initnetwork();
    void initTaskScene();
    void createTableView();
    // Copies the received entries that follow the configured order.
    void matchEntries(const tagTASK_ENTRY* entries, int count);
    // Position of the task id in the configured list, or -1.
    int rowOf(int taskId) const;
    void refreshRow(int row);
    void fillRow(eng::Node* background, int row);
    void popupSaveBox(int amount);
    void startGame();

    bool m_bReceived = false;
    bool m_bSafeBoxProtected = false;
    int m_nSafeBoxDeposit = 0;
    CTaskNotify* m_pNotify = nullptr;
    CTaskConnect* m_pConnect = nullptr;
    tagHALL_TASK_INFO m_info;
    eng::Ref* m_pShareButton = nullptr;
    Response m_response;
    TaskDepositMove m_move;
    std::vector<int> m_tasks;

    static CHallTaskScene* s_HallTaskScene;
};
