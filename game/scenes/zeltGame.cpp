#include "game/scenes/zeltGame.h"

#include "game/scenes/TableScene.h"

zeltGame* zeltGame::smGameScene = nullptr;

eng::Scene* zeltGame::scene() { return tableScene<zeltGame>(); }

zeltGame::zeltGame() {
    setLiveTable(smGameScene, this, &CMyGameDelegate::setZeltGameScene, &CMyGameDelegate::getZeltGameScene, true);
}

zeltGame::~zeltGame() {
    setLiveTable(smGameScene, this, &CMyGameDelegate::setZeltGameScene, &CMyGameDelegate::getZeltGameScene, false);
}
