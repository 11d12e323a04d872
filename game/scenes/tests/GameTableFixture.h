// An online table (the plain 3-seat one or the 4-seat one) on screen against
// the fake game server on 127.0.0.1: the card-table screen with the generated
// art, the session (the own player on chair 1), the table scene over a real
// client, and builders of the move records the server sends.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/Menu.h"
#include "engine/NotificationCenter.h"
#include "engine/Objects.h"
#include "game/rules/MyCardManager.h"
#include "game/rules/MyNotify.h"
#include "game/scenes/Game.h"
#include "game/scenes/zeltGame.h"
#include "hall/HallCore.h"
#include "network/ZQClient.h"
#include "network/ZQClientImpl.h"
#include "tests/support/CardTableFixture.h"
#include "tests/support/FakeGameServer.h"
#include "tests/support/Gallery.h"
#include "tests/support/GameSession.h"
#include "tests/support/MainLoopPump.h"

namespace gametable {

using testsupport::FakeGameServer;
using testsupport::GameSession;
using Player = FakeGameServer::Player;

constexpr int kOwn = GameSession::kChair;  // 1
constexpr int kNext = 0;                   // plays after the own chair
constexpr int kPrev = 2;                   // plays before it (at the 3-seat table)
constexpr int kOpposite = 3;               // the fourth chair of the 4-seat table

template <class T>
std::string bytesOf(const T& record) {
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

inline int payloadInt(const FakeGameServer::GameMessage& m, std::size_t at) {
    int v = 0;
    if (m.payload.size() >= at + 4) std::memcpy(&v, m.payload.data() + at, 4);
    return v;
}

inline _tagHUZI_CARDOPE payloadOperation(const FakeGameServer::GameMessage& m) {
    _tagHUZI_CARDOPE ope{};
    if (m.payload.size() >= sizeof ope) std::memcpy(&ope, m.payload.data(), sizeof ope);
    return ope;
}

inline int handCount(CHuziCardManager* cards) { return static_cast<int>(cards->getHandCards()->count()); }

inline bool visible(eng::Node* parent, int tag) {
    eng::Node* n = parent->getChildByTag(tag);
    return n && n->isVisible();
}

// Whether the operation board's item is enabled.
template <class Table>
bool itemEnabled(Table* game, int tag) {
    eng::Node* board = game->getChildByTag(Table::kTagOperationBoard);
    eng::Node* menu = board ? board->getChildByTag(Table::kTagOperationMenu) : nullptr;
    auto* item = menu ? dynamic_cast<eng::MenuItem*>(menu->getChildByTag(tag)) : nullptr;
    return item && item->isEnabled();
}

inline _tagCARDS_UNIT unit(std::vector<int> ids, int chair, int kind) {
    _tagCARDS_UNIT u{{-1, -1, -1, -1}, chair, kind};
    for (std::size_t i = 0; i < ids.size() && i < 4; ++i) u.nCardIDs[i] = ids[i];
    return u;
}

template <class Table>
class TTableTest : public testsupport::CardTableTest {
protected:
    using App = typename Table::App;
    using Cards = typename Table::Cards;

    void SetUp() override {
        CardTableTest::SetUp();
        CGameNotify::resetReconnectTries();
        ASSERT_TRUE(server.start());
        server.setVersion(1, 2, 3);
        session.setUp(0, GameSession::kOptionPlayDeposit, 1, 2, 3);
        std::vector<Player> players = {{GameSession::kUserId, kOwn, GameSession::kTable, "me", 5000},
                                       {1002, kNext, GameSession::kTable, "east", 4000},
                                       {1003, kPrev, GameSession::kTable, "west", 3000}};
        if (Table::kChairs == 4) players.push_back({1004, kOpposite, GameSession::kTable, "north", 2000});
        server.setEnterAnswer(gamemsg::kEnterGameOK,
                              FakeGameServer::withSoloTable(std::string(FakeGameServer::kEnterReplySize, '\0'),
                                                            GameSession::kTable, players));
    }
    void TearDown() override {
        // The table goes with its connection before the director is reset;
        // its client lives until the network thread hands the removed channel
        // back, which reaches the client through the director's scheduler, so
        // the frames run until then, before the reset clears the scheduler.
        if (game && game->getParent()) game->getParent()->removeChild(game);
        game = nullptr;
        EXPECT_TRUE(testsupport::pumpUntil([] { return ZQClientImpl::liveCount() == 0; }))
            << "a game client outlived its table";
        eng::Director::getInstance()->reset();
        eng::AutoreleasePool::current()->clear();
        server.stop();
        App::purgeGpGameWinApp();
        session.tearDown();
        CardTableTest::TearDown();
    }

    // The table on screen, connected to the fake server and entered.
    void enter() {
        // Built with no room current, the table dials no game server of its
        // own (the room's port is a fixed one that another run may be using,
        // or nobody, whose failure would open the disconnection box).
        HallCore::sharedHallCore()->setCurrentRoomById(-1);
        game = Table::create();
        HallCore::sharedHallCore()->setCurrentRoomById(GameSession::kRoomId);
        ASSERT_NE(game, nullptr);
        runWith(game);
        game->setConnect(new typename Table::Requests(
            zq::ZQClientFactory::createClient("127.0.0.1", server.portText().c_str(), game->getNotify())));
        ASSERT_TRUE(testsupport::pumpUntil([&] { return app()->GetChairNO() == kOwn && entered(); }));
    }
    bool entered() {
        return eng::Director::getInstance()->getScheduler()->isScheduled(schedule_selector(BaseGame::sendPluse), game);
    }
    App* app() { return App::sharedGpGameWinApp(); }
    Cards* cards() { return game->huziCards(); }

    // Free game messages of this id the client sent.
    std::vector<FakeGameServer::GameMessage> sent(int msgId) {
        std::vector<FakeGameServer::GameMessage> out;
        for (auto& m : server.gameMessages())
            if (m.msgId == msgId) out.push_back(m);
        return out;
    }
    bool waitSent(int msgId, std::size_t n = 1) {
        return testsupport::pumpUntil([&] { return sent(msgId).size() >= n; });
    }
    void push(int msgId, const std::string& payload) {
        server.pushGameMessage(GameSession::kRoomId, 0, msgId, payload);
    }
    // Steps frames of the given length until the condition holds (bounded).
    bool stepUntil(const std::function<bool()>& done, double seconds = 30) {
        return testsupport::pumpUntil(
            [&] {
                if (done()) return true;
                advance(0.05);
                return false;
            },
            std::chrono::milliseconds(static_cast<int>(seconds * 1000)));
    }
    void run(double seconds) {
        for (double t = 0; t < seconds; t += 0.05) {
            advance(0.05);
            frame();
        }
    }

    // A game starts with the own hand of 20 cards (banker: own chair).
    std::vector<int> startGame(std::vector<int> hand, int banker = kOwn) {
        _tagGAME_START_INFO start{};
        start.nStatus = 0x1;
        start.nBanker = banker;
        start.nCurrentChair = banker;
        start.nThrowWait = 15;
        start.nCardCount = static_cast<int>(hand.size());
        for (int& id : start.nCardIDs) id = -1;
        for (std::size_t i = 0; i < hand.size(); ++i) start.nCardIDs[i] = hand[i];
        server.pushNotify(gamemsg::kGameStartInfo, bytesOf(start));
        return hand;
    }
    typename Table::QiPai qiPai(int chair, int card, int status) {
        typename Table::QiPai qi{};
        qi.nChairNO = chair;
        qi.nCardID = card;
        qi.nClockChair = chair;
        qi.nClockSeconds = 15;
        qi.nStatus = status;
        return qi;
    }
    typename Table::Thrown thrown(int chair, int card, int clockChair, int status, int ownFlags = 0) {
        typename Table::Thrown t{};
        t.nChairNO = chair;
        t.nCardID = card;
        t.nClockChair = clockChair;
        t.nClockSeconds = 15;
        t.nFlags[kOwn] = ownFlags;
        t.nStatus = status;
        return t;
    }
    typename Table::Turned turned(int chair, int card, int status, int ownFlags = 0) {
        typename Table::Turned t{};
        t.nChairNO = chair;
        t.nCardID = card;
        t.nClockChair = chair;
        t.nClockSeconds = 15;
        t.nFlags[kOwn] = ownFlags;
        t.nStatus = status;
        t.unit = unit({}, chair, 0);
        return t;
    }
    // The start of play with the own first card and, in the same frame, the
    // rest of a short game: the own throw, the next chair's turn and throw
    // and the own hu. Every record lands inside the table's start-of-play
    // delays; the table must still play them in order to the result dialog.
    template <class Result>
    void pushStartOfPlayWithEarlyMoves(typename Table::QiPai qi, const Result& result) {
        push(huzimsg::kQiPai, bytesOf(qi));
        push(huzimsg::kThrowCard, bytesOf(thrown(kOwn, qi.nCardID, kOwn, 0x1)));
        push(huzimsg::kTurnCard, bytesOf(turned(kNext, 20, 0x1)));
        push(huzimsg::kThrowCard, bytesOf(thrown(kNext, 20, kNext, 0x1)));
        server.pushNotify(gamemsg::kGameWinResult, bytesOf(result));
    }
    _tagHUZI_CARDOPE operated(int chair, std::vector<_tagCARDS_UNIT> units, int status) {
        _tagHUZI_CARDOPE o = huzimove::operationRequest(units);
        o.nChairNO = chair;
        o.nClockChair = chair;
        o.nClockSeconds = 15;
        o.nStatus = status;
        return o;
    }

    FakeGameServer server;
    GameSession session;
    Table* game = nullptr;
};

using GameTableTest = TTableTest<Game>;
using ZeltTableTest = TTableTest<zeltGame>;

}  // namespace gametable
