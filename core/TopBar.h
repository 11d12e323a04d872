// The hall's top bar: the two ends of the top-base picture, the bar in the
// middle, a corner at each side and the lines that join them.
#pragma once

#include "engine/Layer.h"
#include "engine/Sprite.h"

class CTopBar : public eng::Layer {
public:
    ENG_CREATE_FUNC(CTopBar)
    bool init() override;

    // Height of the frame "all_topbase.png"; 0 when that frame is not loaded.
    static float GetTopBarHeight();
    // A clip of the given size holding the top-base picture, its corner
    // anchor (0, 1) or (1, 1) put at the given point, the picture aligned to
    // that corner of the clip: one end of the top base.
    static eng::Node* createTopBaseHalf(const eng::Size& size, const eng::Point& anchor, const eng::Point& at);
    // The top of a full-screen page without the bar: the two ends of the top
    // base on `parent`; on `corners` (parent when null) a corner at each
    // side and the line stretched between them, reaching `overlap` under
    // each corner, with the tag lineTag. The line needs the corner frame.
    // Returns the line, or null.
    static eng::Sprite* addPlainTop(eng::Node* parent, eng::Node* corners, float overlap, int lineTag);
};
