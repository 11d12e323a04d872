// The activity pages of the hall, in the web view.
#pragma once

#include "core/BaseScene.h"

namespace eng {
class Scene;
}

class ActivityScene : public BaseScene {
public:
    ENG_CREATE_FUNC(ActivityScene)
    // A new scene holding one activity screen; null when the scene cannot be made.
    static eng::Scene* scene();
    bool init() override;

};
