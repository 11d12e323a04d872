// The table scene of the plain 3-seat Huzi game played against a game
// server. The table screens build the scene on this class.
#pragma once

#include "game/scenes/HuziTableScene.h"

class Game : public THuziTableScene<CMyGameWinApp, _tagGAME_START_INFO, _tagGAME_WIN_RESULT> {
public:
    // The like list of the table (19840350).
    virtual void NTF_ZanInfo(tagZanInfo_t*) {}
};
