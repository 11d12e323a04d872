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
    }
    static void frames(std::initializer_list<testsupport::StubFrame> list) { testsupport::addStubFrames(list); }
    static eng::Touch touchAt(const eng::Point& world) { return eng::Touch(1, world); }
};

}  // namespace fwtest
