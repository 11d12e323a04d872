// The lobby's help screen: the rules, questions and about pages over the web
// view. It is the tables' help layer as a scene of its own that goes back to
// the lobby and logs out locally when the hall connection fails.
#pragma once

#include "game/panels/GameHelpScene.h"

class HelpScene : public GameHelpScene {
public:
    static HelpScene* create(int page);
    static eng::Scene* scene(int page);

    void goBack() override;
    // Hides the page and logs out locally; no message box, the scene stays.
    void processConnectError() override;
};
