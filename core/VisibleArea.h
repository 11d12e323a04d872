// Points of the visible screen area in design units.
#pragma once

#include "engine/Director.h"
#include "engine/Geometry.h"

namespace visible_area {

inline eng::Point origin() { return eng::Director::getInstance()->getVisibleOrigin(); }
inline eng::Size size() { return eng::Director::getInstance()->getVisibleSize(); }
// The origin is added because the visible area need not start at (0, 0): origin (0, 60) with size
// 960 x 520 gives (480, 320).
inline eng::Point center() {
    const eng::Point o = origin();
    const eng::Size s = size();
    return eng::Point(o.x + s.width / 2, o.y + s.height / 2);
}
// The top edge is origin plus height because y grows upwards.
inline eng::Point topLeft() { return eng::Point(origin().x, origin().y + size().height); }
inline eng::Point topRight() { return eng::Point(origin().x + size().width, origin().y + size().height); }

}  // namespace visible_area
