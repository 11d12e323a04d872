#include "hall_ui/HallTaskScene.h"

#include "engine/Layer.h"

eng::Scene* CHallTaskScene::scene() {
    eng::Scene* scene = eng::Scene::create();
    if (!scene) return nullptr;
    if (CHallTaskScene* layer = CHallTaskScene::create()) scene->addChild(layer);
    return scene;
}

bool CHallTaskScene::init() { return BaseScene::init(); }
