// Plays arbitrary game-server records to a whole Huzi table (the 3-seat
// table or the 4-seat one, built as the program shows it) through its
// notification object: the enter answer, the re-enter record (the table
// information), the deal, the free game messages (start of play, throws,
// turns, operations, the wait and the pass), the game over and the start
// notice, with time passing between them so that what they schedule runs.
// Each input plays on a new table.
//
// Input: [0] table (bit 0 the 4-seat one), then records, each [0] what it
// is, [1] bits 0-3 the quarter seconds to pass after it, bit 4 a free game
// message whose length field lies, [2..3] the length, then the bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/GameData.h"
#include "core/StringUtils.h"
#include "engine/Director.h"
#include "engine/Objects.h"
#include "engine/gl/Image.h"
#include "framework/GameDelegate.h"
#include "fuzz/FuzzSupport.h"
#include "game/rules/GameInfoEx.h"
#include "game/rules/HuziMessages.h"
#include "game/rules/MyNotify.h"
#include "game/rules/MyRequest.h"
#include "game/scenes/Game.h"
#include "game/scenes/HuziMoves.h"
#include "game/scenes/zeltGame.h"
#include "hall/CoreImpl.h"
#include "hall/HallCore.h"
#include "hall/HallObjects.h"
#include "hall/ICore.h"
#include "tests/support/CapturingClient.h"
#include "tests/support/StubFrames.h"

namespace {

constexpr int kUser = 4242;
constexpr int kRoom = 77;
constexpr int kTable = 5;
constexpr int kOwn = 1;

enum Record {
    kEnter,
    kEnterUnderWay,
    kTableInfo,
    kDeal,
    kQiPai,
    kThrow,
    kTurn,
    kOperate,
    kShowWait,
    kPass,
    kGameOver,
    kStartNotice,
    kRecords
};

struct World {
    testsupport::QuietGameDelegate games;

    World() {
        fuzzsupport::setUpProcess("huzi_moves_fuzz");
        eng::FileUtils* files = eng::FileUtils::getInstance();
        // The card atlas and digit picture only need to be readable images.
        const std::string pictures = files->getWritablePath() + "art/";
        std::filesystem::create_directories(pictures);
        const std::string png = eng::Image(4, 4, eng::Pixel{90, 90, 90, 255}).encodePNG();
        files->writeFileAtomically(pictures + "game_card_all_new.pvr.ccz", png);
        files->writeFileAtomically(pictures + "card_number.png", png);
        std::vector<std::string> paths = files->getSearchPaths();
        paths.push_back(pictures);
        files->setSearchPaths(paths);
        HallCore::sharedHallCore()->init(&games);
        StringUtils::loadString(StringUtils::kGameStringsFile);
        CoreImpl* impl = ICore::sharedCore()->impl();
        impl->logonResult().nUserID = kUser;
        _tagPLAYER& me = impl->curPlayer();
        me.nUserID = kUser;
        me.nUserType = 1;
        me.nTableNO = kTable;
        me.nChairNO = kOwn;
        me.nDeposit = 3000;
        std::memcpy(me.szUsername, "player1", 7);
        _tagROOM room{};
        room.nRoomID = kRoom;
        room.nAreaID = 7;
        room.nOptions = 0x4;
        std::memcpy(room.szExeName, "huzi", 4);
        eng::Array* areas = eng::Array::create();
        IArea* area = IArea::create(7);
        area->addRoom(IRoom::createWithData(&room, sizeof room));
        areas->addObject(area);
        HallCore::sharedHallCore()->setAreas(areas);
        HallCore::sharedHallCore()->setCurrentRoomById(kRoom);
        GameData::sharedGameData()->fillGamePlayer();
        eng::AutoreleasePool::current()->clear();
    }
};

template <class Table>
void play(fuzzsupport::Input& in) {
    using App = typename Table::App;
    App::purgeGpGameWinApp();
    eng::Director* director = eng::Director::getInstance();
    director->reset();
    director->setContentScaleFactor(480.0f / 720.0f);
    testsupport::addTableCardStubFrames();
    // Built with no room current, the table dials no game server of its own.
    HallCore::sharedHallCore()->setCurrentRoomById(-1);
    Table* game = Table::create();
    HallCore::sharedHallCore()->setCurrentRoomById(kRoom);
    if (!game) return;
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(game);
    director->runWithScene(scene);
    director->mainLoop();
    auto* client = new testsupport::CapturingClient();
    game->setConnect(new typename Table::Requests(client));
    App* app = App::sharedGpGameWinApp();
    int frames = 0;

    for (int n = 0; n < 64 && !in.empty(); ++n) {
        const int what = in.byte() % kRecords;
        const std::uint8_t flags = in.byte();
        std::string body = in.piece(4096);
        REQUEST request{};
        request.kind = 1;
        _tagCONTEXT_HEAD context{};
        context.sequence = client->lastSequence() + 1;
        int msgId = 0;
        switch (what) {
        case kEnter:
        case kEnterUnderWay:
        case kTableInfo:
            // Answers to what the table asked.
            app->SetPending(client->lastSequence(), what == kTableInfo ? gamemsg::kOpTableInfo : gamemsg::kOpEnterGame);
            context.sequence = app->GetPendingSeq();
            request.kind = 2;
            request.id = what == kEnter           ? gamemsg::kEnterGameOK
                         : what == kEnterUnderWay ? gamemsg::kEnterGameDXXW
                                                  : gamemsg::kOperateSucceeded;
            break;
        case kDeal: request.id = gamemsg::kGameStartInfo; break;
        case kGameOver: request.id = gamemsg::kGameWinResult; break;
        case kStartNotice: request.id = gamemsg::kStartGameNotify; break;
        case kQiPai: msgId = huzimsg::kQiPai; break;
        case kThrow: msgId = huzimsg::kThrowCard; break;
        case kTurn: msgId = huzimsg::kTurnCard; break;
        case kOperate: msgId = huzimsg::kOperate; break;
        case kShowWait: msgId = huzimsg::kShowWait; break;
        default: msgId = huzimsg::kPass; break;
        }
        if (msgId) {
            _tagGAME_MSG head{kRoom, 0, msgId, 0, static_cast<int>(body.size())};
            if (flags & 16) head.nDatalen = static_cast<int>(body.size()) + 1 + (flags >> 5) * 64;
            body = std::string(reinterpret_cast<const char*>(&head), sizeof head) + body;
            request.id = gamemsg::kGameMsg;
        }
        request.body = body.empty() ? nullptr : &body[0];
        request.bodyLength = static_cast<int>(body.size());
        game->getNotify()->onDataReceived(client, &context, &request);
        client->sent.clear();
        // Time passes in frames of a quarter second, at most 60 of them an input.
        for (int q = 0; q < (flags & 15) && frames < 60; ++q, ++frames) director->mainLoop(0.25f);
    }
    director->reset();
    eng::AutoreleasePool::current()->clear();
    App::purgeGpGameWinApp();
    delete client;
    fuzzsupport::endInput();
}

// ---- seeds: a game as the tests play it

std::string record(int what, int quarters, const std::string& bytes) {
    std::string out(1, static_cast<char>(what));
    out += static_cast<char>(quarters);
    out += static_cast<char>(bytes.size() & 0xff);
    out += static_cast<char>(bytes.size() >> 8);
    return out + bytes;
}

template <class T>
std::string bytesOf(const T& r) {
    return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

// An enter answer: the lead (the table information of a game under way, or
// nothing of it), then the solo table with its players.
std::string enterAnswer(int chairs, std::string lead = std::string(1096, '\0')) {
    const std::size_t at = lead.size();
    std::string body = lead + std::string(sizeof(_tagSOLO_TABLE) + chairs * sizeof(_tagSOLO_PLAYER), '\0');
    _tagSOLO_TABLE head{};
    head.nTableNO = kTable;
    head.nUserCount = chairs;
    std::vector<_tagSOLO_PLAYER> players(static_cast<std::size_t>(chairs));
    for (int c = 0; c < chairs; ++c) {
        _tagSOLO_PLAYER& p = players[static_cast<std::size_t>(c)];
        p = _tagSOLO_PLAYER{};
        p.nUserID = c == kOwn ? kUser : 1000 + c;
        p.nTableNO = kTable;
        p.nChairNO = c;
        p.nDeposit = 3000;
        std::snprintf(p.szUsername, sizeof p.szUsername, "p%d", c);
        head.nUserIDs[c] = p.nUserID;
    }
    std::memcpy(&body[at], &head, sizeof head);
    std::memcpy(&body[at + sizeof head], players.data(), players.size() * sizeof(_tagSOLO_PLAYER));
    return body;
}

template <class Table>
std::string gameSeed(int table) {
    const int chairs = Table::kChairs;
    std::string s(1, static_cast<char>(table));
    s += record(kEnter, 1, enterAnswer(chairs));
    _tagGAME_START_INFO start{};
    start.nStatus = 0x1;
    start.nBanker = kOwn;
    start.nCurrentChair = kOwn;
    start.nThrowWait = 15;
    for (int& id : start.nCardIDs) id = -1;
    const int hand[] = {0, 1, 2, 3, 20, 21, 22, 40, 41, 42, 60, 61, 62, 63, 23, 24, 43, 44, 64, 65};
    start.nCardCount = 20;
    for (int i = 0; i < 20; ++i) start.nCardIDs[i] = hand[i];
    s += record(kDeal, 2, bytesOf(start));
    typename Table::QiPai qi{};
    qi.nChairNO = kOwn;
    qi.nCardID = 25;
    qi.nClockChair = kOwn;
    qi.nClockSeconds = 15;
    qi.nStatus = 0x1;
    s += record(kQiPai, 6, bytesOf(qi));
    typename Table::Thrown thrown{};
    thrown.nChairNO = kOwn;
    thrown.nCardID = 25;
    thrown.nClockChair = 0;
    thrown.nClockSeconds = 15;
    thrown.nStatus = 0x1;
    s += record(kThrow, 2, bytesOf(thrown));
    typename Table::Turned turned{};
    turned.nChairNO = 0;
    turned.nCardID = 45;
    turned.nClockChair = 0;
    turned.nClockSeconds = 15;
    turned.nFlags[kOwn] = HUZI_FLAG_PENG;
    turned.nStatus = 0x1;
    turned.unit = _tagCARDS_UNIT{{-1, -1, -1, -1}, 0, 0};
    s += record(kTurn, 2, bytesOf(turned));
    _tagHUZI_CARDOPE ope = huzimove::operationRequest({_tagCARDS_UNIT{{43, 44, 45, -1}, kOwn, 2}});
    ope.nChairNO = kOwn;
    ope.nClockChair = kOwn;
    ope.nClockSeconds = 15;
    ope.nStatus = 0x1;
    s += record(kOperate, 2, bytesOf(ope));
    s += record(kPass, 1, "");
    typename Table::WinResult win{};
    s += record(kGameOver, 8, bytesOf(win));
    return s;
}

// A table entered again in the middle of a game: the re-enter record with the
// own hand, the clock and the hu points, also as the table information asked for.
template <class Table>
std::string reenterSeed(int table) {
    typename Table::App::TableInfoType info{};
    info.startInfo.nStatus = 0x101;
    info.startInfo.nBanker = 0;
    info.startInfo.nCurrentChair = kOwn;
    info.startInfo.nThrowWait = 15;
    info.startInfo.nClockElapsed = 5;
    info.nPublicChair = -1;
    info.nHuPoints[kOwn][0] = 9;
    info.nHuPoints[0][1] = 4;
    for (int i = 0; i < 80; ++i) {
        info.cards[i].nCardID = i;
        info.cards[i].nPlace = i < 20 ? 1 : 0;
        info.cards[i].nChairNO = kOwn;
    }
    std::string s(1, static_cast<char>(table));
    s += record(kEnterUnderWay, 4, enterAnswer(Table::kChairs, bytesOf(info)));
    s += record(kTableInfo, 4, bytesOf(info));
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::writeSeeds(argc, argv,
                            {gameSeed<Game>(0), gameSeed<zeltGame>(1), reenterSeed<Game>(0), reenterSeed<zeltGame>(1)});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World* world = new World();
    (void)world;
    if (size < 1) return 0;
    fuzzsupport::Input in(data, size);
    if (in.byte() & 1) play<zeltGame>(in);
    else play<Game>(in);
    return 0;
}
