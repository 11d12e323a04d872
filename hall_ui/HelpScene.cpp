#include "hall_ui/HelpScene.h"

#include "engine/Layer.h"

eng::Scene* HelpScene::scene(int page) {
    eng::Scene* scene = eng::Scene::create();
    if (!scene) return nullptr;
    if (HelpScene* layer = HelpScene::create()) {
        layer->m_nPage = page;
        scene->addChild(layer);
    }
    return scene;
}

bool HelpScene::init() { return BaseScene::init(); }
