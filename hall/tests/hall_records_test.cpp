/*
 * Checks the hall's record wrappers against raw byte bodies laid out by offset, and the logon
 * message against its exact wire bytes. Record tests fill a zeroed buffer or struct, wrap it and
 * read the values back through getters; some then write through setters and read again. Objects
 * from the create calls are autoreleased, so a pointer stays good only until the director's
 * mainLoop drains the pool, unless something has retained it. The tests run mainLoop after their
 * last use of such objects, or midway to prove who keeps them alive.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/Director.h"
#include "hall/HallObjects.h"
#include "hall/HallProto.h"

namespace {

// Copies the four bytes in host order, and memcpy makes any offset fine whatever its alignment.
// Nothing checks the range, so off + 4 must not exceed buf.size().
void putInt(std::vector<unsigned char>& buf, std::size_t off, int32_t v) { std::memcpy(&buf[off], &v, 4); }

TEST(HallRecordsTest, OfflineRoomIsAllZeroButItsId) {
    IRoom* r = IRoom::create(-2000);
    EXPECT_EQ(r->getRoomId(), -2000);
    const int values[] = {r->getRoomType(),    r->getOptions(),    r->getAreaId(),           r->getPort(),
                          r->getGamePort(),    r->getMinDeposit(), r->getMaxDeposit(),       r->getUsersOnline(),
                          r->getGameOptions(), r->getLayOrder(),   r->getActivityClothings()};
    for (int v : values) EXPECT_EQ(v, 0);
    EXPECT_EQ(r->getRoomName(), "");
    EXPECT_EQ(r->getGameIp(), "");
    EXPECT_EQ(r->getWWW(), "");
    eng::Director::getInstance()->mainLoop();  // drains the autoreleased room
}

// Each number goes in at a fixed byte offset and differs from the others, so a getter reading a
// neighbouring field fails instead of matching by luck.
TEST(HallRecordsTest, RoomFieldsAtTheirOffsets) {
    std::vector<unsigned char> body(420, 0);
    putInt(body, 0, 77);
    putInt(body, 52, 3);
    putInt(body, 56, 30627);
    putInt(body, 60, 6470);
    putInt(body, 112, 1000);
    putInt(body, 116, 2000000);
    putInt(body, 192, 0x44);
    std::memcpy(&body[196], "\xB8\xDF\xBC\xB6", 4);  // GBK name
    std::memcpy(&body[228], "127.0.0.1", 9);
    // Fills bytes 292 to 355 completely, so a getter that looked for a terminator would run on
    // into the bytes behind the field.
    std::memset(&body[292], 'w', 64);  // web address without NUL
    putInt(body, 388, 9);
    IRoom* r = IRoom::createWithData(body.data(), body.size());
    EXPECT_EQ(r->getRoomId(), 77);
    EXPECT_EQ(r->getAreaId(), 3);
    EXPECT_EQ(r->getPort(), 30627);
    EXPECT_EQ(r->getGamePort(), 6470);
    EXPECT_EQ(r->getMinDeposit(), 1000);
    EXPECT_EQ(r->getMaxDeposit(), 2000000);
    EXPECT_EQ(r->getGameOptions(), 0x44);
    EXPECT_EQ(r->getRoomName(), "\xB8\xDF\xBC\xB6");
    EXPECT_EQ(r->getGameIp(), "127.0.0.1");
    EXPECT_EQ(r->getWWW(), std::string(64, 'w'));  // bounded by the field
    EXPECT_EQ(r->getExeName(), "");
    EXPECT_EQ(r->getActivityClothings(), 9);

    r->setRoomName("0123456789012345678901234567890123456789", 40);  // cut to the field, terminated
    EXPECT_EQ(r->getRoomName(), "0123456789012345678901234567890");
    EXPECT_EQ(r->record().szRoomName[31], '\0');
    // The address starts at 228, right behind the 32-byte name at 196, so an overlong name copy
    // would show up here.
    EXPECT_EQ(r->getGameIp(), "127.0.0.1");
    // A shorter name after a longer one must leave no tail of the old text readable.
    r->setRoomName("ab", 2);
    EXPECT_EQ(r->getRoomName(), "ab");
    r->setMinDeposit(5);
    r->setMaxDeposit(100000000);
    r->setOptions(4);
    r->setLayOrder(-1);
    EXPECT_EQ(r->getMinDeposit(), 5);
    EXPECT_EQ(r->getMaxDeposit(), 100000000);
    EXPECT_EQ(r->getOptions(), 4);
    EXPECT_EQ(r->getLayOrder(), -1);
    eng::Director::getInstance()->mainLoop();
}

TEST(HallRecordsTest, ShortBodiesAreZeroFilled) {
    // The enter-room reply carries only the first 128 bytes of a player.
    std::vector<unsigned char> body(128, 0);
    putInt(body, 0, 5);
    putInt(body, 12, -1);
    putInt(body, 84, 4321);
    std::memcpy(&body[36], "player", 6);
    IPlayer* p = IPlayer::createWithData(body.data(), body.size());
    EXPECT_EQ(p->getUserId(), 5);
    EXPECT_EQ(p->getTableNo(), -1);
    EXPECT_EQ(p->getDeposit(), 4321);
    EXPECT_EQ(p->getUserName(), "player");
    // The type was never written to the body, so it is zero in the record and the getter supplies
    // the 2048.
    EXPECT_EQ(p->getUserType(), 0x800);  // a stored 0 reads as 2048
    p->setChairNo(2);
    EXPECT_EQ(p->getChairNo(), 2);
    // Nothing at all, or a longer body than the record: no overrun.
    EXPECT_EQ(IPlayer::createWithData(nullptr, 0)->getUserId(), 0);
    std::vector<unsigned char> big(1000, 0x7F);
    // Four 0x7F bytes make the same int in either byte order, so the expected value needs no
    // offset.
    EXPECT_EQ(IUserGameInfo::createWithData(big.data(), big.size())->getBout(), 0x7F7F7F7F);
    eng::Director::getInstance()->mainLoop();
}

TEST(HallRecordsTest, UserGameInfoAndLogonResult) {
    std::vector<unsigned char> body(92, 0);
    putInt(body, 0, 10);
    putInt(body, 8, 500);
    putInt(body, 16, 12);
    putInt(body, 28, 3);
    putInt(body, 40, 9);
    IUserGameInfo* g = IUserGameInfo::createWithData(body.data(), body.size());
    EXPECT_EQ(g->getUserId(), 10);
    EXPECT_EQ(g->getDeposit(), 500);
    EXPECT_EQ(g->getScore(), 12);
    EXPECT_EQ(g->getWin(), 3);
    EXPECT_EQ(g->getBout(), 9);
    g->setDepoist(600);
    g->setScore(13);
    EXPECT_EQ(g->getDeposit(), 600);
    EXPECT_EQ(g->getScore(), 13);

    _tagLOGON_SUCCEED logon{};
    logon.nUserID = 42;
    logon.nUserType = 2;
    // All 32 bytes are used, so the getter has to stop at the field's size to return exactly 32
    // characters.
    std::memset(logon.szUniqueID, 'u', sizeof logon.szUniqueID);  // no NUL in the field
    ILogonSucceed view(&logon);
    EXPECT_EQ(view.getUserId(), 42);
    EXPECT_EQ(view.getUserType(), 2);
    EXPECT_EQ(view.getUniqueId(), std::string(32, 'u'));
    _tagENTER_ROOM_OK ok{};
    ok.nRoomTokenID = 99;
    EXPECT_EQ(IEnterRoomOk(&ok).getRoomTokenId(), 99);
    eng::Director::getInstance()->mainLoop();
}

TEST(HallRecordsTest, AreaKeepsItsRooms) {
    IArea* a = IArea::create(-2000);
    // Without this reference the next mainLoop would free the area; the release at the end of the
    // test balances it.
    a->retain();
    eng::Director::getInstance()->mainLoop();
    EXPECT_EQ(a->getAreaId(), -2000);
    EXPECT_EQ(a->getAreaName(), "");
    IRoom* r1 = IRoom::create(1);
    a->addRoom(r1);
    // The cast picks the overload, since a bare nullptr would fit both the room and the array
    // version. A null of either kind adds nothing to the count.
    a->addRoom(static_cast<IRoom*>(nullptr));
    eng::Array* more = eng::Array::create();
    more->addObject(IRoom::create(2));
    // An object of another class inside the array is skipped, leaving rooms 1, 2 and 3 at indexes
    // 0, 1 and 2.
    more->addObject(eng::String::create("not a room"));
    more->addObject(IRoom::create(3));
    a->addRoom(more);
    a->addRoom(static_cast<eng::Array*>(nullptr));
    eng::Director::getInstance()->mainLoop();  // the rooms live on in the area
    // Stops the test on a wrong count, because the lines below dereference what getRoomAt returns,
    // and an index equal to the count yields null.
    ASSERT_EQ(a->getRoomCount(), 3u);
    EXPECT_EQ(a->getRoomAt(1)->getRoomId(), 2);
    EXPECT_EQ(a->getRoomAt(2)->getRoomId(), 3);
    EXPECT_EQ(a->getRoomAt(3), nullptr);
    // With the pool and the temporary array gone, the one reference left is the area's own, which
    // is also why r1 may still be used.
    EXPECT_EQ(r1->getReferenceCount(), 1u);
    a->release();
}

}  // namespace

namespace {

// A key byte is the field number times 8 plus the wire type: username is field 7 with type 2, so 7
// * 8 + 2 = 58, or 0x3A, followed by its length 4.
TEST(HallProtoTest, LogonUserHasItsWireBytes) {
    EXPECT_STREQ(hall::registerHallMessages(), "hall.logon_user");
    hall::logon_user m;
    m.set_agentgroupid(6);
    m.set_grouptype(1);
    m.set_sysver(10);
    m.set_hallbuildno(300);
    m.set_hallnetdelay(-1);
    m.set_hallruncount(3);
    m.set_username("\xD5\xC5\xC8\xFD");  // GBK text travels as bytes
    m.set_password("pw");
    m.set_hardid("h1");
    m.set_volumeid("v");
    m.set_machineid("m-1");
    // Every field in number order: varints (300 in two bytes, -1 in ten),
    // then the length-delimited strings.
    const std::string golden(
        "\x08\x06"
        "\x10\x01"
        "\x18\x0A"
        "\x20\xAC\x02"
        "\x28\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x01"
        "\x30\x03"
        "\x3A\x04\xD5\xC5\xC8\xFD"
        "\x42\x02pw"
        "\x4A\x02h1"
        "\x52\x01v"
        "\x5A\x03m-1",
        44);
    std::string wire;
    ASSERT_TRUE(m.SerializeToString(&wire));
    EXPECT_EQ(wire, golden);
    hall::logon_user back;
    // Parses the fixed bytes, not the serializer's output, so an encoding error can't hide a
    // matching decoding error.
    ASSERT_TRUE(back.ParseFromString(golden));
    EXPECT_EQ(back.hallnetdelay(), -1);
    EXPECT_EQ(back.username(), "\xD5\xC5\xC8\xFD");
    EXPECT_EQ(back.machineid(), "m-1");
    hall::logon_user empty;
    // Only field 1 is present here. Parsing still succeeds and password reports itself as absent,
    // which differs from being set to an empty string.
    ASSERT_TRUE(empty.ParseFromString(std::string("\x08\x06", 2)));
    EXPECT_FALSE(empty.has_password());
}

}  // namespace
