// The hall's help: rules, questions and the introduction of the game.
#pragma once

#include "core/BaseScene.h"

namespace eng {
class Scene;
}

class HelpScene : public BaseScene {
public:
    ENG_CREATE_FUNC(HelpScene)
    // A new scene holding one help screen opened at the page; null when the scene cannot be made.
    static eng::Scene* scene(int page);
    bool init() override;

    int getPage() const { return m_nPage; }

private:
    int m_nPage = -1;
};
