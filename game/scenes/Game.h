// The table scene of the plain 3-seat Huzi game played against a game
// server. The table screens build the scene on this class.
#pragma once

#include "game/scenes/HuziTableScene.h"

class Game : public THuziTableScene<CMyGameWinApp, _tagGAME_START_INFO, _tagGAME_WIN_RESULT> {
public:
    ENG_CREATE_FUNC(Game)
    // A new scene holding one table; the hall runs it for a room.
    static eng::Scene* scene();
    // The live table, or null.
    static Game* sharedGameScene() { return smGameScene; }
    // The table registers itself with the game delegate while it lives.
    Game();
    ~Game() override;

    // Stores the power-saving settings (not flushed): volumes 0.5, energy
    // saving and silence on, brightness 182.
    static void LowPower();

    // The like list of the table (19840350).
    virtual void NTF_ZanInfo(tagZanInfo_t*) {}

    // The task button and the task replies for the open task dialog.
    virtual void menuTaskCallback(eng::Ref* sender);
    void NTF_TaskInfo(tagTASK_INFO* info) override;
    void NTF_TaskGain(tagTASK_GAIN* gain) override;

private:
    static Game* smGameScene;
};
