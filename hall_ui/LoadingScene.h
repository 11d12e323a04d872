// The first screen: the loading picture, then the lobby after 3.0 s.
#pragma once

#include "engine/Layer.h"

class LoadingScene : public eng::Layer {
public:
    // Seconds before the lobby replaces the loading screen.
    static constexpr float kLobbyDelay = 3.0f;

    ENG_CREATE_FUNC(LoadingScene)
    // A new scene holding one loading screen; the scene is returned even
    // when the screen could not be made. Nothing happens until it runs.
    static eng::Scene* scene();
    bool init() override;

    // Replaces the running scene with the lobby.
    void gotoLoginScene(float dt);
    // The back key does nothing here.
    void keyBackClicked() override {}
};
