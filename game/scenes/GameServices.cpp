// The Huzi table: tasks, stars and welfare.
#include "game/scenes/Game.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <box2d/box2d.h>

#include "core/GameData.h"
#include "core/StringUtils.h"
#include "engine/Animation.h"
#include "engine/Label.h"
#include "engine/SpriteFrame.h"
#include "game/panels/InfoPlane.h"
#include "game/panels/MyPlayerPlane.h"
#include "game/panels/TaskDialog.h"
#include "game/panels/WelfarePlane.h"
#include "game/scenes/ConsoleScene.h"
#include "game/scenes/TableScene.h"
#include "game/scenes/zeltGame.h"

using namespace huzitable;

namespace {

// FinishTask indexes this with the task number and lets only 0 to 5 through, so the array must
// keep six entries. The values are points, not bodies: index 4 is worth 10 and drops two
// five-point stars.
const int kQuickTaskStars[] = {1, 1, 1, 3, 10, 10};
// The most stars' worth one message can drop on the table: a server's amount
// above it is cut, so a wild value cannot fill the box with bodies.
const int kMaxStarAmount = 100;

}  // namespace

// ---- tasks, stars, welfare ----

template <class Scene, class V>
void THuziGame<Scene, V>::upDataTaskInfo(float) {
    if (Request* request = getRequest()) request->REQ_GetTaskInfo();
}

template <class Scene, class V>
void THuziGame<Scene, V>::menuTaskCallback(eng::Ref*) {
    Request* request = getRequest();
    if (isSafeBoxLocked() && request) request->GC_LookSafeDeposit();
    // An open dialog goes first, so a second press replaces it instead of stacking another on top.
    removeChildByTag(kTagTaskDialog);
    TaskDlg::openOn(self(), &m_TaskInfo, m_bTaskInfoKept);
    playPress();
}

// The steps after the base handler work from m_TaskInfo and not from pInfo, so the base class must
// get the message before them.
template <class Scene, class V>
void THuziGame<Scene, V>::NTF_TaskInfo(tagTASK_INFO* pInfo) {
    if (!pInfo) return;
    Base::NTF_TaskInfo(pInfo);
    OPE_ShowTaskNew();
    TaskDlg::forwardInfo(self(), &m_TaskInfo);
}

template <class Scene, class V>
void THuziGame<Scene, V>::NTF_TaskGain(tagTASK_GAIN* pGain) {
    if (!pGain) return;
    m_TaskInfo.nTaskCount = pGain->nTaskCount;
    // The size is that of the destination array, so the tasks array in the message must be at
    // least as large.
    std::memcpy(m_TaskInfo.tasks, pGain->tasks, sizeof m_TaskInfo.tasks);
    m_bTaskInfoKept = true;
    OPE_ShowTaskNew();
    // With no task dialog open, the new counts and the menu mark are all that changes; no reward
    // is moved.
    if (!getChildByTag(kTagTaskDialog)) return;
    TaskDlg::forwardGain(self(), pGain);
    if (!pGain->nResult || isSafeBoxLocked()) return;
    // Task ids start at 1 and the array at 0, hence id - 1. An id that is not in localTasks leaves
    // the reward at 0, so a number from the message is never used as an index.
    int reward = 0;
    for (int id : localTasks)
        if (id == pGain->nTaskID) reward = m_TaskInfo.tasks[id - 1].nReward;
    // Both fields are set before the request goes out. A reward of 500 leaves taskRewardCounted
    // false and asks for 500; a reward of 0 counts as settled at once and sends nothing.
    taskReward = reward;
    taskRewardCounted = reward <= 0;
    if (reward > 0)
        if (Request* request = getRequest()) request->GC_TakeSafeDepositEx(reward, 0);
}

// Works out the menu item's look afresh from m_TaskInfo, so it can be called after any change to
// the task data and as often as needed.
template <class Scene, class V>
void THuziGame<Scene, V>::OPE_ShowTaskNew() {
    eng::Node* menu = getChildByTag(kTagTaskMenu);
    eng::Node* item = menu ? menu->getChildByTag(kTagTaskItem) : nullptr;
    if (!item) return;
    bool done = false;
    for (int id : localTasks) {
        const tagTASK_ENTRY& e = m_TaskInfo.tasks[id - 1];
        // 5 of 5 with the reward not yet taken is done, and so is 6 of 5. A target of 0 marks an
        // entry without a goal and is passed over.
        if (e.nTarget > 0 && e.nProgress >= e.nTarget && !e.bRewardTaken) done = true;
    }
    // The old animation is removed on every call; otherwise repeated calls would pile up copies
    // under one tag. The plain mark and the animation take turns.
    item->removeChildByTag(kTagTaskAnimation);
    if (eng::Node* mark = item->getChildByTag(kTagTaskMark)) mark->setVisible(!done);
    if (done) {
        eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("activity.plist");
        playOnce(item, "taskcomplete00.png", "game_taskcomplete.plist", "game_taskcomplete",
                 eng::Point(widthOf(item) / 2, heightOf(item) / 2), 10, kTagTaskAnimation, true);
    }
}

// Adds this bout's progress locally, at most one step for each task. Nothing stops the count at
// the target, which is why OPE_ShowTaskNew compares with >=.
template <class Scene, class V>
void THuziGame<Scene, V>::AddTaskCountInfo(const WinResult& result) {
    const auto& hu = result.huDetails;
    const bool won = result.gameWin.nResultKind == 1 && result.nWinner == ownChair();
    bool anyMingTang = false;
    // kNamedWins holds pointers to members of the win details, so each variant chooses which
    // fields count here.
    for (auto win : V::kNamedWins) anyMingTang = anyMingTang || hu.*win != 0;
    for (int id : localTasks) {
        // Tasks 1 and 6 advance with any result, won or lost. The rest need a win by the player's
        // own chair, and some a detail of it too: task 9 ignores 32 points and counts 33.
        bool count = id == 1 || id == 6;
        if (won) {
            count = count || id == 2 || id == 7 || id == 15 || (id == 3 && hu.nSelfDraw) ||
                    (id == 9 && hu.nTotalPoints > 32) || (id == 8 && hu.*V::kRedWin) ||
                    (id == 13 && hu.nShuaHouMultiple) || ((id == 4 || id == 14) && anyMingTang) ||
                    (id == 11 && hu.nLastCard) || (id == 12 && hu.nFirstCard);
        }
        if (count) ++m_TaskInfo.tasks[id - 1].nProgress;
    }
    OPE_ShowTaskNew();
}

template <class Scene, class V>
void THuziGame<Scene, V>::NTF_FinishTask(tagFinishTask_t* pTask) {
    if (!pTask) return;
    FinishTask(pTask->nTaskIndex);
    if (AudioEngine* audio = getAudioEngine()) audio->playEffect("Snd_finishtask", false);
}

template <class Scene, class V>
void THuziGame<Scene, V>::FinishTask(int nIndex) {
    // The index picks both the text and the stars, so it is checked before either. Index 3 shows
    // G_GAINSCORE_3 and drops three single stars.
    if (nIndex < 0 || nIndex > 5) return;
    finishedTaskIndex = nIndex;
    auto* label = dynamic_cast<eng::Label*>(getChildByTag(kTagGainLabel));
    // The label is made once and then reused, since autoHideTask hides it without removing it.
    if (!label) {
        label = eng::Label::create("", "Arial", 32);
        label->setPosition(visible_area::center().x, visible_area::center().y + 50);
        addChild(label, 1000, kTagGainLabel);
    }
    char key[32];
    std::snprintf(key, sizeof key, "G_GAINSCORE_%d", nIndex);
    label->setString(StringUtils::getStringById(key));
    label->setVisible(true);
    // The countdown restarts: a second task finished 2 seconds after the first keeps the label up
    // until second 5, not second 3.
    unschedule(schedule_selector(THuziGame::autoHideTask));
    scheduleOnce(schedule_selector(THuziGame::autoHideTask), 3.0f);
    // A light sweeps over the text from its left edge to its right.
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("activity.plist");
    // A finished sweep is hidden but still a child, so the one from the last task has to be taken
    // out here.
    removeChildByTag(kTagGainSweep);
    if (eng::Sprite* sweep = eng::Sprite::createWithSpriteFrameName("game_flush.png")) {
        // Measured after setString, so the sweep's path fits the new text.
        const float half = widthOf(label) / 2;
        sweep->setPosition(label->getPositionX() - half, label->getPositionY());
        sweep->runAction(eng::Sequence::createWithTwoActions(
            eng::MoveTo::create(2.0f, eng::Point(label->getPositionX() + half, label->getPositionY())),
            eng::Hide::create()));
        addChild(sweep, 1001, kTagGainSweep);
    }
    CreateStarts(kQuickTaskStars[nIndex]);
}

template <class Scene, class V>
void THuziGame<Scene, V>::autoHideTask(float) {
    showNode(kTagGainLabel, false);
}

template <class Scene, class V>
void THuziGame<Scene, V>::CreateStarts(int nAmount) {
    if (nAmount <= 0) return;
    nAmount = std::min(nAmount, kMaxStarAmount);
    // 13 becomes two five-point stars and three single ones. After the cap, one call makes at most
    // 23 bodies, for an amount of 99.
    for (int i = 0; i < nAmount / 5; ++i) OPE_CreateStar(5);
    for (int i = 0; i < nAmount % 5; ++i) OPE_CreateStar(1);
}

template <class Scene, class V>
void THuziGame<Scene, V>::OPE_CreateStar(int nValue) {
    if (nValue != 1 && nValue != 5) return;
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("activity.plist");
    eng::Sprite* sprite = eng::Sprite::createWithSpriteFrameName(nValue == 1 ? "game_star_point1_normal.png"
                                                                             : "game_star_point5_normal.png");
    // Checked before the body is made, so a missing picture cannot leave a body in the world
    // without a sprite.
    if (!sprite) return;
    const eng::Point c = visible_area::center();
    const float x = static_cast<float>(static_cast<int>(c.x)), y = static_cast<float>(static_cast<int>(c.y + 50));
    b2BodyDef def;
    def.type = b2_dynamicBody;
    // Box2D works in metres and the scene in points, so positions and the radius are divided by
    // kPointsPerMetre.
    def.position.Set(x / kPointsPerMetre, y / kPointsPerMetre);
    b2Body* body = world->CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = widthOf(sprite) / 2 / kPointsPerMetre;
    b2FixtureDef fixture;
    // The shape is a local; CreateFixture makes its own copy, so it need not outlive this call.
    fixture.shape = &circle;
    // Density and impulse both grow with the value, so a heavier star still leaves at a like speed
    // for its size.
    fixture.density = static_cast<float>(nValue);
    fixture.friction = 0.8f;
    fixture.restitution = 0.5f;
    body->CreateFixture(&fixture);
    body->SetAwake(true);
    // Sideways the throw is -150 to 149 times the value. Upwards it is 120 to 199 times, and any
    // draw below 120 is raised to 120, so a star always starts upwards.
    const float fx = static_cast<float>(nValue * (std::rand() % 300 - 150));
    const float fy = static_cast<float>(nValue * std::max(std::rand() % 200, 120));
    body->ApplyLinearImpulse(b2Vec2(fx, fy), body->GetWorldCenter(), true);
    sprite->setPosition(x, y);
    addChild(sprite, 1000);
    stars.push_back({sprite, body});
}

template <class Scene, class V>
void THuziGame<Scene, V>::clearStars() {
    for (Star& star : stars) {
        if (world) world->DestroyBody(star.body);
        star.sprite->removeFromParent();
    }
    // Body and sprite go in pairs, and the list is emptied last so that no entry keeps a pointer
    // to either.
    stars.clear();
}

template <class Scene, class V>
void THuziGame<Scene, V>::NTF_GainLastScore(tagScoreCollect_t* pScore) {
    if (pScore && pScore->nStars > 0) CreateStarts(pScore->nStars);
}

template <class Scene, class V>
void THuziGame<Scene, V>::NTF_ScoreCollect(tagScoreCollect_t* pScore) {
    if (!pScore || stars.empty()) return;
    if (AudioEngine* audio = getAudioEngine()) audio->playEffect("Snd_starfly", false);
    for (Star& star : stars) {
        // A separate sprite does the flying and removes itself on arrival, so the star and its
        // body can go at once. The positions are read here, before clearStars.
        if (eng::Sprite* fly = eng::Sprite::createWithSpriteFrameName("game_star_fly.png")) {
            fly->setPosition(star.sprite->getPosition());
            fly->runAction(eng::Sequence::createWithTwoActions(eng::MoveTo::create(0.5f, eng::Point(100, 100)),
                                                               eng::RemoveSelf::create()));
            addChild(fly, 1000);
        }
    }
    clearStars();
    App* app = App::sharedGpGameWinApp();
    // The score is raised before the panel is refreshed, and the panel is refreshed only while it
    // shows the player's own chair.
    if (_tagGAMEPLAYER* me = app->GetGamePlayerByUserID(app->GetUserID())) me->nScore += pScore->nStars;
    if (infoPlane && infoPlane->isVisible() && infoPlane->getShownChair() == ownChair())
        infoPlane->update(app->GetUserID(), ownChair());
}

template <class Scene, class V>
void THuziGame<Scene, V>::LookSafeDeposit() {
    App* app = App::sharedGpGameWinApp();
    if (!app->IsPlayDeposit() || lookOn() || getGameInfo()->GetWelfareID() <= 0) return;
    // Only a result above 0 is recorded as pending.
    if (Request* request = getRequest())
        if (request->GC_LookSafeDeposit() > 0) app->SetPending(app->GetPendingSeq(), 21);
}

template <class Scene, class V>
void THuziGame<Scene, V>::JudgeWelfare(int nSafeDeposit) {
    App* app = App::sharedGpGameWinApp();
    if (lookOn() || getGameInfo()->GetWelfareID() < 1) return;
    _tagGAMEPLAYER* me = app->GetGamePlayerByUserID(app->GetUserID());
    // A player who is not found counts as holding 0, so only the safe's amount is compared with
    // the limit.
    const int total = (me ? me->nDeposit : 0) + nSafeDeposit;
    const tagWELFARE_CONFIG* config = app->GetWelfareConfig();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const int count = app->GetWelfareCount();
    if (total >= config->nDepositLimit || config->nEnabled != 1 || count >= config->nTimesPerDay) return;
    // Both ends are exclusive, and the local hours from 2:00 to 5:59 are shut out as well.
    if (!(now > config->nStartTime && now < config->nEndTime)) return;
    if (local.tm_hour >= 2 && local.tm_hour <= 5) return;
    // Kick-off is called off as soon as the player qualifies, before the dialog is made.
    cancleKickoff();
    StopKickOffTimer();
    removeChildByTag(kTagWelfare);
    // The last argument is what tops the total up to the grant: a grant of 2000 with 300 in hand
    // and safe gives 1700.
    if (Welfare* dialog =
            Welfare::create(self(), config->nDepositLimit, config->nTimesPerDay, config->nGrant - total)) {
        dialog->SetUsedCount(count);
        dialog->setPosition(0, 0);
        addChild(dialog, 101, kTagWelfare);
    }
}

template <class Scene, class V>
eng::Point THuziGame<Scene, V>::GetUserSliverPos() {
    auto* seat = dynamic_cast<Seat*>(getChildByTag(V::kSeatTags[0]));
    // Without the seat panel the answer is the scene's origin.
    if (!seat) return eng::Point(0, 0);
    // The panel gives the figure in its own space.
    return this->convertToNodeSpace(seat->convertToWorldSpace(seat->GetUserSliverPos()));
}

template <class Scene, class V>
void THuziGame<Scene, V>::OnAfterApplyWel(int bSuccess, int a, int b, void* pData, int nLen) {
    SkGame::OnAfterApplyWel(bSuccess, a, b, pData, nLen);
    // The dialog closes whether or not the application succeeded.
    removeChildByTag(kTagWelfare);
}

// The member templates are defined in this source file, so code exists only for the pairs listed
// here; a new scene and variant pair needs its own line.
template class THuziGame<Game, HuziPlainOnline>;
template class THuziGame<zeltGame, HuziZeltOnline>;
template class THuziGame<ConsoleScene, HuziPlainOffline>;
