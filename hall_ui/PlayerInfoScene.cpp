#include "hall_ui/PlayerInfoScene.h"

#include "engine/Layer.h"

eng::Scene* PlayerInfoScene::scene() {
    eng::Scene* scene = eng::Scene::create();
    if (!scene) return nullptr;
    if (PlayerInfoScene* layer = PlayerInfoScene::create()) scene->addChild(layer);
    return scene;
}

bool PlayerInfoScene::init() { return BaseScene::init(); }
