// The hall task scene, pushed over the lobby by the task button.
#pragma once

#include "core/BaseScene.h"

namespace eng {
class Scene;
}

class CHallTaskScene : public BaseScene {
public:
    ENG_CREATE_FUNC(CHallTaskScene)
    // A new scene holding one task scene; empty when the task scene cannot
    // be made.
    static eng::Scene* scene();
    bool init() override;
};
