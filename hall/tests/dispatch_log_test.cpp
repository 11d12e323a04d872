// Replies the hall dispatch does not handle or refuses leave a debug line.
#include "hall/tests/CoreFixture.h"
#include "tests/support/LogCapture.h"

using namespace halltest;
using namespace hallmsg;

TEST_F(CoreTest, UnknownAndRefusedHallRepliesAreLoggedAtDebugLevel) {
    testsupport::LogCapture log;
    notice(hall_, 987654);
    EXPECT_TRUE(log.has("hall: reply 987654 not handled"));
    notice(hall_, kSuccess);  // a success code that answers nothing
    EXPECT_TRUE(log.has("hall: success code on sequence 0 refused"));
}
