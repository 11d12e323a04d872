#include "hall_ui/LoadingScene.h"

#include "engine/Director.h"
#include "hall_ui/RoomScene.h"

eng::Scene* LoadingScene::scene() {
    eng::Scene* scene = eng::Scene::create();
    if (!scene) return nullptr;
    if (LoadingScene* layer = LoadingScene::create()) scene->addChild(layer);
    return scene;
}

bool LoadingScene::init() {
    if (!Layer::init()) return false;
    setKeypadEnabled(true);
    scheduleOnce(schedule_selector(LoadingScene::gotoLoginScene), kLobbyDelay);
    return true;
}

void LoadingScene::gotoLoginScene(float) {
    if (eng::Scene* lobby = RoomScene::scene(false)) eng::Director::getInstance()->replaceScene(lobby);
}
