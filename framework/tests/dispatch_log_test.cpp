// Messages the game dispatch does not handle or refuses leave a debug line.
#include <gtest/gtest.h>

#include "framework/tests/GameTestScene.h"
#include "tests/support/LogCapture.h"

using namespace fwtest;
using namespace gamemsg;

TEST_F(TableTest, UnknownAndRefusedGameMessagesAreLoggedAtDebugLevel) {
    testsupport::LogCapture log;
    deliver(987654);
    EXPECT_TRUE(log.has("game: message 987654 not handled"));

    std::string ignored;
    ASSERT_EQ(connect->GC_AskReRandomTable(ignored), 1);
    deliver(kOperateSucceeded, {}, 2, client.lastSequence() + 1);
    EXPECT_TRUE(log.has("refused"));

    scene->setResyncPending(true);
    deliver(kCardsThrow);
    EXPECT_TRUE(log.has("dropped while the table is read again"));
}
