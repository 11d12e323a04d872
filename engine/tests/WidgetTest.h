// Fixture for widget tests: a fresh director running an empty scene, and
// touches through the director's dispatcher (design units).
#pragma once

#include "engine/tests/EngineTest.h"

namespace engtest {

class WidgetTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene_ = runEmptyScene();
    }
    static eng::TouchDispatcher* touches() { return director()->getTouchDispatcher(); }
    static void tap(const eng::Point& p) {
        touches()->touchBegan(1, p);
        touches()->touchEnded(1, p);
    }
    eng::Scene* scene_ = nullptr;
};

}  // namespace engtest
