#include "hall_ui/RoomScene.h"

#include "core/TwoPhase.h"
#include "engine/Layer.h"

RoomScene* RoomScene::create(bool flag) { return createInited<RoomScene>(flag); }

eng::Scene* RoomScene::scene(bool flag) {
    eng::Scene* scene = eng::Scene::create();
    if (!scene) return nullptr;
    if (RoomScene* lobby = RoomScene::create(flag)) scene->addChild(lobby);
    return scene;
}

bool RoomScene::init(bool) { return BaseScene::init(); }
