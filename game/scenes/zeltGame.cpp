#include "game/scenes/zeltGame.h"

#include "game/panels/TaskDialog.h"
#include "game/scenes/TableScene.h"

zeltGame* zeltGame::smGameScene = nullptr;

eng::Scene* zeltGame::scene() { return tableScene<zeltGame>(); }

zeltGame::zeltGame() {
    setLiveTable(smGameScene, this, &CMyGameDelegate::setZeltGameScene, &CMyGameDelegate::getZeltGameScene, true);
}

zeltGame::~zeltGame() {
    setLiveTable(smGameScene, this, &CMyGameDelegate::setZeltGameScene, &CMyGameDelegate::getZeltGameScene, false);
}

void zeltGame::menuTaskCallback(eng::Ref*) { TTaskDialog<zeltGame>::openOn(this, &m_TaskInfo, m_bTaskInfoKept); }

void zeltGame::NTF_TaskInfo(tagTASK_INFO* info) {
    THuziTableScene::NTF_TaskInfo(info);
    TTaskDialog<zeltGame>::forwardInfo(this, info);
}

void zeltGame::NTF_TaskGain(tagTASK_GAIN* gain) { TTaskDialog<zeltGame>::forwardGain(this, gain); }
