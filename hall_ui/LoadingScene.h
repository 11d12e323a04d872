// The first screen: the loading picture and its animation, then the lobby
// after 3.0 s.
#pragma once

#include "engine/Geometry.h"
#include "engine/Layer.h"

class LoadingScene : public eng::Layer {
public:
    // Seconds before the lobby replaces the loading screen.
    static constexpr float kLobbyDelay = 3.0f;
    // Children: the loading picture and the animated sprite.
    static constexpr int kTagPicture = 1;
    static constexpr int kTagAnimation = 2;

    ENG_CREATE_FUNC(LoadingScene)
    // A new scene holding one loading screen; the scene is returned even
    // when the screen could not be made. Nothing happens until it runs.
    static eng::Scene* scene();
    bool init() override;
    // Releases the screen's frames, texture and animation.
    void onExit() override;

    // Replaces the running scene with the lobby.
    void gotoLoginScene(float dt);
    // Adds the loading animation at the point, played once.
    void createLoadingAni(const eng::Point& at);
    // The back key does nothing here.
    void keyBackClicked() override {}
};
