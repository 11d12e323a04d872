// One engine frame over a scene of 2,000 nodes, 500 of them running actions;
// the frame in which N one-shot actions end; the teardown of a layer of N
// nodes that run actions.
#include <benchmark/benchmark.h>

#include "engine/Action.h"
#include "engine/ActionEase.h"
#include "engine/ActionManager.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"

namespace {

void BM_FrameOver2000NodesWith500Actions(benchmark::State& state) {
    eng::Director* director = eng::Director::getInstance();
    director->reset();
    eng::Scene* scene = eng::Scene::create();
    int nodes = 1;
    int actions = 0;
    // 20 layers of 99 sprites each, plus the layers and the scene: 2,000 nodes.
    for (int l = 0; l < 20; ++l) {
        eng::Layer* layer = eng::Layer::create();
        scene->addChild(layer, l);
        ++nodes;
        for (int i = 0; i < 99 && nodes < 2000; ++i) {
            eng::Sprite* s = eng::Sprite::create();
            s->setTextureRect(eng::Rect(0, 0, 90, 120));
            s->setPosition(eng::Point(static_cast<float>(i * 12), static_cast<float>(l * 36)));
            layer->addChild(s, i % 7, i);
            ++nodes;
            if (actions < 500 && i % 4 == 0) {
                auto* move = eng::MoveBy::create(0.5f, eng::Point(40, 0));
                auto* back = eng::MoveBy::create(0.5f, eng::Point(-40, 0));
                s->runAction(eng::RepeatForever::create(eng::Sequence::create(
                    eng::EaseSineInOut::create(move), back, eng::RotateBy::create(0.25f, 30), nullptr)));
                ++actions;
            }
        }
    }
    director->runWithScene(scene);
    director->mainLoop();
    for (auto _ : state) director->mainLoop();
    state.counters["nodes"] = nodes;
    state.counters["actions"] = director->getActionManager()->numberOfRunningActions();
    state.counters["visited"] = eng::Node::visitedNodeCount();
    director->reset();
}

// A running scene with a layer of n sprites, each running the action made by make.
template <class Make>
eng::Layer* LayerOfActors(int n, Make make) {
    eng::Director* director = eng::Director::getInstance();
    director->reset();
    eng::Scene* scene = eng::Scene::create();
    eng::Layer* layer = eng::Layer::create();
    scene->addChild(layer);
    for (int i = 0; i < n; ++i) {
        eng::Sprite* s = eng::Sprite::create();
        layer->addChild(s, 0, i);
        s->runAction(make());
    }
    director->runWithScene(scene);
    director->mainLoop();
    return layer;
}

// The one frame in which N one-shot actions all end.
void BM_FrameEndingNActions(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    eng::ActionManager* actions = eng::Director::getInstance()->getActionManager();
    for (auto _ : state) {
        state.PauseTiming();
        LayerOfActors(n, [] { return eng::MoveBy::create(0.05f, eng::Point(10, 0)); });
        state.ResumeTiming();
        actions->update(0.1f);
        state.PauseTiming();
        if (actions->numberOfRunningActions() != 0) state.SkipWithError("actions left");
        eng::Director::getInstance()->reset();
        state.ResumeTiming();
    }
}

// Removing (with cleanup) a layer of N nodes that each run an action.
void BM_TeardownOfNNodes(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        eng::Layer* layer = LayerOfActors(n, [] { return eng::RepeatForever::create(eng::RotateBy::create(1, 90)); });
        state.ResumeTiming();
        layer->removeFromParent();
        state.PauseTiming();
        if (eng::Director::getInstance()->getActionManager()->numberOfRunningActions() != 0)
            state.SkipWithError("actions left");
        eng::Director::getInstance()->reset();
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_FrameOver2000NodesWith500Actions)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameEndingNActions)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TeardownOfNNodes)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
