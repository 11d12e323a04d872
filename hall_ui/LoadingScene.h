// The first screen: the loading picture and animation, the network type as a
// hall event and the version check, then the lobby after 3.0 s.
#pragma once

#include <string>

#include "engine/Layer.h"

namespace eng {
class HttpClient;
class HttpResponse;
}  // namespace eng

class LoadingScene : public eng::Layer {
public:
    // Seconds before the lobby replaces the loading screen.
    static constexpr float kLobbyDelay = 3.0f;
    // The version state that offers a newer version.
    static constexpr int kStateNewVersion = 2;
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
    void recordNetType();
    // Sends the version check of this application to the version service.
    void checkVersion(float dt);
    void onCheckVersionCompleted(eng::HttpClient* client, eng::HttpResponse* response);
    // Adds the loading animation at the point, played once.
    void createLoadingAni(const eng::Point& at);
    // A picture from encoded image bytes at the visible centre (nothing calls it).
    void displayImage(const char* data, int length);
    // The back key does nothing here.
    void keyBackClicked() override {}

    // The version check's URL for the host's version and recommender.
    static std::string versionCheckUrl();
};
