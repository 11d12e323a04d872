// Fixture of the game panels' tests: the screen fixture, a table session
// (the logged-on player on chair 1 of a room, the game's text table) with
// players seated by the test, the analytics plug-in, and the art a panel
// names made as flat boxes of a given size (sheets' textures as tiny
// pictures, so digit labels and batches can be made).
#pragma once

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/Charset.h"
#include "core/HallInterface.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/gl/Image.h"
#include "engine/plugin/PluginKinds.h"
#include "engine/plugin/ShareKit.h"
#include "game/panels/GameAudio.h"
#include "game/rules/MyGameWinApp.h"
#include "tests/support/Gallery.h"
#include "tests/support/GameSession.h"
#include "tests/support/ScreensTest.h"
#include "tests/support/StubFrames.h"

namespace panels {

struct SeatedPlayer {
    int chair;
    int userId;
    const char* name;  // UTF-8; stored as GBK like the server's records
    int sex;
    int deposit;
    int wins = 0;
    int losses = 0;
    int draws = 0;
};

class PanelsTest : public screens::ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        // The program's scale: the 854x480 art set on the 1280x720 design.
        director()->setContentScaleFactor(480.0f / 720.0f);
        // Missing sheets and frames are expected here: keep the lines for the tests.
        eng::setLogSink([this](const std::string& line) { logLines_.push_back(line); });
        session_.setUp();
        stubDir_ = files_.dir() + "/stubs";
        std::vector<std::string> paths = eng::FileUtils::getInstance()->getSearchPaths();
        paths.push_back(stubDir_);
        eng::FileUtils::getInstance()->setSearchPaths(paths);
        HallInterface::loadAnalyticsPlugin();
        eng::ShareKit::getInstance()->reset();
        eng::ShareKit::getInstance()->open("key", false);
    }

    void TearDown() override {
        ScreensTest::TearDown();
        eng::ShareKit::getInstance()->reset();
        GameAudio::purgeGameAudio();
        CMyGameWinApp::purgeGpGameWinApp();
        CZeltGameWinApp::purgeGpGameWinApp();
        session_.tearDown();
        HallInterface::g_pAnalytics = nullptr;
        eng::setLogSink(nullptr);
    }

    // Tiny pictures under the names of textures (sheets and batches).
    void textures(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            const std::string path = stubDir_ + "/" + name;
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            eng::Image(2, 2, eng::Pixel{255, 255, 255, 255}).savePNG(path);
        }
    }
    static void frames(std::initializer_list<testsupport::StubFrame> list) { testsupport::addStubFrames(list); }
    // prefix + "0.png" .. prefix + "9.png".
    static void digits(const std::string& prefix, float w, float h) {
        for (int d = 0; d <= 9; ++d) testsupport::addStubFrame(prefix + std::to_string(d) + ".png", w, h);
    }

    // The offline room (id -2000) as the current room.
    static void offlineRoom() {
        testsupport::BodyWriter rec;
        rec.text(0, testsupport::FakeHallServer::roomRecord(testsupport::GameSession::kAreaId, -2000, 0, "offline",
                                                            26470, 0));
        eng::Array* areas = eng::Array::create();
        IArea* area = IArea::create(testsupport::GameSession::kAreaId);
        area->addRoom(IRoom::createWithData(rec.str().data(), rec.str().size()));
        areas->addObject(area);
        HallCore::sharedHallCore()->setAreas(areas);
        HallCore::sharedHallCore()->setCurrentRoomById(-2000);
    }

    // Seats the players in the session data and takes their names for the game.
    template <class App>
    void seat(App* app, std::initializer_list<SeatedPlayer> players) {
        for (const SeatedPlayer& p : players) {
            _tagSOLO_PLAYER solo{};
            solo.nUserID = p.userId;
            solo.nChairNO = p.chair;
            solo.nTableNO = testsupport::GameSession::kTable;
            solo.nNickSex = p.sex;
            solo.nDeposit = p.deposit;
            solo.nWin = p.wins;
            solo.nLoss = p.losses;
            solo.nStandOff = p.draws;
            const std::string gbk = Charset::convertToString(Charset::kUtf8ToGbk, p.name);
            std::memcpy(solo.szUsername, gbk.data(), std::min(gbk.size(), sizeof solo.szUsername));
            session_.data()->removeGamePlayerByChairNo(p.chair);
            session_.data()->addGamePlayerBySoloPlayer(&solo);
        }
        app->NotifyGameStart();
    }

    // The analytics events logged so far.
    static std::vector<std::string> events() {
        return HallInterface::g_pAnalytics ? HallInterface::g_pAnalytics->loggedEvents() : std::vector<std::string>();
    }
    static bool logged(const std::string& name) {
        for (const std::string& e : events())
            if (e == name) return true;
        return false;
    }

    // Takes everything off the running scene (a dialog drops its sheets as it
    // leaves, so the next one is made after that).
    static void clearScreen() {
        if (eng::Scene* scene = director()->getRunningScene()) scene->removeAllChildren();
    }

    // Whether the node is a sprite showing the cached frame of that name.
    static bool shows(const eng::Node* node, const std::string& frame) {
        const auto* sprite = dynamic_cast<const eng::Sprite*>(node);
        eng::SpriteFrame* f = eng::SpriteFrameCache::getInstance()->spriteFrameByName(frame);
        return sprite && f && sprite->isFrameDisplayed(f);
    }

    // Touch down and up on a node's centre.
    static void tapNode(const eng::Node* node) { tap(worldCenterOf(node)); }

    bool loggedLine(const std::string& part) const {
        for (const std::string& line : logLines_)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    testsupport::GameSession session_;
    std::vector<std::string> logLines_;
    std::string stubDir_;
};

}  // namespace panels
