#include "game/scenes/ConsoleScene.h"

#include "game/scenes/TableScene.h"

namespace {
ConsoleScene* s_live = nullptr;
}  // namespace

eng::Scene* ConsoleScene::scene() { return tableScene<ConsoleScene>(); }

ConsoleScene::ConsoleScene() {
    setLiveTable(s_live, this, &CMyGameDelegate::setConsoleScene, &CMyGameDelegate::getConsoleScene, true);
}

ConsoleScene::~ConsoleScene() {
    setLiveTable(s_live, this, &CMyGameDelegate::setConsoleScene, &CMyGameDelegate::getConsoleScene, false);
}
