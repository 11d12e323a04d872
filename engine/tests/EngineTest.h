// Test fixture that gives each test a fresh director and screen.
#pragma once

#include <gtest/gtest.h>

#include "engine/Director.h"
#include "engine/GLView.h"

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
    static void frame() { eng::Director::getInstance()->mainLoop(); }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
};

}  // namespace engtest
