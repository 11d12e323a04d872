// The table scene of the 4-seat product variant. The table screens build
// the scene on this class.
#pragma once

#include "game/scenes/HuziTableScene.h"

class zeltGame : public THuziTableScene<CZeltGameWinApp, _tagZELT_GAME_START_INFO, _tagZELT_GAME_WIN_RESULT> {};
