#include "game/scenes/Game.h"

#include "game/scenes/TableScene.h"

Game* Game::smGameScene = nullptr;

eng::Scene* Game::scene() { return tableScene<Game>(); }

Game::Game() {
    setLiveTable(smGameScene, this, &CMyGameDelegate::setGameScene, &CMyGameDelegate::getGameScene, true);
}

Game::~Game() {
    setLiveTable(smGameScene, this, &CMyGameDelegate::setGameScene, &CMyGameDelegate::getGameScene, false);
}
