// The application delegate: prepares the screen (design resolution, art
// folders, content scale, frame interval), hands control to the hall entry
// API and runs the first scene; passes going to the background and coming
// back to the engine, the sound and the hall.
#pragma once

#include <string>
#include <vector>

#include "engine/Application.h"

class AppDelegate : public eng::Application {
public:
    static constexpr float kDesignWidth = 1280;
    static constexpr float kDesignHeight = 720;
    // The art set always used.
    static constexpr float kArtWidth = 854;
    static constexpr float kArtHeight = 480;
    static constexpr const char* kHallArtFolder = "norle/854x480";
    static constexpr const char* kGameArtFolder = "game/854x480";

    // The resource search paths the delegate sets at launch.
    static std::vector<std::string> resourceSearchPaths() { return {"norle", "game", kHallArtFolder, kGameArtFolder}; }

    AppDelegate() = default;
    // Releases the pay plug-ins.
    ~AppDelegate() override;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};

// The engine's start-up glue: when the drawing surface first exists (width x
// height pixels) it creates the application delegate and runs it; a later
// surface only takes the new size. Returns the application.
eng::Application* appNativeInit(int width, int height);
