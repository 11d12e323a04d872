// Main-thread time per frame of the plain table through a scripted whole
// game against the fake game server on 127.0.0.1: the deal, the start of
// play, throws, turns, a peng, a chi, the hu and the result dialog, stepped
// at 60 frames a second. Reports the median, 99th percentile and longest
// frame in microseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/Objects.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"
#include "game/rules/MyCardManager.h"
#include "game/rules/MyNotify.h"
#include "game/scenes/Game.h"
#include "network/ZQClient.h"
#include "network/ZQClientImpl.h"

#ifdef HUZI_BENCH_HAS_SERVERS
#include "tests/support/FakeGameServer.h"
#include "tests/support/GameSession.h"

namespace {

using testsupport::FakeGameServer;
using testsupport::GameSession;

// Copies the object's raw memory, so the payload has the field layout and padding of this build. T
// must be plain data: a pointer inside it would be sent as an address.
template <class T>
std::string bytesOf(const T& r) {
    return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

// Slots without an id stay -1, since 0 is a card id; ids after the fourth are dropped. unit({}, 0,
// 0) gives four empty slots.
_tagCARDS_UNIT unit(std::vector<int> ids, int chair, int kind) {
    _tagCARDS_UNIT u{{-1, -1, -1, -1}, chair, kind};
    for (std::size_t i = 0; i < ids.size() && i < 4; ++i) u.nCardIDs[i] = ids[i];
    return u;
}

// The constructor connects and seats the player, playWholeGame pushes the script, and the
// destructor takes everything down. All of them run frames through step or the main loop, so the
// network's events are handled as they are in play.
class ScriptedTable {
public:
    ScriptedTable() {
        eng::GLView::getInstance()->reset();
        eng::GLView::getInstance()->setFrameSize(1280, 720);
        eng::GLView::getInstance()->setDesignResolutionSize(1280, 720, eng::ResolutionPolicy::NoBorder);
        eng::Director::getInstance()->reset();
        // The art is 480 pixels high for a design 720 units high, so one design unit covers 0.667
        // art pixels.
        eng::Director::getInstance()->setContentScaleFactor(480.0f / 720.0f);
        std::vector<std::string> paths = {std::string(HUZI_ART_DIR) + "/game/854x480"};
        eng::FileUtils::getInstance()->setSearchPaths(paths);
        CGameNotify::resetReconnectTries();
        server.start();
        server.setVersion(1, 2, 3);
        session.setUp(0, GameSession::kOptionPlayDeposit, 1, 2, 3);
        // The second number is the chair: the player sits in chair 1, the others in 0 and 2. The
        // wait below and the script's messages rely on these chairs.
        const std::vector<FakeGameServer::Player> players = {{GameSession::kUserId, 1, GameSession::kTable, "me", 5000},
                                                             {1002, 0, GameSession::kTable, "east", 4000},
                                                             {1003, 2, GameSession::kTable, "west", 3000}};
        server.setEnterAnswer(gamemsg::kEnterGameOK,
                              FakeGameServer::withSoloTable(std::string(FakeGameServer::kEnterReplySize, '\0'),
                                                            GameSession::kTable, players));
        game = Game::create();
        eng::Scene* scene = eng::Scene::create();
        scene->addChild(game);
        eng::Director::getInstance()->runWithScene(scene);
        // The client is given the game's own notify object, so the game must exist before the
        // connection is made.
        game->setConnect(new CMyRequest(
            zq::ZQClientFactory::createClient("127.0.0.1", server.portText().c_str(), game->getNotify())));
        // The first condition shows that the request reached the server, the second that the
        // client has handled the answer that seats it.
        waitFor([&] {
            return server.countOf(gamemsg::kEnterGame) >= 1 && CMyGameWinApp::sharedGpGameWinApp()->GetChairNO() == 1;
        });
        // Half a second of game time for the table to settle. These frames are recorded too, until
        // the benchmark clears the list.
        for (int i = 0; i < 30; ++i) step();
    }
    ~ScriptedTable() {
        // The scene and the autoreleased objects go first, then the main loop runs until no client
        // is alive, for at most 300 rounds of 2 ms sleep plus a frame. Only then does the server
        // stop, so that clients close against a server that still runs.
        eng::Director::getInstance()->reset();
        eng::AutoreleasePool::current()->clear();
        for (int i = 0; i < 300 && ZQClientImpl::liveCount() != 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            eng::Director::getInstance()->mainLoop();
        }
        server.stop();
        CMyGameWinApp::purgeGpGameWinApp();
        session.tearDown();
    }

    // One 1/60 s frame, timed.
    void step() {
        const auto t0 = std::chrono::steady_clock::now();
        // The game is always told that 1/60 s has passed, however long the frame took, so the
        // number of frames for an animation does not depend on the machine's speed.
        eng::Director::getInstance()->mainLoop(1.0f / 60);
        frames.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    // Frames until the condition holds, with short waits for the network thread.
    void waitFor(const std::function<bool()>& done, int limit = 3000) {
        // The condition is tested before each frame, so one that already holds costs no frame.
        // After limit frames the method returns without telling the caller.
        for (int i = 0; i < limit && !done(); ++i) {
            // The sleep lies outside the span that step times, so it does not enter the figures.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            step();
        }
    }
    // Counts game time, not wall time: 1.5 seconds are 90 frames, run back to back without
    // sleeping.
    void frames_for(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) step();
    }
    void push(int id, const std::string& payload) { server.pushGameMessage(GameSession::kRoomId, 0, id, payload); }

    // The server judges nothing here; each message is fixed beforehand. The script waits for the
    // client twice, for its kQiPai request and for the result dialog, and elsewhere gives each
    // message a fixed number of frames.
    void playWholeGame() {
        _tagGAME_START_INFO start{};
        start.nStatus = 0x1;
        start.nBanker = 1;
        start.nCurrentChair = 1;
        start.nThrowWait = 15;
        // Ids 10 apart are copies of one face: 0 and 10 are a pair that card 20 completes later,
        // and 1, 11, 21 are already three of a kind.
        const int hand[] = {0, 10, 1, 11, 21, 2, 3, 4, 5, 6, 7, 8, 9, 40, 41, 42, 43, 44, 45, 46};
        start.nCardCount = 20;
        // Zero is a valid card, the first of this hand, so the slots after the 20 cards must hold
        // -1 and not the zeros of the initialiser.
        for (int& id : start.nCardIDs) id = -1;
        for (int i = 0; i < 20; ++i) start.nCardIDs[i] = hand[i];
        server.pushNotify(gamemsg::kGameStartInfo, bytesOf(start));
        // The client sends this request by itself once it has worked through the deal; pushing the
        // next message earlier would cut the deal short.
        auto sentQiPai = [&] {
            for (auto& m : server.gameMessages())
                if (m.msgId == huzimsg::kQiPai) return true;
            return false;
        };
        waitFor(sentQiPai, 6000);
        _tagHUZI_CARDQI qi{};
        qi.nChairNO = 1;
        qi.nCardID = 47;
        qi.nClockChair = 1;
        qi.nClockSeconds = 15;
        qi.nStatus = 0x101;
        push(huzimsg::kQiPai, bytesOf(qi));
        frames_for(2.0);
        _tagHUZI_CARDTHORW thrown{};
        thrown.nChairNO = 1;
        // The same card that chair 1 was named with in the message before, and not one of the 20
        // dealt.
        thrown.nCardID = 47;
        thrown.nClockChair = 1;
        thrown.nClockSeconds = 15;
        thrown.nStatus = 0x401;
        push(huzimsg::kThrowCard, bytesOf(thrown));
        frames_for(1.0);
        _tagHUZI_CARDTURN turned{};
        turned.nChairNO = 0;
        // The third copy of the face the player holds as 0 and 10, which makes the peng below
        // possible.
        turned.nCardID = 20;
        turned.nClockChair = 0;
        turned.nClockSeconds = 15;
        turned.nFlags[1] = 2;
        turned.nStatus = 0x1;
        turned.unit = unit({}, 0, 0);
        push(huzimsg::kTurnCard, bytesOf(turned));
        frames_for(1.0);
        // Called directly, as the button would, and outside step, so its own time is not in the
        // frames. The answer is pushed without waiting for the client's request.
        game->menuPokeCallback(nullptr);
        _tagHUZI_CARDOPE peng = huzimove::operationRequest({unit({20, 0, 10}, 1, HUZI_UNIT_PENG)});
        peng.nChairNO = 1;
        peng.nClockChair = 1;
        peng.nClockSeconds = 15;
        peng.nStatus = 0x101;
        push(huzimsg::kOperate, bytesOf(peng));
        frames_for(1.5);
        // Two runs of the same faces in different copies, laid in one message; neither shares a
        // card with the player's 42, 43 and 44.
        _tagHUZI_CARDOPE chi =
            huzimove::operationRequest({unit({52, 53, 54}, 2, HUZI_UNIT_CHI), unit({62, 63, 64}, 2, HUZI_UNIT_CHI)});
        chi.nChairNO = 2;
        chi.nClockChair = 2;
        chi.nClockSeconds = 15;
        chi.nStatus = 0x401;
        push(huzimsg::kOperate, bytesOf(chi));
        frames_for(1.5);
        _tagGAME_WIN_RESULT result{};
        result.gameWin.nResultKind = 1;
        result.nWinner = 1;
        result.huDetails.nSelfDraw = 3;
        server.pushNotify(gamemsg::kGameWinResult, bytesOf(result));
        // The extra second after the dialog appears puts the frames that draw it into the figures
        // as well.
        waitFor([&] { return game->getChildByTag(Game::kTagResultDialog) != nullptr; }, 6000);
        frames_for(1.0);
    }

    FakeGameServer server;
    GameSession session;
    // Held without a retain: the scene keeps the game alive, so the pointer is valid only until
    // the destructor resets the director.
    Game* game = nullptr;
    std::vector<double> frames;
};

// The library's own time also covers connecting and taking down; the counters hold the frame times
// of the game alone, because the list is cleared after the constructor.
void BM_PlainTableFrameTime(benchmark::State& state) {
    std::vector<double> all;
    for (auto _ : state) {
        ScriptedTable table;
        table.frames.clear();
        table.playWholeGame();
        all.insert(all.end(), table.frames.begin(), table.frames.end());
    }
    std::sort(all.begin(), all.end());
    if (all.empty()) return;
    // The index is rounded down: of 1,001 sorted frames, 0.99 picks index 990.
    auto at = [&](double q) { return all[static_cast<std::size_t>(q * static_cast<double>(all.size() - 1))]; };
    state.counters["frames"] = static_cast<double>(all.size());
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = all.back();
}
BENCHMARK(BM_PlainTableFrameTime)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
#endif

// Stands outside the condition, so a build without the test servers still links, with no benchmark
// registered.
BENCHMARK_MAIN();
