// The offline Huzi table: the player against two computer players, with the
// plain variant's session model.
#pragma once

#include "framework/SkGame.h"
#include "game/rules/MyGameWinApp.h"

class ConsoleScene : public SkGame {
public:
    ENG_CREATE_FUNC(ConsoleScene)
    // A new scene holding one offline table.
    static eng::Scene* scene();

    // The table registers itself with the game delegate while it lives.
    ConsoleScene();
    ~ConsoleScene() override;

    CGameWinApp* GetGameWinApp() override { return CMyGameWinApp::sharedGpGameWinApp(); }
};
