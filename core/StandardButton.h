// The standard push button: stretchable normal and pressed frames and an
// optional title.
#pragma once

#include "engine/ui/ControlButton.h"

// The button's touch priority is touchPriority; target and action are
// registered for controlEvents (callers use 32, touch up inside). Null when
// the normal frame is missing.
eng::ControlButton* standardButtonWithTitle(const char* normalFrame, const char* pressedFrame, const char* title,
                                            eng::Ref* target, eng::SEL_ControlHandler action,
                                            unsigned int controlEvents, int touchPriority);
