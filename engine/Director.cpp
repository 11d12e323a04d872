#include "engine/Director.h"

#include <cmath>

namespace eng {

Director* Director::getInstance() {
    static Director* instance = new Director();
    return instance;
}

void Director::mainLoop(float dt) {
    scheduler_.update(dt);
    AutoreleasePool::current()->clear();
    ++totalFrames_;
}

void Director::advance(double seconds) {
    const long frames = static_cast<long>(std::ceil(seconds / animationInterval_ - 1e-9));
    for (long i = 0; i < frames; ++i) mainLoop();
}

}  // namespace eng
