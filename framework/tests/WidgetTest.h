// Fixture of the table widgets' tests: the screen fixture with the frames a
// widget names made as flat boxes of a given size.
#pragma once

#include "tests/support/Gallery.h"
#include "tests/support/ScreensTest.h"
#include "tests/support/StubFrames.h"

namespace fwtest {

class WidgetTest : public screens::ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        StringUtils::loadString(StringUtils::kGameStringsFile);
        // The art set's scale on the 1280 x 720 design, as the program runs it.
        director()->setContentScaleFactor(480.0f / 720.0f);
    }
    void TearDown() override {
        ScreensTest::TearDown();
        director()->setContentScaleFactor(1.0f);
    }
    static void frames(std::initializer_list<testsupport::StubFrame> list) { testsupport::addStubFrames(list); }
    static eng::Touch touchAt(const eng::Point& world) { return eng::Touch(1, world); }
};

}  // namespace fwtest
