// The customer-service help of the hall.
#pragma once

#include "core/BaseScene.h"

namespace eng {
class Scene;
}

class CustomHelpScene : public BaseScene {
public:
    ENG_CREATE_FUNC(CustomHelpScene)
    // A new scene holding one customer-service screen opened at the page; null when the scene cannot be made.
    static eng::Scene* scene(int page);
    bool init() override;

    int getPage() const { return m_nPage; }

private:
    int m_nPage = -1;
};
