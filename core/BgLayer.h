// The full-screen hall background: a tiled block picture under a light
// picture stretched over the window.
#pragma once

#include "engine/Layer.h"

class BgLayer : public eng::Layer {
public:
    ENG_CREATE_FUNC(BgLayer)
    bool init() override;
};
