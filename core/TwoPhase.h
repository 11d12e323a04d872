// Two-phase creation of screen objects: the engine's helper (engine/Create.h).
#pragma once

#include "engine/Create.h"

using eng::createInited;
