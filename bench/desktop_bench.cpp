// Drawing the lobby into the desktop window's 1280 x 720 frame, as the
// desktop host does each frame, with the generated art. At 60 frames a
// second the frame budget is 16.7 ms; drawing should take under a quarter
// of it. Argument 0: the lobby; 1: the lobby under the message box of a
// lost connection.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/AppDelegate.h"
#include "core/BaseScene.h"
#include "core/StringUtils.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/Layer.h"
#include "engine/gl/RenderTexture.h"
#include "hall_ui/RoomScene.h"

namespace {

void BM_DrawTheLobbyFrame(benchmark::State& state) {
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

    eng::Scene* scene = RoomScene::scene(false);
    director->runWithScene(scene);
    director->mainLoop();
    if (state.range(0) == 1) {
        auto* lobby = static_cast<BaseScene*>(scene->getChildren().front());
        lobby->showDialog(StringUtils::getStringById("HLS_DISCONNECTION"), nullptr, nullptr);
        director->advance(1);
    }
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
    director->reset();
    std::error_code ec;
    std::filesystem::remove_all(writable, ec);
}

}  // namespace

BENCHMARK(BM_DrawTheLobbyFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
