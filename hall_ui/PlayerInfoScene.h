// The player's own information: name, sex, silver and membership.
#pragma once

#include "core/BaseScene.h"

namespace eng {
class Scene;
}

class PlayerInfoScene : public BaseScene {
public:
    ENG_CREATE_FUNC(PlayerInfoScene)
    // A new scene holding one player info screen; null when the scene cannot be made.
    static eng::Scene* scene();
    bool init() override;

};
