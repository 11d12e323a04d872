#include "hall_ui/ActivityScene.h"

#include "engine/Layer.h"

eng::Scene* ActivityScene::scene() {
    eng::Scene* scene = eng::Scene::create();
    if (!scene) return nullptr;
    if (ActivityScene* layer = ActivityScene::create()) scene->addChild(layer);
    return scene;
}

bool ActivityScene::init() { return BaseScene::init(); }
