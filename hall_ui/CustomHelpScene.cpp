#include "hall_ui/CustomHelpScene.h"

#include "engine/Layer.h"

eng::Scene* CustomHelpScene::scene(int page) {
    eng::Scene* scene = eng::Scene::create();
    if (!scene) return nullptr;
    if (CustomHelpScene* layer = CustomHelpScene::create()) {
        layer->m_nPage = page;
        scene->addChild(layer);
    }
    return scene;
}

bool CustomHelpScene::init() { return BaseScene::init(); }
