// Test fixture that gives each test a fresh director and screen.
#pragma once

#include <gtest/gtest.h>

#include <ostream>

#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Layer.h"

namespace eng {
// Readable values in test failures.
inline void PrintTo(const Point& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
inline void PrintTo(const Size& s, std::ostream* os) { *os << s.width << " x " << s.height; }
inline void PrintTo(const Rect& r, std::ostream* os) {
    *os << "(" << r.origin.x << ", " << r.origin.y << ", " << r.size.width << ", " << r.size.height << ")";
}
}  // namespace eng

namespace engtest {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::GLView::getInstance()->reset();
        eng::Director::getInstance()->reset();
    }
    void TearDown() override {
        eng::Director::getInstance()->reset();
        eng::GLView::getInstance()->reset();
    }
    static eng::Director* director() { return eng::Director::getInstance(); }
    // Runs a new empty scene and steps to it.
    static eng::Scene* runEmptyScene() {
        eng::Scene* scene = eng::Scene::create();
        director()->runWithScene(scene);
        frame();
        return scene;
    }
    static void frame() { eng::Director::getInstance()->mainLoop(); }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
};

}  // namespace engtest
