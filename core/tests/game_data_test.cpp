// The session data: hardware id, deposit level names, level table, the
// players of the table and the room answers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/GameData.h"
#include "core/JniUtils.h"
#include "engine/Director.h"
#include "framework/GameProtocol.h"
#include "hall/CoreImpl.h"
#include "hall/HallCore.h"
#include "hall/ICore.h"
#include "host/HostBridge.h"
#include "host/HostClasses.h"
#include "pay/PayWrap.h"

namespace {

constexpr const char* kStringSig = "()Ljava/lang/String;";

// GameData, CoreImpl and the host bridge are shared objects that outlive a test, so the fixture
// clears the state these tests rely on before and after each one. data_ and impl_ are borrowed and
// not freed here.
class GameDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::HostBridge::getInstance()->reset();
        // The hardware id is cached by GameData, so resetting the host alone is not enough: an id
        // from an earlier test would be returned without asking for the new answers.
        GameData::resetHardIdCache();
        data_ = GameData::sharedGameData();
        data_->clearGamePlayer();
        impl_ = CoreImpl::sharedCoreImpl();
        impl_->curPlayer() = _tagPLAYER{};
        impl_->logonResult() = _tagLOGON_SUCCEED{};
    }
    void TearDown() override {
        eng::Director::getInstance()->mainLoop();  // drains what was autoreleased
        eng::HostBridge::getInstance()->reset();
        GameData::resetHardIdCache();
        data_->clearGamePlayer();
        impl_->curPlayer() = _tagPLAYER{};
    }

    static void host(const char* method, const std::string& value) {
        eng::HostBridge::getInstance()->setResult(eng::kHostCommonActivity, method, kStringSig,
                                                  eng::HostValue::ofString(value));
    }
    static std::size_t asked(const char* method) {
        return eng::HostBridge::getInstance()->callCount(eng::kHostCommonActivity, method, kStringSig);
    }
    // The x fill means getHardId must write its own terminator; strlen would otherwise run on past
    // the id.
    std::string hardId() {
        char id[64];
        std::memset(id, 'x', sizeof id);
        data_->getHardId(id);
        return std::string(id, std::strlen(id));
    }

    // Values follow from the arguments so that checks can be worked out: user 12 in chair 2 has
    // deposit 120 and sex 0, and the 125 seconds become 2 whole minutes. Zero-initialising p
    // terminates names shorter than their field, while strncpy leaves a name of full length
    // without a NUL.
    static _tagSOLO_PLAYER solo(int userId, int chair, const char* name, const char* nick) {
        _tagSOLO_PLAYER p{};
        p.nUserID = userId;
        p.nChairNO = chair;
        p.nDeposit = userId * 10;
        p.nNickSex = chair % 2;
        p.nTimeCost = 125;
        std::strncpy(p.szUsername, name, sizeof p.szUsername);
        std::strncpy(p.szNickName, nick, sizeof p.szNickName);
        return p;
    }

    GameData* data_ = nullptr;
    CoreImpl* impl_ = nullptr;
};

TEST_F(GameDataTest, DepositLevelNamesAtTheirBounds) {
    // Rows sit on either side of a bound: 99 is waitjob, 100 is casualworker. The lowest int is
    // written as -2147483647 - 1 because 2147483648 does not fit in an int.
    const std::pair<int, const char*> cases[] = {
        {-1, "liabilities"},      {0, "waitjob"},          {99, "waitjob"},           {100, "casualworker"},
        {199, "casualworker"},    {200, "contractlabor"},  {25599, "vicegeneral"},    {25600, "generalmanager"},
        {26214399, "supersuper"}, {26214400, "numberone"}, {2147483647, "numberone"}, {-2147483647 - 1, "liabilities"},
    };
    for (const auto& c : cases) {
        // generalmanager has 14 letters, so with its NUL it fills the 15 bytes exactly; a longer
        // name would not fit this buffer.
        char out[15];
        std::memset(out, 'x', sizeof out);
        data_->getDepositLevelAlitas(c.first, out);
        EXPECT_STREQ(out, c.second) << c.first;
    }
}

TEST_F(GameDataTest, HardIdTakesTheFirstUsableIdentifierAndIsCached) {
    host("getWifi", "00000000000000000");
    host("getImei", "8612");
    host("getImsi", "460");
    // The first answer is passed over and getImei wins; its 4 characters are padded with 27 zeros
    // to 31.
    EXPECT_EQ(hardId(), "8612" + std::string(27, '0'));
    EXPECT_EQ(hardId(), "8612" + std::string(27, '0'));
    // One call each after two reads: the second id came from the cache. getImsi was not reached
    // because the search stops at the first usable answer.
    EXPECT_EQ(asked("getWifi"), 1u);
    EXPECT_EQ(asked("getImei"), 1u);
    EXPECT_EQ(asked("getImsi"), 0u);
}

TEST_F(GameDataTest, HardIdOfAMacAddressAndOfNothing) {
    host("getWifi", "02:00:00:00:00:01");
    EXPECT_EQ(hardId(), "02:00:00:00:00:01" + std::string(14, '0'));
    // An identifier longer than 31 characters is cut.
    GameData::resetHardIdCache();
    host("getWifi", "");
    host("getImei", "");
    host("getImsi", "");
    host("getSimSerialNumber", std::string(40, '7'));
    EXPECT_EQ(hardId(), std::string(31, '7'));
    // Nothing usable: 31 '0', and the host is asked again next time.
    GameData::resetHardIdCache();
    eng::HostBridge::getInstance()->reset();
    EXPECT_EQ(hardId(), std::string(31, '0'));
    host("getHallUniqueID", "unique");
    EXPECT_EQ(hardId(), "unique" + std::string(25, '0'));
}

TEST_F(GameDataTest, PhysicalAddressIsCutTo15Characters) {
    host("getWifi", "02:00:00:00:00:01");
    char out[32];
    std::memset(out, 'x', sizeof out);
    data_->getPhysAddr(out);
    EXPECT_STREQ(out, "02:00:00:00:00:");
}

TEST_F(GameDataTest, LevelNamesKeepOnlyTerminatedPieces) {
    // The level table belongs to the shared GameData and may already hold names, so positions are
    // counted from its size on entry.
    const std::size_t before = data_->getLevelNames().size();
    // three has no closing bar and is dropped, not held back to join the next call; the three new
    // entries are one, two and the converted character.
    data_->onGetLevel("one|two|three");
    data_->onGetLevel("\xc4\xe3|");  // GBK of one character
    data_->onGetLevel(nullptr);
    ASSERT_EQ(data_->getLevelNames().size(), before + 3);
    EXPECT_EQ(data_->getLevelNames()[before], "one");
    EXPECT_EQ(data_->getLevelNames()[before + 1], "two");
    EXPECT_EQ(data_->getLevelNames()[before + 2], "\xe4\xbd\xa0");
    EXPECT_EQ(data_->getLevelName(-1), "");
    EXPECT_EQ(data_->getLevelName(21), "");
    EXPECT_EQ(data_->getLevelName(static_cast<int>(data_->getLevelNames().size())), "");
}

TEST_F(GameDataTest, TablePlayersAndTheirLookups) {
    _tagSOLO_PLAYER a = solo(11, 0, "alice", "");
    _tagSOLO_PLAYER b = solo(12, 2, "bob", "bobby");
    // A name that fills its whole field keeps all 32 bytes.
    _tagSOLO_PLAYER c = solo(13, 1, "", "");
    std::memset(c.szUsername, 'c', sizeof c.szUsername);
    data_->addGamePlayerBySoloPlayer(&a);
    data_->addGamePlayerBySoloPlayer(&b);
    data_->addGamePlayerBySoloPlayer(&c);
    data_->addGamePlayerBySoloPlayer(nullptr);
    ASSERT_EQ(data_->getTablePlayers().size(), 3u);
    EXPECT_EQ(data_->getGamePlayerByUserID(11)->nPlayMinutes, 2);
    EXPECT_EQ(data_->getPlayerNameByChairNO(0), "alice");
    EXPECT_EQ(data_->getPlayerNameByUserID(12), "bob[bobby]");
    EXPECT_EQ(data_->getUserNameByChairNO(1), std::string(32, 'c'));
    EXPECT_EQ(data_->getPlayerIDByChairNO(2), 12);
    EXPECT_EQ(data_->getChairNOByUserID(12), 2);
    EXPECT_EQ(data_->getDepositByChairNO(2), 120);
    EXPECT_EQ(data_->getDepositByUserId(11), 110);
    EXPECT_EQ(data_->getUserNickSexByChairNO(2), 0);
    EXPECT_TRUE(data_->isPlayerEnter(1));
    EXPECT_TRUE(data_->isTablePlayer(13));

    // Unknown players and free chairs.
    EXPECT_EQ(data_->getGamePlayerByUserID(99), nullptr);
    // -1 marks no id, no chair and no sex, because 0 is a real chair and a real sex here, while a
    // missing deposit is simply 0.
    EXPECT_EQ(data_->getPlayerIDByChairNO(3), -1);
    EXPECT_EQ(data_->getChairNOByUserID(99), -1);
    EXPECT_EQ(data_->getDepositByChairNO(3), 0);
    EXPECT_EQ(data_->getUserNickSexByChairNO(3), -1);
    EXPECT_EQ(data_->getUserNameByID(99), "");
    EXPECT_EQ(data_->getPlayerNameByChairNO(3), "");
    EXPECT_EQ(data_->isUnwelcome(99), 0);
    EXPECT_FALSE(data_->isVisitor(11));

    // A look-on player is found after the table players.
    _tagGAMEPLAYER watcher{};
    watcher.nUserID = 50;
    watcher.nChairNO = 7;
    watcher.nKnow = 1;
    data_->getLookOnPlayers().push_back(watcher);
    // Lookups by user id reach the look-on list, but isPlayerEnter asks about table players, so
    // chair 7 still counts as free.
    EXPECT_TRUE(data_->isVisitor(50));
    EXPECT_EQ(data_->getChairNOByUserID(50), 7);
    EXPECT_FALSE(data_->isPlayerEnter(7));
    EXPECT_EQ(data_->isKnow(50), 1);
    data_->getLookOnPlayers().clear();

    data_->removeGamePlayerByChairNo(2);
    data_->removeGamePlayerByUserId(11);
    data_->removeGamePlayerByUserId(11);
    ASSERT_EQ(data_->getTablePlayers().size(), 1u);
    EXPECT_EQ(data_->getTablePlayers()[0].nUserID, 13);
}

TEST_F(GameDataTest, OwnPlayerFromTheHallAndItsSeat) {
    // A reference into the hall client's own record, so these writes are what fillGamePlayer reads
    // later.
    _tagPLAYER& own = impl_->curPlayer();
    own.nUserID = 4242;
    own.nDeposit = 900;
    own.nTimeCost = 3600;
    std::strcpy(own.szUsername, "me");
    std::strcpy(own.szNickName, "nick");
    // Without the own record only the hall client takes the seat.
    data_->setChairNo(2);
    EXPECT_EQ(data_->getChairNo(), 2);
    EXPECT_TRUE(data_->getTablePlayers().empty());

    // fillGamePlayer copies the hall record to the table and takes over chair 2, set earlier; from
    // here on the setters update this table record too.
    data_->fillGamePlayer();
    ASSERT_EQ(data_->getTablePlayers().size(), 1u);
    const _tagGAMEPLAYER& rec = data_->getTablePlayers()[0];
    EXPECT_EQ(rec.nUserID, 4242);
    EXPECT_EQ(rec.nDeposit, 900);
    EXPECT_EQ(rec.nPlayMinutes, 60);
    EXPECT_EQ(rec.nChairNO, 2);
    EXPECT_EQ(data_->getPlayerNameByUserID(4242), "me[nick]");
    data_->setTableNo(5);
    data_->setChairNo(1);
    EXPECT_EQ(data_->getTablePlayers()[0].nTableNO, 5);
    EXPECT_EQ(data_->getTablePlayers()[0].nChairNO, 1);
    EXPECT_EQ(data_->getTableNo(), 5);
}

TEST_F(GameDataTest, RoomAnswersWithoutACurrentRoom) {
    // No room is found under this id, so there is no current room and the getters below fall back.
    // The fallbacks differ in kind: -1 for the room id, null for the game name, and 0 or empty
    // text for the others.
    HallCore::sharedHallCore()->setCurrentRoomById(-12345);
    EXPECT_EQ(data_->getRoomId(), -1);
    EXPECT_EQ(data_->getAreaId(), 0);
    EXPECT_EQ(data_->getRoomMinDeposit(), 0);
    EXPECT_EQ(data_->getGameOptions(), 0);
    EXPECT_EQ(data_->getRoomName(), "");
    EXPECT_EQ(data_->getGameName(), nullptr);
    EXPECT_EQ(data_->getGamePort(), "");
}

TEST_F(GameDataTest, PayWrapperIsRetainedAndReplaced) {
    PayWrap* first = data_->getPayWrap();
    ASSERT_NE(first, nullptr);
    PayWrap* second = PayWrap::create();
    // The test holds its own reference to both wrappers, so neither can be freed while GameData
    // swaps them and the counts stay readable.
    second->retain();
    first->retain();
    const unsigned before = first->getReferenceCount();
    data_->setPayWrap(second);
    EXPECT_EQ(first->getReferenceCount(), before - 1);
    EXPECT_EQ(data_->getPayWrap(), second);
    data_->setPayWrap(second);
    // Hands the first wrapper back, so the shared GameData ends with the one it had, and only then
    // are the test's references dropped.
    data_->setPayWrap(first);
    first->release();
    second->release();
    EXPECT_EQ(data_->getPayWrap(), first);
}

TEST_F(GameDataTest, VersionDescriptionIsBounded) {
    // 600 characters are cut to 511; null then empties the text instead of keeping the old one.
    data_->setVersionDescription(std::string(600, 'd').c_str());
    EXPECT_EQ(data_->getVersionDescription().size(), 511u);
    data_->setVersionDescription(nullptr);
    EXPECT_EQ(data_->getVersionDescription(), "");
}

}  // namespace
