// The lobby: the hall scene between start-up and a card table, and the hub
// of every other hall screen.
#pragma once

#include "core/BaseScene.h"

namespace eng {
class Scene;
}

class RoomScene : public BaseScene {
public:
    static RoomScene* create(bool flag);
    // A new scene holding one lobby made with the flag; null when the scene
    // cannot be made.
    static eng::Scene* scene(bool flag);
    virtual bool init(bool flag);

private:
    using BaseScene::init;
};
