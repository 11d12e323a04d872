// Time per call of the Huzi rule table's searches over a fixed, seeded
// corpus of hands: random deals as the offline table deals them, and hands
// built from groups that can hu.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <numeric>
#include <vector>

#include "framework/Random.h"
#include "framework/Zorb.h"
#include "game/rules/GameTable.h"

namespace {

struct BenchHand {
    int ids[HUZI_HAND_SLOTS];
    int counts[SK_FACE_SLOTS];
    std::vector<_tagCARDS_UNIT> laid;
    int card;  // a card another chair gives
    int dealPos;
};

void Count(BenchHand& h) {
    std::fill(std::begin(h.counts), std::end(h.counts), 0);
    for (int id : h.ids) {
        if (id >= 0) {
            ++h.counts[SK_GetCardIndex_Vrq(id, 0)];
        }
    }
}

// A chair's 20 cards of a shuffled deck, fours laid as ti, and the next card.
BenchHand DealtHand(CGameTable& table, long seed) {
    int deck[HUZI_CARD_COUNT];
    std::iota(deck, deck + HUZI_CARD_COUNT, 0);
    SvrZorbRandomSort(deck, HUZI_CARD_COUNT, seed);
    BenchHand h;
    std::fill(std::begin(h.ids), std::end(h.ids), -1);
    for (int i = 0; i < 20; ++i) {
        h.ids[i] = deck[i * 3];
    }
    Count(h);
    _tagCARDS_UNIT slots[5];
    bool several = false;
    table.OnLong(0, h.ids, h.counts, slots, 5, h.laid, several);
    h.card = deck[60];
    h.dealPos = 61 + static_cast<int>(seed % 19);
    return h;
}

// A hand made of groups (kans, runs, 2-7-10s, twists) and one card short of
// them, with at least 15 points: CalcHu finds its hu.
bool GroupHand(CGameTable& table, BenchHand& h) {
    int left[SK_FACE_SLOTS];
    std::fill(std::begin(left), std::end(left), 4);
    std::vector<int> faces;
    while (faces.size() < 18) {
        const int kind = static_cast<int>(CRandom::Next() % 4);
        const int f = 1 + static_cast<int>(CRandom::Next() % 20);
        const int s = f > 10 ? 10 : 0;
        const int v = (f - 1) % 10 + 1;
        int g[3];
        switch (kind) {
        case 0: g[0] = g[1] = g[2] = f; break;
        case 1:
            if (v > 8) continue;
            g[0] = f;
            g[1] = f + 1;
            g[2] = f + 2;
            break;
        case 2:
            g[0] = s + 2;
            g[1] = s + 7;
            g[2] = s + 10;
            break;
        default:
            g[0] = g[1] = f;
            g[2] = f > 10 ? f - 10 : f + 10;
            break;
        }
        int need[SK_FACE_SLOTS] = {};
        bool ok = true;
        for (int x : g) {
            ok = ok && ++need[x] <= left[x];
        }
        if (!ok) {
            continue;
        }
        for (int x : g) {
            --left[x];
            faces.push_back(x);
        }
    }
    // Copies of each face as ids, the last face becomes the card.
    int used[SK_FACE_SLOTS] = {};
    BenchHand out;
    std::fill(std::begin(out.ids), std::end(out.ids), -1);
    for (size_t i = 0; i < faces.size(); ++i) {
        const int f = faces[i];
        const int id = (f > 10 ? 40 : 0) + used[f]++ * 10 + (f - 1) % 10;
        if (i + 1 == faces.size()) {
            out.card = id;
        } else {
            out.ids[i] = id;
        }
    }
    Count(out);
    out.dealPos = 70;
    _tagHU_DETAILS details{};
    if (!table.CalcHu(0, out.card, 1, out.dealPos, out.counts, out.laid, details, 0)) {
        return false;
    }
    h = out;
    return true;
}

struct Corpus {
    std::vector<BenchHand> dealt;
    std::vector<BenchHand> winning;
    std::vector<BenchHand> chi;  // dealt hands with a card they can chi
    Corpus() {
        CGameTable table;
        for (long seed = 1; seed <= 200; ++seed) {
            dealt.push_back(DealtHand(table, seed * 7919));
        }
        CRandom::Seed(20240101);
        while (winning.size() < 200) {
            BenchHand h;
            if (GroupHand(table, h)) {
                winning.push_back(h);
            }
        }
        std::vector<_tagHU_UNIT> options;
        for (const BenchHand& d : dealt) {
            for (int card = 0; card < HUZI_CARD_COUNT; ++card) {
                if (table.CalcChi(0, card, 1, d.counts, options, 1)) {
                    BenchHand h = d;
                    h.card = card;
                    chi.push_back(h);
                    break;
                }
            }
        }
    }
};

const Corpus& TheCorpus() {
    static const Corpus corpus;
    return corpus;
}

// Seconds per call, from the time of a pass over the corpus.
void Report(benchmark::State& state, size_t calls) {
    state.counters["per_call"] = benchmark::Counter(
        static_cast<double>(calls), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Times each hand's calls on its own and reports the median over the hands
// of the time per call ("median_call").
class PerHand {
public:
    explicit PerHand(size_t hands) : total_(hands, 0.0) {}
    template <class Fn>
    void Time(size_t hand, Fn fn) {
        const auto start = std::chrono::steady_clock::now();
        fn();
        total_[hand] += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    void Report(benchmark::State& state) {
        std::vector<double> perCall = total_;
        for (double& t : perCall) {
            t /= static_cast<double>(state.iterations());
        }
        std::nth_element(perCall.begin(), perCall.begin() + perCall.size() / 2, perCall.end());
        state.counters["median_call"] = perCall[perCall.size() / 2];
    }

private:
    std::vector<double> total_;
};

template <class Hands>
void RunHu(benchmark::State& state, const Hands& hands) {
    CGameTable table;
    PerHand perHand(hands.size());
    for (auto _ : state) {
        for (size_t i = 0; i < hands.size(); ++i) {
            const BenchHand& h = hands[i];
            perHand.Time(i, [&] {
                _tagHU_DETAILS details{};
                benchmark::DoNotOptimize(table.CalcHu(0, h.card, 1, h.dealPos, h.counts, h.laid, details, 0));
            });
        }
    }
    Report(state, hands.size());
    perHand.Report(state);
}

void BM_CalcHu_Dealt(benchmark::State& state) { RunHu(state, TheCorpus().dealt); }
void BM_CalcHu_Winning(benchmark::State& state) { RunHu(state, TheCorpus().winning); }

void BM_CalcCommTing(benchmark::State& state) {
    CGameTable table;
    const Corpus& corpus = TheCorpus();
    std::vector<const BenchHand*> hands;
    for (const BenchHand& h : corpus.dealt) {
        hands.push_back(&h);
    }
    for (const BenchHand& h : corpus.winning) {
        hands.push_back(&h);
    }
    PerHand perHand(hands.size());
    std::vector<int> faces;
    for (auto _ : state) {
        for (size_t i = 0; i < hands.size(); ++i) {
            perHand.Time(i, [&] {
                faces.clear();
                benchmark::DoNotOptimize(table.CalcCommTing(0, hands[i]->counts, hands[i]->laid, faces));
            });
        }
    }
    Report(state, hands.size());
    perHand.Report(state);
}

void BM_OnChi(benchmark::State& state) {
    CGameTable table;
    const Corpus& corpus = TheCorpus();
    std::vector<_tagCARDS_UNIT> laid;
    for (auto _ : state) {
        for (const BenchHand& h : corpus.chi) {
            laid.clear();
            benchmark::DoNotOptimize(table.OnChi(0, h.card, 1, h.ids, h.counts, laid));
        }
    }
    Report(state, corpus.chi.size());
}

void BM_CalcCommThrow(benchmark::State& state) {
    CGameTable table;
    const Corpus& corpus = TheCorpus();
    for (auto _ : state) {
        for (const BenchHand& h : corpus.dealt) {
            int counts[SK_FACE_SLOTS];
            std::copy(std::begin(h.counts), std::end(h.counts), counts);
            benchmark::DoNotOptimize(table.CalcCommThrow(0, h.ids, counts));
        }
    }
    Report(state, corpus.dealt.size());
}

// Mid-game hands: seven groups of a hand that can hu, one to three of them
// laid (kans as peng or sao, the others as chi), the rest in hand with one
// card taken out (a hand that waits) or also one card swapped for another
// (a hand that mostly does not). Thousands of them, from a fixed seed.
std::vector<BenchHand> MidGameHands(int n) {
    std::vector<BenchHand> hands;
    CRandom::Seed(77);
    while (static_cast<int>(hands.size()) < n) {
        int left[SK_FACE_SLOTS];
        std::fill(std::begin(left), std::end(left), 4);
        std::vector<std::array<int, 3>> groups;
        std::vector<bool> kan;
        while (groups.size() < 7) {
            const int kind = static_cast<int>(CRandom::Next() % 4);
            const int f = 1 + static_cast<int>(CRandom::Next() % 20);
            const int sh = f > 10 ? 10 : 0;
            const int v = (f - 1) % 10 + 1;
            std::array<int, 3> g{};
            switch (kind) {
            case 0: g = {f, f, f}; break;
            case 1:
                if (v > 8) continue;
                g = {f, f + 1, f + 2};
                break;
            case 2: g = {sh + 2, sh + 7, sh + 10}; break;
            default: g = {f, f, f > 10 ? f - 10 : f + 10}; break;
            }
            int need[SK_FACE_SLOTS] = {};
            bool ok = true;
            for (int x : g) ok = ok && ++need[x] <= left[x];
            if (!ok) continue;
            for (int x : g) --left[x];
            groups.push_back(g);
            kan.push_back(kind == 0);
        }
        int used[SK_FACE_SLOTS] = {};
        auto idOf = [&](int f) { return (f > 10 ? 40 : 0) + used[f]++ * 10 + (f - 1) % 10; };
        BenchHand h;
        std::fill(std::begin(h.ids), std::end(h.ids), -1);
        const int laidCount = 1 + static_cast<int>(CRandom::Next() % 3);
        std::vector<int> handIds;
        for (size_t gi = 0; gi < groups.size(); ++gi) {
            if (static_cast<int>(gi) < laidCount) {
                _tagCARDS_UNIT u{{-1, -1, -1, -1},
                                 0,
                                 kan[gi] ? (CRandom::Next() % 2 ? HUZI_UNIT_PENG : HUZI_UNIT_SAO) : HUZI_UNIT_CHI};
                for (int k = 0; k < 3; ++k) u.nCardIDs[k] = idOf(groups[gi][static_cast<size_t>(k)]);
                h.laid.push_back(u);
            } else {
                for (int x : groups[gi]) handIds.push_back(idOf(x));
            }
        }
        // One card out: the hand waits for it.
        handIds.erase(handIds.begin() + static_cast<long>(CRandom::Next() % handIds.size()));
        if (hands.size() % 2) {
            // And one card swapped for another face still in the deck.
            const int f = 1 + static_cast<int>(CRandom::Next() % 20);
            if (used[f] < 4) handIds[CRandom::Next() % handIds.size()] = idOf(f);
        }
        for (size_t i = 0; i < handIds.size(); ++i) h.ids[i] = handIds[i];
        Count(h);
        h.card = -1;
        h.dealPos = 40;
        hands.push_back(h);
    }
    return hands;
}

// Each call timed on its own: the median and the 99th percentile of all calls.
void BM_CalcCommTing_MidGame(benchmark::State& state) {
    static const std::vector<BenchHand> hands = MidGameHands(4000);
    CGameTable table;
    std::vector<double> times;
    times.reserve(hands.size() * 8);
    std::vector<int> faces;
    size_t waiting = 0;
    for (auto _ : state) {
        for (const BenchHand& h : hands) {
            faces.clear();
            const auto start = std::chrono::steady_clock::now();
            waiting += table.CalcCommTing(0, h.counts, h.laid, faces);
            times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
    }
    std::sort(times.begin(), times.end());
    state.counters["median_us"] = times[times.size() / 2] * 1e6;
    state.counters["p90_us"] = times[times.size() * 9 / 10] * 1e6;
    state.counters["p99_us"] = times[times.size() * 99 / 100] * 1e6;
    state.counters["max_us"] = times.back() * 1e6;
    state.counters["waiting"] = static_cast<double>(waiting) / static_cast<double>(state.iterations() * hands.size());
    Report(state, hands.size());
}

}  // namespace

BENCHMARK(BM_CalcHu_Dealt)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_CalcHu_Winning)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_CalcCommTing)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_CalcCommTing_MidGame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OnChi)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_CalcCommThrow)->Repetitions(5)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
