/*
 * Shows the hall's task list and lets the player work on a task, share, pay or claim a reward. The
 * task ids come from the user settings, and their progress comes from a game server connection
 * opened during init. Once connected, the scene asks for the task info, and the first answer fills
 * m_info and creates the table. Rows pair m_tasks and m_info.tasks by the same index. Claims leave
 * through CTaskConnect and their answers return through CTaskNotify, which updates the entries and
 * redraws a row. Purchases and rewards can also start a transfer from the safe box.
 */
#include "hall_ui/HallTaskScene.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/AudioEngine.h"
#include "core/Backgrounds.h"
#include "core/GameConfig.h"
#include "core/GameData.h"
#include "core/HallInterface.h"
#include "core/JniUtils.h"
#include "core/StringUtils.h"
#include "core/TextFormat.h"
#include "core/Toast.h"
#include "core/TopBar.h"
#include "core/VisibleArea.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/UserDefault.h"
#include "engine/plugin/ShareKit.h"
#include "framework/GameDelegate.h"
#include "framework/Random.h"
#include "game/panels/ShareSupport.h"
#include "hall/HallCore.h"
#include "hall/HallObjects.h"
#include "hall/ICore.h"
#include "hall_ui/MoneyBoxPlane.h"
#include "hall_ui/RoomScene.h"
#include "pay/OqaMobilePay.h"
#include "pay/PayMain.h"

// Set at the end of init and cleared by the destructor, it lets the share callback, which gets no
// scene passed in, find the open one. It is null while no task scene is open.
CHallTaskScene* CHallTaskScene::s_HallTaskScene = nullptr;

namespace {

constexpr const char* kTaskSheet = "hall_task.plist";
constexpr float kDesignWidth = 1280;
constexpr float kDesignHeight = 720;
constexpr int kZPayLayer = 10;
constexpr int kZSafeBox = 101;
constexpr int kPayTouchPriority = -138;

// Ties a task id to its row icon and to the event logged when its reward is claimed.
struct TaskKind {
    int id;
    const char* icon;
    const char* claimEvent;
};

// Lookups go by id and take the first match, so the order is free but an id must appear once. An
// id not listed here still gets a row, just without an icon.
const TaskKind kTaskKinds[] = {
    {1, "hall_task_ico_vs.png", "Game_Hall_task_FiveCount"},
    {2, "hall_task_ico_win.png", "Game_Hall_task_ThreeWin"},
    {3, "hall_task_ico_mth.png", "Game_Hall_task_SelfDrawn"},
    {4, "hall_task_ico_mth.png", "Game_Hall_task_MingTang"},
    {5, "hall_task_ico_share.png", "Game_Hall_task_share"},
    {6, "hall_task_ico_vs.png", "Game_Hall_task_TwentyCount"},
    {7, "hall_task_ico_win.png", "Game_Hall_task_TenWin"},
    {8, "hall_task_ico_mth.png", "Game_Hall_task_HongWin"},
    {9, "hall_task_ico_huxi.png", "Game_Hall_task_HuPointWin"},
    {10, "hall_task_ico_pay.png", "Game_Hall_task_pay"},
    {11, "hall_task_ico_mth.png", "Game_Hall_task_HdlyWin"},
    {12, "hall_task_ico_mth.png", "Game_Hall_task_TianHuWin"},
    {13, "hall_task_ico_mth.png", "Game_Hall_task_ShuahouWin"},
    {14, "hall_task_ico_mth.png", "Game_Hall_task_MingTangThreeWin"},
    {15, "hall_task_ico_win.png", "Game_Hall_task_TwentyWin"},
};

const TaskKind* kindOf(int taskId) {
    for (const TaskKind& k : kTaskKinds)
        if (k.id == taskId) return &k;
    return nullptr;
}

// The table's size factors: the frame's pixels over the design's, per axis.
eng::Point sizeFactors() {
    eng::GLView* view = eng::GLView::getInstance();
    const eng::Size frame = view->getFrameSize();
    // A scale of zero or less is replaced by 1, which keeps the division below valid.
    const float sx = view->getScaleX() > 0 ? view->getScaleX() : 1;
    const float sy = view->getScaleY() > 0 ? view->getScaleY() : 1;
    // For example, a 1920 x 1080 frame at scale 1.5 gives 1920 / (1280 * 1.5) = 1 on both axes,
    // while the same frame at scale 1 gives 1.5.
    return eng::Point(frame.width / (kDesignWidth * sx), frame.height / (kDesignHeight * sy));
}

eng::Label* label(const std::string& text, float size, const eng::Color3B& colour, const eng::Point& anchor) {
    eng::Label* l = eng::Label::create(text, "Arial", size);
    l->setColor(colour);
    l->setAnchorPoint(anchor);
    return l;
}

}  // namespace

// ---- the connection

CTaskConnect::CTaskConnect(zq::ZQClient* client, CHallTaskScene* scene)
    : m_pScene(scene), m_pGameData(GameData::sharedGameData()), m_pClient(client) {}

CTaskConnect::~CTaskConnect() {
    // The connection owns its client and ends it here, so the client must not be used once the
    // connection is deleted.
    if (m_pClient) m_pClient->destroy();
    m_pClient = nullptr;
}

int CTaskConnect::ProcessRequest(const char*, int msgId, int length, const char* body, bool needEcho) {
    // With no client the request is dropped and -1 returned. The first parameter is ignored, and
    // the two request methods below do not look at the result.
    if (!m_pClient) return -1;
    return m_pClient->sendRequest(msgId, body, length, needEcho);
}

void CTaskConnect::REQ_GetTaskInfo() {
    tagHALL_TASK_INFO info;
    // The struct goes out as raw bytes, so its layout is the message format. Clearing it first
    // keeps leftover stack content out of the unset fields and the padding.
    std::memset(&info, 0, sizeof info);
    info.nUserID = m_pGameData->getUserId();
    ProcessRequest("", huzimsg::kHallTaskInfo, static_cast<int>(sizeof info), reinterpret_cast<const char*>(&info),
                   false);
}

void CTaskConnect::REQ_GetTaskGain(int taskId) {
    tagHALL_TASK_GAIN gain;
    std::memset(&gain, 0, sizeof gain);
    gain.nUserID = m_pGameData->getUserId();
    // Only the user and the task are filled in. The answer uses the same struct and brings the
    // result and the updated entries to NTF_TaskGain.
    gain.nTaskID = taskId;
    ProcessRequest("", huzimsg::kHallTaskGain, static_cast<int>(sizeof gain), reinterpret_cast<const char*>(&gain),
                   false);
}

void CTaskConnect::pause() {
    if (m_pClient) m_pClient->pause();
}

void CTaskConnect::resume() {
    if (m_pClient) m_pClient->resume();
}

void CTaskConnect::disconnect() {
    if (m_pClient) m_pClient->disconnect();
}

void CTaskNotify::onDataReceived(zq::ZQClient* client, _tagCONTEXT_HEAD*, REQUEST* request) {
    if (!request || !m_pScene) return;
    // Only the scene's own client speaks here.
    CTaskConnect* connect = m_pScene->getConnection();
    if (!connect || client != connect->getClient()) return;
    // A failed or closed connection is dropped without a message. If that happens before the first
    // task info has come, no table is created.
    if (request->id == zq::kEventFailed || request->id == 1 || request->id == zq::kEventClosed) return;
    OnNotifyReceived(request);
}

void CTaskNotify::OnNotifyReceived(REQUEST* request) {
    switch (request->id) {
    // The task info can be requested only once the connection stands. A repeated connect event
    // asks again, but NTF_TaskInfo ignores the later answers.
    case zq::kEventConnected:
        if (CTaskConnect* connect = m_pScene->getConnection()) connect->REQ_GetTaskInfo();
        break;
    case huzimsg::kHallTaskInfo: m_pScene->NTF_TaskInfo(request->body, request->bodyLength); break;
    case huzimsg::kHallTaskGain: m_pScene->NTF_TaskGain(request->body, request->bodyLength); break;
    default: break;
    }
}

// ---- the scene

CHallTaskScene::CHallTaskScene() { std::memset(&m_info, 0, sizeof m_info); }

CHallTaskScene::~CHallTaskScene() {
    // The check keeps an older scene that is destroyed late from clearing the pointer of a newer
    // one.
    if (s_HallTaskScene == this) s_HallTaskScene = nullptr;
    // The client goes first, so nothing is delivered to a freed notify.
    delete m_pConnect;
    m_pConnect = nullptr;
    delete m_pNotify;
    m_pNotify = nullptr;
    // Only the task sheet is dropped from the cache. The base_all.plist frames, which
    // initTaskScene also loads, stay there.
    eng::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kTaskSheet);
}

eng::Scene* CHallTaskScene::scene() {
    eng::Scene* scene = eng::Scene::create();
    if (!scene) return nullptr;
    // If the layer can't be created, the caller gets an empty scene and not null.
    if (CHallTaskScene* layer = CHallTaskScene::create()) scene->addChild(layer);
    return scene;
}

bool CHallTaskScene::init() {
    if (!BaseScene::init()) return false;
    setKeypadEnabled(true);
    // The ids must be read before an answer from the server is handled, because matchEntries keeps
    // just the entries whose id is in m_tasks.
    initLocalConfig();
    initnetwork();
    initTaskScene();
    // The answer arrives in onQuerySafeDepositSucceed and sets the amount and the password flag,
    // by which NTF_TaskGain decides whether a reward may be moved.
    m_pCore->querySafeDeposit(m_pCore->getUserId());
    s_HallTaskScene = this;
    return true;
}

CHallTaskScene* CHallTaskScene::shareHallTaskScene() { return s_HallTaskScene; }

void CHallTaskScene::initLocalConfig() {
    m_tasks.clear();
    eng::UserDefault* settings = eng::UserDefault::getInstance();
    // Slots are numbered from 1 and rows from 0, so localTask3 becomes row 2. A slot that was not
    // saved reads as 0 and still takes up a row, which keeps the row numbers fixed.
    for (int i = 1; i <= kTaskSlots; ++i)
        m_tasks.push_back(settings->getIntegerForKey(("localTask" + std::to_string(i)).c_str(), 0));
}

zq::ZQClient* CHallTaskScene::createTaskClient(const std::string& host, const std::string& port,
                                               zq::ZQClientNotify* notify) {
    return zq::ZQClientFactory::createClient(host.c_str(), port.c_str(), notify);
}

void CHallTaskScene::initnetwork() {
    int roomId = kNoRoom;
    if (eng::Array* rooms = m_pHallCore->getRooms()) {
        // Takes the first room whose minimum deposit is not negative and skips entries that are
        // not rooms.
        for (eng::Ref* r : *rooms) {
            auto* room = dynamic_cast<IRoom*>(r);
            if (room && room->getMinDeposit() >= 0) {
                roomId = room->getRoomId();
                break;
            }
        }
    }
    // Without such a room there is no connection, which is why the users of m_pConnect test it for
    // null.
    if (roomId == kNoRoom) return;
    // The room is made current before the address is read. Keep that order, since the address
    // getters take no room id.
    m_pHallCore->setCurrentRoomById(roomId);
    // The notify object has to exist before the client, which receives it on creation. The scene
    // owns both it and the connection and deletes them in its destructor.
    m_pNotify = new CTaskNotify(this);
    zq::ZQClient* client = createTaskClient(m_pHallCore->getGameIp(), m_pHallCore->getGamePort(), m_pNotify);
    m_pConnect = new CTaskConnect(client, this);
}

void CHallTaskScene::initTaskScene() {
    eng::SpriteFrameCache* frames = eng::SpriteFrameCache::getInstance();
    // Both sheets must be loaded before the sprites below are created, as those are looked up by
    // frame name. The table is not built here but when the task info arrives.
    frames->addSpriteFramesWithFile("base_all.plist");
    frames->addSpriteFramesWithFile(kTaskSheet);
    const eng::Point topLeft = visible_area::topLeft();

    if (eng::Sprite* background = eng::Sprite::createWithSpriteFrameName("all_background.jpg")) {
        background->setPosition(visible_area::center());
        addChild(background);
    }
    CTopBar::addPlainTop(this, nullptr, 0, kTagTopLine);
    if (eng::Sprite* bar = eng::Sprite::createWithSpriteFrameName("all_topbar2.png")) {
        bar->setAnchorPoint(eng::Point(0.5f, 1));
        bar->setPosition(visible_area::center().x, topLeft.y);
        addChild(bar);
    }
    eng::Label* title =
        label(StringUtils::getStringById("G_Hall_TASK_Bar"), 42, eng::Color3B(255, 215, 45), eng::Point(0.5f, 1));
    title->setPosition(visible_area::center().x, topLeft.y - 25);
    addChild(title, 4);

    eng::MenuItemImage* back = eng::MenuItemImage::createWithFrames("all_back_normal.png", "all_back_select.png", "",
                                                                    this, menu_selector(CHallTaskScene::onback));
    // If the button's pictures are missing an empty menu is added in its place, so kTagBackMenu
    // can still be found.
    eng::Menu* menu = back ? eng::Menu::createWithItems({back}) : eng::Menu::create();
    menu->setPosition(0, 0);
    if (back) {
        back->setAnchorPoint(eng::Point(0, 1));
        back->setPosition(topLeft.x + 30, topLeft.y - 5);
    }
    addChild(menu, 0, kTagBackMenu);
}

// ---- the list

void CHallTaskScene::matchEntries(const tagTASK_ENTRY* entries, int count) {
    // The count comes from the server, so it is limited to the array's size, and a negative count
    // becomes 0.
    count = std::max(0, std::min(count, kTaskEntries));
    int matched = 0;
    for (int i = 0; i < count; ++i) {
        // The search starts at the slot to be filled next, and the minimum keeps the iterator from
        // passing the end. With m_tasks 3, 5, 10 and entries 3, 7, 5, 10, the 7 is dropped and the
        // others land in slots 0, 1 and 2.
        const auto from = m_tasks.begin() + std::min<std::size_t>(static_cast<std::size_t>(matched), m_tasks.size());
        if (matched >= kTaskEntries || std::find(from, m_tasks.end(), entries[i].nTaskID) == m_tasks.end()) continue;
        m_info.tasks[matched++] = entries[i];
    }
    // Slots from this count on keep what they held before the call.
    m_info.nTaskCount = matched;
}

void CHallTaskScene::NTF_TaskInfo(const char* body, int length) {
    // The list is set up once, and further info messages are ignored. Later progress comes with
    // the gain answers.
    if (m_bReceived) return;
    m_bReceived = true;
    // A negative length is passed as 0, because the cast would otherwise turn it into a huge size.
    const auto info = copyBody<tagHALL_TASK_INFO>(body, length > 0 ? static_cast<std::size_t>(length) : 0);
    m_info.nUserID = info.nUserID;
    std::memcpy(m_info.nReserved, info.nReserved, sizeof m_info.nReserved);
    // The entries must be in place before the table is created, since creating it draws the rows
    // at once.
    matchEntries(info.tasks, info.nTaskCount);
    createTableView();
}

void CHallTaskScene::NTF_TaskGain(const char* body, int length) {
    const auto gain = copyBody<tagHALL_TASK_GAIN>(body, length > 0 ? static_cast<std::size_t>(length) : 0);
    // An id that is not in the list gives -1, which becomes row 0, so the redraw below gets a
    // valid row.
    const int row = std::max(0, rowOf(gain.nTaskID));
    matchEntries(gain.tasks, gain.nTaskCount);
    // The row is redrawn on failure too, because onGetTaskGain disabled the claim button when it
    // was tapped.
    refreshRow(row);
    if (gain.nResult == 0) {
        Toast::show(StringUtils::getStringById("G_TASK_FAILED"), 3, this);
        return;
    }
    Toast::show(StringUtils::getStringById("G_TASK_SUCCED"), 3, this);
    // No reward is moved automatically while the safe box has a password.
    if (m_bSafeBoxProtected) return;
    int reward = 0;
    const int count = std::max(0, std::min(gain.nTaskCount, kTaskEntries));
    for (int i = 0; i < count; ++i)
        if (gain.tasks[i].nTaskID == gain.nTaskID) reward = gain.tasks[i].nReward;
    // The box must hold more than the reward: with a reward of 500, a deposit of 500 moves nothing
    // and 501 does. The deposit compared is the one from the last query.
    if (reward > 0 && reward < m_nSafeBoxDeposit) m_pCore->moveSaveDeposit(reward, 0);
}

int CHallTaskScene::rowOf(int taskId) const {
    // When an id is stored in two slots, the first row is returned.
    auto it = std::find(m_tasks.begin(), m_tasks.end(), taskId);
    return it == m_tasks.end() ? -1 : static_cast<int>(it - m_tasks.begin());
}

void CHallTaskScene::OPE_SetTaskGainBtn(int taskId) {
    const int row = rowOf(taskId);
    if (row < 0) {
        refreshRow(0);
        return;
    }
    tagTASK_ENTRY& entry = m_info.tasks[row];
    // Counts one step locally without waiting for the server, and stops at the target. A share
    // task at 0 of 1 goes to 1 of 1, so the redraw swaps its share button for the claim button.
    if (entry.nProgress < entry.nTarget) ++entry.nProgress;
    refreshRow(row);
}

void CHallTaskScene::REQ_GetTaskGain(int taskId) {
    // Works through the shared pointer and does nothing when no task scene is open. The server is
    // told first, then the row moves on locally, and the answer later replaces the local count.
    CHallTaskScene* scene = shareHallTaskScene();
    if (!scene) return;
    if (scene->m_pConnect) scene->m_pConnect->REQ_GetTaskGain(taskId);
    scene->OPE_SetTaskGainBtn(taskId);
}

// Null until the first task info has been handled, so callers have to check it.
eng::TableView* CHallTaskScene::getTable() const { return dynamic_cast<eng::TableView*>(getChildByTag(kTagTable)); }

void CHallTaskScene::createTableView() {
    if (getTable()) return;
    const eng::Point f = sizeFactors();
    eng::TableView* table = eng::TableView::create(this, eng::Size(1280 * f.x, 620 * f.y));
    if (!table) return;
    table->setDirection(eng::ScrollViewDirection::Vertical);
    table->setVerticalFillOrder(eng::TableViewVerticalFillOrder::TopDown);
    table->setDelegate(this);
    table->setPosition(visible_area::origin() + eng::Point(25, -5));
    addChild(table, 1, kTagTable);
    // This calls back into the data source methods below, so the delegate and the entries have to
    // be set by now.
    table->reloadData();
}

eng::Size CHallTaskScene::cellSizeForTable(eng::TableView*) {
    return eng::Size(visible_area::size().width * sizeFactors().x, kRowHeight);
}

// The row count follows the saved slots and not the number of entries the server sent.
unsigned CHallTaskScene::numberOfCellsInTableView(eng::TableView*) { return static_cast<unsigned>(m_tasks.size()); }

eng::TableViewCell* CHallTaskScene::tableCellAtIndex(eng::TableView* table, unsigned idx) {
    eng::TableViewCell* cell = table->dequeueCell();
    if (!cell) cell = eng::TableViewCell::create();
    // A reused cell still holds the nodes of the row it showed before, so it is emptied before it
    // is filled again.
    cell->removeAllChildrenWithCleanup(true);
    RoundRectBG* background = RoundRectBG::Create(eng::Size(visible_area::size().width - 50, kRowHeight));
    if (!background) return cell;
    background->setAnchorPoint(eng::Point(0, 0.5f));
    background->setPosition(0, kRowHeight / 2);
    cell->addChild(background, 0, kTagRowBackground);
    fillRow(background, static_cast<int>(idx));
    return cell;
}

eng::Node* CHallTaskScene::rowBackground(int row) const {
    eng::TableView* table = getTable();
    // The sign is checked before the cast, as -1 would turn into a huge unsigned index.
    eng::TableViewCell* cell = table && row >= 0 ? table->cellAtIndex(static_cast<unsigned>(row)) : nullptr;
    return cell ? cell->getChildByTag(kTagRowBackground) : nullptr;
}

void CHallTaskScene::refreshRow(int row) {
    // Does nothing before the table exists or for a row outside the list, so callers may pass a
    // row without checking it.
    if (eng::TableView* table = getTable())
        if (row >= 0 && row < static_cast<int>(m_tasks.size())) table->updateCellAtIndex(static_cast<unsigned>(row));
}

void CHallTaskScene::fillRow(eng::Node* background, int row) {
    const tagTASK_ENTRY& entry = m_info.tasks[row];
    const int taskId = m_tasks[static_cast<std::size_t>(row)];
    const float width = background->getContentSize().width;
    const eng::Color3B light(252, 220, 188);

    if (const TaskKind* kind = kindOf(taskId))
        if (eng::Sprite* icon = eng::Sprite::createWithSpriteFrameName(kind->icon)) {
            icon->setAnchorPoint(eng::Point(0, 0));
            icon->setPosition(25, 30);
            background->addChild(icon, 0, kTagIcon);
        }
    // The id picks the text and the target is put into it: task 6 uses G_Hall_TASK_Title6.
    const std::string titleId = formatText("G_Hall_TASK_Title%d", {taskId});
    eng::Label* title = label(formatTextId(titleId.c_str(), {entry.nTarget}), 32, light, eng::Point(0, 0));
    title->setPosition(130, 80);
    background->addChild(title, 0, kTagTitle);

    eng::Label* caption = label(StringUtils::getStringById("G_Hall_TASK_ProgressTitle"), 24,
                                eng::Color3B(224, 174, 126), eng::Point(0, 0.5f));
    caption->setPosition(130, 45);
    background->addChild(caption, 0, kTagProgressCaption);
    if (eng::Sprite* track = eng::Sprite::createWithSpriteFrameName("hall_task_progressBK.png")) {
        track->setAnchorPoint(eng::Point(0, 0.5f));
        track->setPosition(190, 45);
        background->addChild(track, 1, kTagProgressTrack);
    }
    if (eng::Sprite* fill = eng::Sprite::createWithSpriteFrameName("hall_task_progressForm.png")) {
        fill->setAnchorPoint(eng::Point(0, 0.5f));
        fill->setPosition(190, 45);
        // The product is computed in long long, so a large progress times 100 can't overflow. The
        // division drops the remainder: 3 of 20 gives 15, 1 of 3 gives 33. Progress past the
        // target stays at 100, and a target of 0 gives 0.
        const long long percent =
            entry.nTarget > 0 ? std::min<long long>(100, static_cast<long long>(entry.nProgress) * 100 / entry.nTarget)
                              : 0;
        // The bar is cropped and not scaled, so its picture is not squeezed. Its anchor is on the
        // left edge, so it fills from left to right.
        eng::Rect rect = fill->getTextureRect();
        rect.size.width = rect.size.width * static_cast<float>(std::max<long long>(0, percent)) / 100;
        fill->setTextureRect(rect);
        background->addChild(fill, 2, kTagProgressFill);
    }
    // Progress past the target is shown as the target, so 25 of 20 reads as 20.
    const int shown = std::min(entry.nProgress, entry.nTarget);
    eng::Label* progress = label(formatTextId("G_Hall_TASK_Progress", {shown, entry.nTarget}), 24,
                                 eng::Color3B(140, 58, 32), eng::Point(0.5f, 0.5f));
    progress->setPosition(290, 45);
    background->addChild(progress, 3, kTagProgressText);

    eng::Label* reward = label(formatTextId("G_Hall_TASK_Boun", {entry.nReward}), 30, light, eng::Point(0, 0.5f));
    reward->setPosition(width / 2 + 30, 75);
    background->addChild(reward, 0, kTagReward);
    if (eng::Sprite* coin = eng::Sprite::createWithSpriteFrameName("hall_task_despoitico.png")) {
        coin->setPosition(width / 2 + 140, 75);
        background->addChild(coin, 0, kTagDepositIcon);
    }

    // The grey flag tells whether a _gray.png picture is passed for the disabled state.
    struct Button {
        const char* name;
        bool grey;
        int tag;
        eng::SEL_MenuHandler handler;
    };
    // The claim button's tag carries the row, which onGetTaskGain reads back. The tags from
    // kTagClaimBase on must not meet the three fixed tags, or two buttons would match at once.
    const Button buttons[] = {
        {"hall_task_getbtn", true, row + kTagClaimBase, menu_selector(CHallTaskScene::onGetTaskGain)},
        {"hall_task_dobtn", true, kTagDoButton, menu_selector(CHallTaskScene::onDoTask)},
        {"hall_task_sharebtn", false, kTagShareButton, menu_selector(CHallTaskScene::onDoShareTask)},
        {"hall_task_paybtn", true, kTagPayButton, menu_selector(CHallTaskScene::onDoPayTask)},
    };
    // An unfinished task gets the share, pay or do button, depending on its id, and a finished one
    // the claim button.
    int wanted = row + kTagClaimBase;
    if (!entry.bRewardTaken && entry.nProgress < entry.nTarget)
        wanted = taskId == kShareTask ? kTagShareButton : taskId == kPayTask ? kTagPayButton : kTagDoButton;
    eng::Menu* menu = eng::Menu::create();
    menu->setPosition(0, 0);
    for (const Button& b : buttons) {
        const std::string name = b.name;
        eng::MenuItemImage* item = eng::MenuItemImage::createWithFrames(
            name + "_normal.png", name + "_pushed.png", b.grey ? name + "_gray.png" : "", this, b.handler);
        if (!item) continue;
        item->setPosition(width - 100, 75);
        // The four buttons share one place, and at most one is shown. Once the reward is taken all
        // are hidden and the claimed mark below appears there.
        const bool shown = !entry.bRewardTaken && b.tag == wanted;
        item->setEnabled(shown);
        item->setVisible(shown);
        menu->addChild(item, 0, b.tag);
    }
    background->addChild(menu, 0, kTagRowMenu);
    if (eng::Sprite* mark = eng::Sprite::createWithSpriteFrameName("hall_task_havegetbtn.png")) {
        mark->setPosition(width - 100, 75);
        mark->setVisible(entry.bRewardTaken != 0);
        background->addChild(mark, 0, kTagClaimedMark);
    }
}

// ---- buttons

void CHallTaskScene::onGetTaskGain(eng::Ref* sender) {
    HallInterface::logEvent("hall_hall_doget", nullptr);
    auto* item = dynamic_cast<eng::MenuItem*>(sender);
    if (!item) return;
    // Disabled at once so that a second tap can't send the claim twice. The answer's redraw builds
    // a new button.
    item->setEnabled(false);
    // Reverses the tag set in fillRow: kTagClaimBase + 4 is row 4. The range check keeps a foreign
    // tag from indexing past m_tasks.
    const int row = item->getTag() - kTagClaimBase;
    if (row < 0 || row >= static_cast<int>(m_tasks.size())) return;
    const int taskId = m_tasks[static_cast<std::size_t>(row)];
    if (m_pConnect) m_pConnect->REQ_GetTaskGain(taskId);
    const TaskKind* kind = kindOf(taskId);
    HallInterface::logEvent(kind ? kind->claimEvent : "", nullptr);
}

void CHallTaskScene::onDoTask(eng::Ref*) {
    HallInterface::logEvent("hall_hall_dotask", nullptr);
    GameDelegate* games = m_pHallCore->getGameDelegate();
    if (!games) return;
    const int roomId = games->GetQuickStartRoomID(m_pHallCore->getRooms());
    // When no room suits a quick start, the current room stays as it is and nothing is connected.
    if (roomId == kNoRoom) return;
    m_pHallCore->setCurrentRoomById(roomId);
    m_pCore->connectRoom(m_pHallCore->getRoomIp().c_str(), m_pHallCore->getRoomPort().c_str());
}

void CHallTaskScene::startGame() {
    // The port belongs to whichever room is current, so the room has to be chosen before this is
    // called.
    if (GameDelegate* games = m_pHallCore->getGameDelegate()) games->onStart(m_pHallCore->getGamePort().c_str());
    AudioEngine::shareAudioEngine()->stopBackgroundMusic();
}

void CHallTaskScene::onNeedDXXWPositiveClick(int roomId) {
    IRoom* room = m_pHallCore->getRoomById(roomId);
    // An unknown room id returns here, before the current room is changed.
    if (!room) return;
    m_pHallCore->setCurrentRoomById(roomId);
    m_pCore->connectRoom(m_pHallCore->getRoomIp().c_str(), m_pHallCore->getRoomPort().c_str());
    m_pCore->enterRoom(room->getAreaId(), room->getRoomId(), room->getGameVid());
}

void CHallTaskScene::onDoShareTask(eng::Ref* sender) {
    HallInterface::logEvent("hall_hall_doshare", nullptr);
    m_pShareButton = sender;
    // The sharing itself starts a tenth of a second later, outside the button's own callback.
    scheduleOnce(schedule_selector(CHallTaskScene::startScreenShot), 0.1f);
}

void CHallTaskScene::startScreenShot(float) {
    // No screen is captured here: the picture shared is a copy of the logo file.
    const std::string image = share_support::ensureLogoCopy("sharelogo.png");
    eng::ShareDict content;
    const std::string titleId =
        formatText("HLS_SHARE_WEIXINTIMELINE_CONTENT_%d", {static_cast<int>(CRandom::Next() % 5)});
    content["title"] = StringUtils::getStringById(titleId.c_str());
    content["url"] = formatTextId("HLS_SHARE_DOWNLOAD_WEBSITE", {JniUtils_getRecommenderID()});
    content["imagePath"] = image;
    content["image"] = image;
    content["type"] = "2";
    eng::ShareKit::getInstance()->shareContent(eng::kShareWeChatMoments, content, &CHallTaskScene::showoffTaskHandler);
}

void CHallTaskScene::showoffTaskHandler(int state, int, const std::map<std::string, std::string>&,
                                        const std::map<std::string, std::string>&) {
    // Only a completed share counts for the task; other states are ignored. The scene may have
    // been closed in the meantime, so it is looked up again.
    if (state != eng::kShareSuccess) return;
    CHallTaskScene* scene = shareHallTaskScene();
    if (!scene) return;
    if (scene->m_pConnect) scene->m_pConnect->REQ_GetTaskGain(kShareTask);
    scene->OPE_SetTaskGainBtn(kShareTask);
    HallInterface::logEvent("Game_task_share", nullptr);
}

void CHallTaskScene::onDoPayTask(eng::Ref*) {
    HallInterface::logEvent("hall_hall_dopay", nullptr);
    createPayLayer();
}

void CHallTaskScene::createPayLayer() {
    // A second tap must not stack another pay layer on the open one.
    if (getChildByTag(kTagPayLayer)) return;
    GameConfig* config = GameData::sharedGameData()->getGameConfig();
    const int tabs = OqaMobilePay::configuredTabs();
    IUserGameInfo* info = m_pCore->getUserGameInfo();
    eng::Layer* pay = OqaMobilePay::sharedOqaMobilePay()->payLayer(m_pCore->getUserId(), info ? info->getBout() : 0,
                                                                   config->getAppClientId(), this, tabs, 0);
    if (!pay) return;
    pay->setPosition(0, 0);
    addChild(pay, kZPayLayer, kTagPayLayer);
    pay->setTouchPriority(kPayTouchPriority);
    // The scene gives up the back key while the pay layer is open. It is turned on again in
    // onLayerRemoved, or in onback when that closes the layer.
    setKeypadEnabled(false);
}

void CHallTaskScene::onLayerRemoved() { setKeypadEnabled(true); }

void CHallTaskScene::onRequestStart(int code) {
    // These two codes run without the waiting display. onRequestFinish must leave out the same
    // ones, or it would hide a display that another request has put up.
    if (code != PayMain::kReqQueryWealth && code != PayMain::kReqExchange) showWaitingProcess(1.0f, 30.0f, 0);
}

void CHallTaskScene::onRequestFinish(int code) {
    if (code != PayMain::kReqQueryWealth && code != PayMain::kReqExchange) hideWaitingProcess();
}

void CHallTaskScene::onSuccess(const char* price, bool exchange) {
    // An exchange of owned coins bought nothing to take out of the safe box,
    // and it is no step of the pay task.
    if (exchange) return;
    // A missing price counts as 0, and atoi reads just the leading whole number, so "6.50" gives
    // 6. The timer then calls moveSafeDeposit each second until tick() returns false.
    m_move.start(calcSafeDeposit(price ? std::atoi(price) : 0));
    schedule(schedule_selector(CHallTaskScene::moveSafeDeposit), 1.0f);
    REQ_GetTaskGain(kPayTask);
}

void CHallTaskScene::moveSafeDeposit(float) {
    if (!m_move.tick()) unschedule(schedule_selector(CHallTaskScene::moveSafeDeposit));
}

void CHallTaskScene::onback(eng::Ref*) {
    AudioEngine::shareAudioEngine()->playPressEffect();
    // One press closes one thing: first the pay layer, then the safe box, and only then the screen
    // itself.
    if (eng::Node* pay = getChildByTag(kTagPayLayer)) {
        pay->removeFromParentAndCleanup(true);
        setKeypadEnabled(true);
        return;
    }
    if (eng::Node* box = getChildByTag(kTagSafeBox)) {
        box->removeFromParentAndCleanup(true);
        return;
    }
    // Back to the lobby that pushed this screen; a new lobby only when
    // nothing lies beneath.
    eng::Director* director = eng::Director::getInstance();
    if (director->getSceneStackSize() > 1) director->popScene();
    else director->replaceScene(RoomScene::scene(false));
}

// ---- the safe box

void CHallTaskScene::popupSaveBox(int amount) {
    IUserGameInfo* info = m_pCore->getUserGameInfo();
    MoneyBoxPlane* box = MoneyBoxPlane::create(0, info ? info->getDeposit() : 0, 0, amount, m_pHallCore);
    if (!box) return;
    Toast::dismiss(this);
    // Removes a box that is already open, so one node at most carries the tag. This comes after
    // the null check, so a failed creation leaves the old box in place.
    removeChildByTag(kTagSafeBox);
    box->setPosition(0, 0);
    addChild(box, kZSafeBox, kTagSafeBox);
}

void CHallTaskScene::onTransferDepositPositiveClick(int amount) {
    m_move.moved();
    popupSaveBox(amount);
    // The query follows the popup, so that the answer finds the new box by its tag and can fill in
    // the deposit.
    m_pCore->querySafeDeposit(m_pCore->getUserId());
}

void CHallTaskScene::onQuerySafeDepositSucceed(int deposit, int passwordFlag) {
    m_nSafeBoxDeposit = deposit;
    // NTF_TaskGain reads both values, so they are stored even when no box is open.
    m_bSafeBoxProtected = passwordFlag != 0;
    if (auto* box = dynamic_cast<MoneyBoxPlane*>(getChildByTag(kTagSafeBox)))
        box->updateBoxDeposit(deposit, passwordFlag);
}

void CHallTaskScene::onMoveSafeDepositSucceed() {
    // The amount is booked before moved() is called, so the booking doesn't depend on what moved()
    // does to the pending move.
    m_pHallCore->onUpdateDeposit(m_move.amount(), 0);
    m_move.moved();
    if (auto* box = dynamic_cast<MoneyBoxPlane*>(getChildByTag(kTagSafeBox))) box->updateMoveDeposit();
}

void CHallTaskScene::onTransferSafeDepositSucceed() {
    if (auto* box = dynamic_cast<MoneyBoxPlane*>(getChildByTag(kTagSafeBox))) box->updateTransferDeposit();
}

const char* CHallTaskScene::iconOf(int taskId) {
    const TaskKind* kind = kindOf(taskId);
    // An unknown id gives an empty string and not null, so the result can be used as a C string
    // without a check.
    return kind ? kind->icon : "";
}

const char* CHallTaskScene::claimEventOf(int taskId) {
    const TaskKind* kind = kindOf(taskId);
    return kind ? kind->claimEvent : "";
}
