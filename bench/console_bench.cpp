// CPU time of one whole offline game: the deal, the start of play and every
// turn to the hu or the drawn game, with the two computer players and the
// player on automatic play, over a fixed series of seeded deals.
#include <benchmark/benchmark.h>

#include "framework/Random.h"
#include "game/scenes/ConsoleReferee.h"

namespace {

void BM_WholeOfflineGame(benchmark::State& state) {
    long seed = 7000;
    CRandom::SetClock([&seed] { return seed; });
    ConsoleRunner runner;
    int stalls = 0;
    for (auto _ : state) {
        ++seed;
        runner.referee.startGame();
        if (!runner.finishGame()) ++stalls;
        benchmark::DoNotOptimize(runner.referee.getResult());
    }
    CRandom::SetClock({});
    state.counters["stalls"] = stalls;
    state.counters["games"] = runner.games;
}
BENCHMARK(BM_WholeOfflineGame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
