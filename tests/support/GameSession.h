// The session a card table runs in, for game tests: the logged-on user with
// his seat and deposit, the current room with its option and configuration
// words, the own player record in the session data, the game's text table
// and the application version the host reports. Header only; tests of every
// folder may use it.
#pragma once

#include <cstring>
#include <string>

#include "core/GameData.h"
#include "core/StringUtils.h"
#include "engine/Director.h"
#include "engine/Objects.h"
#include "engine/UserDefault.h"
#include "hall/CoreImpl.h"
#include "hall/HallCore.h"
#include "hall/HallObjects.h"
#include "hall/ICore.h"
#include "host/HostBridge.h"
#include "host/HostClasses.h"
#include "tests/support/FakeHallServer.h"

namespace testsupport {

class GameSession {
public:
    static constexpr int kUserId = 4242;
    static constexpr int kRoomId = 77;
    static constexpr int kAreaId = 7;
    static constexpr int kTable = 5;
    static constexpr int kChair = 1;
    static constexpr int kDeposit = 3000;
    static constexpr int kUserType = 0x1;
    static constexpr const char* kName = "player1";

    // Room words.
    static constexpr int kOptionPlayDeposit = 0x4;
    static constexpr int kConfigSolo = 0x40;
    static constexpr int kConfigRandom = 0x2;
    static constexpr int kConfigJoinRunning = 0x1000;
    static constexpr int kConfigTakeDeposit = 0x1000000;

    // Sets the session up; the version is what the host reports for the app.
    void setUp(int roomConfigs = 0, int roomOptions = kOptionPlayDeposit, int major = 1, int minor = 2, int build = 3) {
        eng::HostBridge::getInstance()->reset();
        eng::UserDefault::purge();  // settings of the test's own folder
        StringUtils::purgeStringUtils();
        StringUtils::loadString(StringUtils::kGameStringsFile);
        data_ = GameData::sharedGameData();
        GameData::resetHardIdCache();
        CoreImpl* impl = ICore::sharedCore()->impl();
        impl->logonResult() = _tagLOGON_SUCCEED{};
        impl->logonResult().nUserID = kUserId;
        impl->curPlayer() = _tagPLAYER{};
        _tagPLAYER& me = impl->curPlayer();
        me.nUserID = kUserId;
        me.nUserType = kUserType;
        me.nTableNO = kTable;
        me.nChairNO = kChair;
        me.nDeposit = kDeposit;
        std::memcpy(me.szUsername, kName, std::strlen(kName));
        setRoom(roomConfigs, roomOptions);
        data_->fillGamePlayer();
        setAppVersion(major, minor, build);
    }

    void tearDown() {
        data_->clearGamePlayer();
        HallCore::sharedHallCore()->setCurrentRoomById(-1);
        HallCore::sharedHallCore()->setAreas(nullptr);
        eng::AutoreleasePool::current()->clear();  // the room records made here
        eng::HostBridge::getInstance()->reset();
        eng::UserDefault::purge();
        StringUtils::purgeStringUtils();
    }

    // A current room with these words (a new area list holding it alone).
    void setRoom(int roomConfigs, int roomOptions) {
        BodyWriter rec;
        rec.text(0, FakeHallServer::roomRecord(kAreaId, kRoomId, 0, "room", 26470, 0));
        rec.i32(offsetof(_tagROOM, dwConfigs), roomConfigs).i32(offsetof(_tagROOM, nOptions), roomOptions);
        rec.text(offsetof(_tagROOM, szExeName), "huzi");
        eng::Array* areas = eng::Array::create();
        IArea* area = IArea::create(kAreaId);
        area->addRoom(IRoom::createWithData(rec.str().data(), rec.str().size()));
        areas->addObject(area);
        HallCore::sharedHallCore()->setAreas(areas);
        HallCore::sharedHallCore()->setCurrentRoomById(kRoomId);
    }

    static void setAppVersion(int major, int minor, int build) {
        const std::string sig = std::string("()L") + GameConfig::getVersionInfoClassName() + ";";
        eng::HostBridge::getInstance()->setResult(
            eng::kHostCommonActivity, "getVersionInfo", sig,
            eng::HostValue::ofObject({{"MajorVer", major}, {"MinorVer", minor}, {"BuildNO", build}}));
    }

    GameData* data() { return data_; }

private:
    GameData* data_ = nullptr;
};

}  // namespace testsupport
