// The table scene of the 4-seat product variant. The table screens build
// the scene on this class.
#pragma once

#include "game/scenes/HuziTableScene.h"

class zeltGame : public THuziTableScene<CZeltGameWinApp, _tagZELT_GAME_START_INFO, _tagZELT_GAME_WIN_RESULT> {
public:
    ENG_CREATE_FUNC(zeltGame)
    // A new scene holding one table; the hall runs it for a room.
    static eng::Scene* scene();
    // The live table, or null.
    static zeltGame* sharedGameScene() { return smGameScene; }
    // The table registers itself with the game delegate while it lives.
    zeltGame();
    ~zeltGame() override;

    // The task button and the task replies for the open task dialog.
    virtual void menuTaskCallback(eng::Ref* sender);
    void NTF_TaskInfo(tagTASK_INFO* info) override;
    void NTF_TaskGain(tagTASK_GAIN* gain) override;

private:
    static zeltGame* smGameScene;
};
