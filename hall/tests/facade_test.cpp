/*
 * Drives the ICore facade over a real CoreImpl and checks that what the client learns from server
 * replies can be read and changed through it. Each test sends a request through the facade, hands
 * a binary reply to the dispatch and compares the facade's getters with the client's own records.
 * The replies are built field by field at fixed byte offsets. The facade holds a reference to the
 * client, so it is deleted before the base fixture lets the client go.
 */
#include "core/Charset.h"
#include "hall/ICore.h"
#include "hall/tests/CoreFixture.h"

using namespace hallmsg;
using testsupport::BodyWriter;

namespace {

class FacadeTest : public halltest::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        core_->retain();  // the facade's own reference
        facade_ = new ICore(core_);
    }
    void TearDown() override {
        delete facade_;
        CoreTest::TearDown();
    }
    ICore* facade_ = nullptr;
};

TEST_F(FacadeTest, ReadsTheLogonAndEnterRoomResults) {
    const std::string gbName = Charset::convertToString(Charset::kUtf8ToGbk, "高级玩家");
    facade_->login(gbName.c_str(), "pw123456");
    // The getters below trace back to these offsets: user id 4242 at 0, user type 0x4 at 12,
    // register group 8 at 20 and the unique id text at 56.
    answerHall(kLogonOk, BodyWriter(104).i32(0, 4242).i32(4, 0).i32(12, 0x4).i32(20, 8).text(56, "UNIQUE-ID"));
    EXPECT_EQ(facade_->getUserId(), 4242);
    EXPECT_EQ(facade_->getUserType(), 0x4);
    EXPECT_EQ(facade_->getRegisterGroup(), 8);
    EXPECT_EQ(facade_->getUniqueID(), "UNIQUE-ID");
    EXPECT_EQ(facade_->getLastGbName(), gbName);
    EXPECT_EQ(facade_->getLastUtf8Name(), "高级玩家");
    EXPECT_EQ(facade_->getLastLoginUtf8Name(), "高级玩家");
    EXPECT_EQ(facade_->getLastPwd(), "pw123456");

    // Adds the member bit 0x2 to the type from the logon: 0x4 | 0x2 = 0x6.
    facade_->updateUserMemberInfo();
    EXPECT_EQ(facade_->getUserType(), 0x6);
    facade_->changeNickSex();
    EXPECT_EQ(facade_->getNickSex(), 1);
    facade_->changeNickSex();
    EXPECT_EQ(facade_->getNickSex(), 0);

    answerRoom(kEnterRoomOk, BodyWriter(168).i32(12, 55).i32(52, 3).i32(56, 2));
    EXPECT_EQ(facade_->getRoomTokenID(), 55);
    EXPECT_EQ(facade_->getTableNo(), 3);
    EXPECT_EQ(facade_->getChairNo(), 2);
    facade_->setTableNo(9);
    facade_->setChairNo(0);
    EXPECT_EQ(facade_->getTableNo(), 9);
    EXPECT_EQ(facade_->getChairNo(), 0);
}

TEST_F(FacadeTest, RecordWrappersAreCopies) {
    facade_->queryUserGameInfo(1);
    answerHall(kSuccess, BodyWriter(92).i32(0, 1).i32(8, 1000).i32(16, 50).i32(28, 7));
    IUserGameInfo* info = facade_->getUserGameInfo();
    EXPECT_EQ(info->getDeposit(), 1000);
    EXPECT_EQ(info->getWin(), 7);
    // The setters change only the wrapper. The client's record keeps 1000 until updateUserGameInfo
    // writes the wrapper back, and fields that were not set, such as nWin, come through with their
    // old value.
    info->setDepoist(1300);
    info->setScore(60);
    EXPECT_EQ(core_->userGameInfo().nDeposit, 1000);  // a copy
    facade_->updateUserGameInfo(info);
    EXPECT_EQ(core_->userGameInfo().nDeposit, 1300);
    EXPECT_EQ(core_->userGameInfo().nScore, 60);
    EXPECT_EQ(core_->userGameInfo().nWin, 7);

    core_->curPlayer().nDeposit = 77;
    // The wrapper takes its values when it is fetched, so the later change to 78 does not show.
    IPlayer* player = facade_->getCurPlayer();
    core_->curPlayer().nDeposit = 78;
    EXPECT_EQ(player->getDeposit(), 77);
}

TEST_F(FacadeTest, StatusHelpers) {
    EXPECT_TRUE(ICore::isUserLogon(30100));
    EXPECT_FALSE(ICore::isUserLogon(30101));
    for (int status : {0, 1, 2, 3, 4, 5}) {
        _tagINTERNAL_VERSION v{1, 0, 0, status};
        facade_->updateAppVersion(&v);
        EXPECT_EQ(facade_->needWaitVersion(), status == 3 || status == 4) << status;
    }
    // Leaves one request pending on each client, so that clearStatus has something to clear on
    // both.
    facade_->querySafeDeposit(1);
    facade_->enterRoom(1, 2, 3);
    facade_->clearStatus();
    EXPECT_EQ(core_->pendingHallSequence(), 0);
    EXPECT_EQ(core_->pendingHallOperation(), 0);
    EXPECT_EQ(core_->pendingRoomSequence(), 0);
    EXPECT_EQ(core_->pendingRoomOperation(), 0);
}

TEST_F(FacadeTest, DestroyingTheRoomClientLeavesTheRoom) {
    answerRoom(kEnterRoomOk, BodyWriter(168).i32(52, 3).i32(56, 2));
    d_.areaId = 4;
    d_.roomId = 44;
    facade_->destroyRoomClient();
    ASSERT_NE(room_.last(), nullptr);
    EXPECT_EQ(room_.last()->id, kLeaveRoom);
    EXPECT_EQ(room_.destroys, 1);
    EXPECT_EQ(core_->roomClient(), nullptr);
    EXPECT_FALSE(core_->isInRoom());
    facade_->destroyRoomClient();  // nothing left to destroy
    EXPECT_EQ(room_.destroys, 1);
}

}  // namespace
