#include "game/scenes/Game.h"

#include "core/AudioEngine.h"
#include "engine/UserDefault.h"
#include "game/panels/GameAudio.h"
#include "game/panels/MyChatPlane.h"
#include "game/panels/SharePopups.h"
#include "game/panels/TaskDialog.h"
#include "game/scenes/TableScene.h"

Game* Game::smGameScene = nullptr;

eng::Scene* Game::scene() { return tableScene<Game>(); }

Game::Game() {
    setLiveTable(smGameScene, this, &CMyGameDelegate::setGameScene, &CMyGameDelegate::getGameScene, true);
}

Game::~Game() {
    setLiveTable(smGameScene, this, &CMyGameDelegate::setGameScene, &CMyGameDelegate::getGameScene, false);
}

void Game::LowPower() {
    eng::UserDefault* store = eng::UserDefault::getInstance();
    store->setFloatForKey(AudioEngine::kBackgroundVolumeKey, 0.5f);
    store->setFloatForKey(AudioEngine::kEffectVolumeKey, 0.5f);
    store->setIntegerForKey(AudioEngine::kSaveEnergyKey, 1);
    store->setIntegerForKey(AudioEngine::kSilenceKey, 1);
    store->setIntegerForKey(AudioEngine::kBrightnessKey, 182);
}

const char* huziTaskEvent(int nTaskID) {
    static const char* const kEvents[] = {"Game_task_FiveCount",   "Game_task_ThreeWin",   "Game_task_SelfDrawn",
                                          "Game_task_MingTang",    "Game_task_share",      "Game_task_TwentyCount",
                                          "Game_task_TenWin",      "Game_task_HongWin",    "Game_task_HuPointWin",
                                          "Game_task_pay",         "Game_task_HdlyWin",    "Game_task_TianHuWin",
                                          "Game_task_ShuahouWin",  "Game_task_MingTangThreeWin", "Game_task_TwentyWin"};
    return nTaskID >= 1 && nTaskID <= 15 ? kEvents[nTaskID - 1] : "";
}

void Game::menuTaskCallback(eng::Ref*) { TTaskDialog<Game>::openOn(this, &m_TaskInfo, m_bTaskInfoKept); }

void Game::NTF_TaskInfo(tagTASK_INFO* info) {
    THuziTableScene::NTF_TaskInfo(info);
    TTaskDialog<Game>::forwardInfo(this, info);
}

void Game::NTF_TaskGain(tagTASK_GAIN* gain) { TTaskDialog<Game>::forwardGain(this, gain); }

void openShareLayer(BaseGame* table) {
    if (!table) return;
    GameAudio::shareGameAudio()->playPressEffect();
    if (CShareLayer* layer = CShareLayer::create()) {
        layer->setPosition(0, 0);
        table->addChild(layer, 100, CShareLayer::kTagOnTable);
    }
}

void openChatPlane(BaseGame* table, CGameWinApp* app) {
    if (!table || !app) return;
    const int me = app->GetUserID();
    const int sex = app->GetUserNickSexByChairNO(app->GetChairNO());
    CMyChatPlane* plane = CMyChatPlane::create(app->IsAdmin(me) != 0, app->IsMember(me) != 0, sex, 10);
    if (!plane) return;
    plane->setPosition(0, 0);
    table->addChild(plane, CMyChatPlane::kZOrderOnTable, CMyChatPlane::kTagOnTable);
    plane->setDelegate(table);
    GameAudio::shareGameAudio()->playEffect("Snd_playerinfo", GameAudio::kVoiceNone, false);
}
