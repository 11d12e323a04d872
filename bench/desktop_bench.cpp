// Drawing a screen into the desktop window's 1280 x 720 frame, as the
// desktop host does each frame, with the generated art. At 60 frames a
// second the frame budget is 16.7 ms; drawing should take under 3 ms of it.
// The lobby: argument 0 alone, 1 under the message box of a lost
// connection. The offline table: argument 0 mid-game, with the player's
// full hand and laid groups on the table; 1 under the result dialog.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "core/AppDelegate.h"
#include "core/BaseScene.h"
#include "core/StringUtils.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/gl/RenderTexture.h"
#include "framework/MyGameDelegate.h"
#include "framework/Random.h"
#include "game/scenes/ConsoleScene.h"
#include "hall/HallCore.h"
#include "hall/HallObjects.h"
#include "hall_ui/RoomScene.h"

namespace {

// A director on a 1280 x 720 screen with the program's search paths and a
// temporary writable folder; makeScene builds the screen to draw (null: it
// could not), whose frames are then timed.
void drawFrames(benchmark::State& state, const std::function<eng::Scene*()>& makeScene) {
    std::string writable = (std::filesystem::temp_directory_path() / "huzi-bench-XXXXXX").string();
    if (!::mkdtemp(writable.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    eng::FileUtils* files = eng::FileUtils::getInstance();
    files->setResourceRoot(HUZI_ART_DIR);
    files->setSearchPaths(AppDelegate::resourceSearchPaths());
    files->setWritablePath(writable);
    eng::GLView* view = eng::GLView::getInstance();
    view->setFrameSize(1280, 720);
    view->setDesignResolutionSize(AppDelegate::kDesignWidth, AppDelegate::kDesignHeight,
                                  eng::ResolutionPolicy::NoBorder);
    eng::Director* director = eng::Director::getInstance();
    director->reset();
    director->setContentScaleFactor(std::min(AppDelegate::kArtHeight / AppDelegate::kDesignHeight,
                                             AppDelegate::kArtWidth / AppDelegate::kDesignWidth));

    if (eng::Scene* scene = makeScene()) {
        eng::RenderTexture* screen = eng::RenderTexture::createForScreen();
        screen->retain();
        for (auto _ : state) {
            screen->beginWithClear(0, 0, 0, 1);
            screen->visitNode(scene);
            screen->end();
            benchmark::DoNotOptimize(screen->getImage().pixels().data());
        }
        screen->release();
        state.counters["nodes"] = static_cast<double>(eng::Node::visitedNodeCount());
    } else {
        state.SkipWithError("the screen could not be built");
    }
    director->reset();
    std::error_code ec;
    std::filesystem::remove_all(writable, ec);
}

void BM_DrawTheLobbyFrame(benchmark::State& state) {
    drawFrames(state, [&state]() -> eng::Scene* {
        eng::Director* director = eng::Director::getInstance();
        eng::Scene* scene = RoomScene::scene(false);
        director->runWithScene(scene);
        director->mainLoop();
        if (state.range(0) == 1) {
            auto* lobby = static_cast<BaseScene*>(scene->getChildren().front());
            lobby->showDialog(StringUtils::getStringById("HLS_DISCONNECTION"), nullptr, nullptr);
            director->advance(1);
        }
        return scene;
    });
}

// The offline table of a seeded deal, played on automatic play by the
// player as by the computers until the wanted moment.
void BM_DrawTheTableFrame(benchmark::State& state) {
    const bool result = state.range(0) == 1;
    CRandom::SetClock([] { return 5001L; });
    StringUtils::purgeStringUtils();
    StringUtils::loadString(StringUtils::kGameStringsFile);
    IArea* area = IArea::create(CMyGameDelegate::kOfflineRoomId);
    area->addRoom(IRoom::create(CMyGameDelegate::kOfflineRoomId));
    HallCore::sharedHallCore()->insertArea(area);
    HallCore::sharedHallCore()->setCurrentRoomById(CMyGameDelegate::kOfflineRoomId);
    drawFrames(state, [result]() -> eng::Scene* {
        eng::Director* director = eng::Director::getInstance();
        eng::Scene* scene = CMyGameDelegate::sharedGameDelegate()->getOfflineScene();
        director->runWithScene(scene);
        director->mainLoop();
        ConsoleScene* table = CMyGameDelegate::sharedGameDelegate()->getConsoleScene();
        if (!table) return nullptr;
        table->menuStartCallback(nullptr);
        ConsoleReferee& referee = table->getReferee();
        using Wait = ConsoleReferee::Wait;
        // Mid-game: groups laid on the table and the player's hand still
        // full; or the game's end.
        auto reached = [&] {
            if (result) return referee.waitingFor() == Wait::GameOver;
            bool laid = false;
            for (int c = 0; c < ConsoleReferee::kChairs; ++c) laid = laid || !referee.laidOf(c).empty();
            return laid && referee.handSize(ConsoleReferee::kPlayer) >= 14 && referee.waitingFor() == Wait::PlayerThrow;
        };
        for (int i = 0; i < 4000 && !reached(); ++i)
            if (!referee.autoPlayStep()) director->mainLoop(0.25f);
        if (!reached()) return nullptr;
        // The cards' moves and the dialog's entrance end.
        for (int i = 0; i < 8; ++i) director->mainLoop(0.25f);
        if (result && !table->getChildByTag(ConsoleScene::kTagResultDialog)) return nullptr;
        return scene;
    });
    HallCore::sharedHallCore()->setCurrentRoomById(-1);
    HallCore::sharedHallCore()->setAreas(nullptr);
    CRandom::SetClock({});
}

}  // namespace

BENCHMARK(BM_DrawTheLobbyFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawTheTableFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
