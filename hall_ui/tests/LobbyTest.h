// Fixture of the lobby's tests: the screen fixture with the lobby's sheets,
// a fresh settings store and host, the shipped configuration with chosen
// switches, and (for the flows against a server) a fake hall server on
// 127.0.0.1 that the program's own hall client connects to.
#pragma once

#include <json/json.h>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>

#include "core/AudioEngine.h"
#include "core/GameData.h"
#include "core/InfoDialog.h"
#include "core/ServerLists.h"
#include "core/UserData.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/UserDefault.h"
#include "hall/CoreImpl.h"
#include "hall/HallCore.h"
#include "hall/HallMessages.h"
#include "hall/ICore.h"
#include "hall_ui/RoomScene.h"
#include "host/HostBridge.h"
#include "network/ZQClientImpl.h"
#include "tests/support/FakeHallServer.h"
#include "tests/support/FileEnv.h"
#include "tests/support/Gallery.h"
#include "tests/support/MainLoopPump.h"
#include "tests/support/ScreensTest.h"

namespace lobbytest {

// One switch of the configuration: a path below "mconfig" and its value.
struct Switch {
    std::vector<std::string> path;
    Json::Value value;
};

inline Switch utility(const std::string& name, int on) { return {{"utils", name, "support"}, on}; }

// The shipped configuration with the switches changed.
inline std::string configWith(std::initializer_list<Switch> switches) {
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream in(testsupport::FileEnv::read(HUZI_SOURCE_DIR "/assets/norle/mconfig.json"));
    Json::parseFromStream(builder, in, &root, &errors);
    for (const Switch& s : switches) {
        Json::Value* at = &root["mconfig"];
        for (const std::string& key : s.path) at = &(*at)[key];
        *at = s.value;
    }
    return Json::writeString(Json::StreamWriterBuilder(), root);
}

class LobbyTest : public screens::ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        eng::UserDefault::purge();
        eng::HostBridge::getInstance()->reset();
        GameData::resetHardIdCache();
        // The program's scale: the art's pixels are 1.5 design units.
        director()->setContentScaleFactor(480.0f / 720.0f);
        configure({});
        HallCore* hall = HallCore::sharedHallCore();
        hall->setFlags(0);
        hall->setRoomsFetched(false);
        hall->setAreas(nullptr);
        hall->setHallUpdateStatus(0);
        hall->setRegisteringName("");
        ICore::sharedCore()->init(hall, GameData::sharedGameData()->getGameConfig());
        ICore::sharedCore()->setOpenedInside(0);
        AudioEngine::setData = AudioEngine::SetData();
    }

    void TearDown() override {
        closeHallClient();
        if (serverStarted_) hall_.stop();
        ICore::sharedCore()->init(HallCore::sharedHallCore(), GameData::sharedGameData()->getGameConfig());
        HallCore::sharedHallCore()->setRoomsFetched(false);
        HallCore::sharedHallCore()->setAreas(nullptr);
        HallCore::sharedHallCore()->setCurrentRoomById(0);
        GameData::sharedGameData()->getGameConfig()->loadFromText(configWith({}));
        eng::HostBridge::getInstance()->reset();
        ScreensTest::TearDown();
        eng::UserDefault::purge();
    }

    static void configure(std::initializer_list<Switch> switches) {
        ASSERT_TRUE(GameData::sharedGameData()->getGameConfig()->loadFromText(configWith(switches)));
    }

    // A new lobby running on the stage, one frame stepped.
    RoomScene* runLobby(bool flag = false) {
        eng::Scene* scene = RoomScene::scene(flag);
        if (!scene || scene->getChildren().empty()) return nullptr;
        if (director()->getRunningScene()) director()->replaceScene(scene);
        else director()->runWithScene(scene);
        frame();
        return dynamic_cast<RoomScene*>(scene->getChildren().front());
    }

    // The first layer of the running scene, as T.
    template <class T>
    static T* shown() {
        eng::Scene* scene = director()->getRunningScene();
        if (!scene || scene->getChildren().empty()) return nullptr;
        return dynamic_cast<T*>(scene->getChildren().front());
    }

    // ---- the hall server
    void startServer() {
        ASSERT_TRUE(hall_.start());
        serverStarted_ = true;
        _tagSERVER server{};
        std::snprintf(server.szServerIP, sizeof server.szServerIP, "127.0.0.1");
        server.nPort = hall_.port() - 1000;
        ASSERT_TRUE(ServerLists::saveHallSvr(1, &server));
        ICore::sharedCore()->createHallClient();
    }

    static void closeHallClient() {
        ICore::sharedCore()->destroyClients();
        testsupport::pumpUntil([] { return ZQClientImpl::liveCount() == 0; });
        for (int i = 0; i < 5; ++i) frame();
    }

    static bool pump(const std::function<bool()>& done) { return testsupport::pumpUntil(done); }
    static bool loggedOn() { return HallCore::sharedHallCore()->hasFlag(HallCore::kFlagLoggedOn); }
    static bool gameInfoArrived() { return HallCore::sharedHallCore()->hasFlag(HallCore::kFlagUserGameInfo); }

    // The lobby's message box text, "" when none shows.
    static std::string boxText(eng::Node* lobby) {
        auto* box = lobby ? dynamic_cast<InfoDialog*>(lobby->getChildByTag(BaseScene::kTagMessageBox)) : nullptr;
        return box && box->getTextLabel() ? box->getTextLabel()->getString() : "";
    }

    static void remember(const char* name, int userId, bool savePassword, const char* password) {
        ASSERT_TRUE(UserData::saveUserList20(name, userId, savePassword, password));
    }

    testsupport::FakeHallServer hall_;
    bool serverStarted_ = false;
};

}  // namespace lobbytest
