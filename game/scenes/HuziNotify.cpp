// The Huzi notification objects of both tables, instantiated beside the
// scenes they call.
#include "game/scenes/Game.h"
#include "game/scenes/MyNotifyImpl.h"
#include "game/scenes/zeltGame.h"

template class THuziNotify<Game, CMyGameWinApp, true>;
template class THuziNotify<zeltGame, CZeltGameWinApp, false>;
