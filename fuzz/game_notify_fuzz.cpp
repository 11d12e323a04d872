// Feeds arbitrary messages to the notification objects of both Huzi tables,
// with any operation pending, as answers or pushes, matching or not.
//
// Input: [0] pending operation (0..25), [1] message id (an index into the ids
// below, or with the high bit a raw id from the next four bytes), [2] flags
// (bit 0 answer kind, bit 1 matching sequence, bit 2 the 4-seat table, bit 3
// a game runs, bit 4 resync pending), then the body.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/GameData.h"
#include "core/StringUtils.h"
#include "engine/FileUtils.h"
#include "engine/Objects.h"
#include "engine/Ref.h"
#include "fuzz/FuzzSupport.h"
#include "game/rules/MyCardManager.h"
#include "game/rules/MyNotify.h"
#include "game/rules/MyRequest.h"
#include "game/rules/ZeltCardManager.h"
#include "game/scenes/Game.h"
#include "game/scenes/zeltGame.h"
#include "hall/CoreImpl.h"
#include "hall/HallCore.h"
#include "hall/HallObjects.h"
#include "hall/ICore.h"
#include "tests/support/CapturingClient.h"

namespace {

const int kIds[] = {
    1,        2,        3,        4,        10,       10100,    60005,    60031,    60086,    201160,
    201200,   201210,   210060,   210070,   210078,   210085,   210086,   210200,   210210,   210220,
    210530,   210541,   210542,   211000,   211010,   211011,   211020,   211025,   211028,   211030,
    211040,   211080,   211110,   211130,   211132,   211134,   211136,   211137,   211138,   211200,
    211240,   211300,   211430,   211440,   211600,   211700,   211800,   214100,   214101,   214102,
    214103,   221165,   221168,   221170,   223100,   229500,   229550,   229570,   229580,   19840349,
    19840350, 19840351, 19840352, 19840353, 19840354, 19840356, 19840357, 19840358, 19840359, 19840360,
};
constexpr std::size_t kIdCount = sizeof kIds / sizeof kIds[0];

template <class Scene, class Notify, class Request>
struct Table {
    testsupport::CapturingClient client;
    Scene* scene = new Scene();
    Notify* notify = nullptr;

    Table() {
        scene->BaseGame::init();     // the layer alone: the table screens are not built here
        scene->huziCards()->init();  // but the cards the records reach are, as the table's own init makes them
        notify = new Notify(scene);
        scene->setConnect(new Request(&client));
    }
};

struct World {
    Table<Game, CMyNotify, CMyRequest> plain;
    Table<zeltGame, CZeltNotify, CZeltRequest> zelt;

    World() {
        eng::FileUtils::getInstance()->setResourceRoot("assets");
        // What the tables store goes to a folder of the fuzzer's own.
        eng::FileUtils::getInstance()->setWritablePath(fuzzsupport::scratchFolder("game_notify_fuzz"));
        StringUtils::loadString(StringUtils::kGameStringsFile);
        GameData* data = GameData::sharedGameData();
        CoreImpl* impl = ICore::sharedCore()->impl();
        impl->logonResult().nUserID = 4242;
        impl->curPlayer().nUserID = 4242;
        impl->curPlayer().nChairNO = 1;
        impl->curPlayer().nTableNO = 3;
        _tagROOM room{};
        room.nRoomID = 77;
        room.nAreaID = 7;
        room.nOptions = 0x4;
        room.dwConfigs = 0x40 | 0x1000000;
        eng::Array* areas = eng::Array::create();
        IArea* area = IArea::create(7);
        area->addRoom(IRoom::createWithData(&room, sizeof room));
        areas->addObject(area);
        HallCore::sharedHallCore()->setAreas(areas);
        HallCore::sharedHallCore()->setCurrentRoomById(77);
        data->fillGamePlayer();
        eng::AutoreleasePool::current()->clear();
    }
};

template <class T>
void feed(T& table, CGameWinApp* app, int op, int id, std::uint8_t flags, const std::string& body) {
    app->SetPending(table.client.lastSequence(), op);
    if (flags & 8) app->GameRun();
    else app->GameStop();
    table.scene->setResyncPending((flags & 16) != 0);
    REQUEST req{};
    req.kind = (flags & 1) ? 2 : 1;
    req.id = id;
    std::string copy = body;
    req.bodyLength = static_cast<int>(copy.size());
    req.body = copy.empty() ? nullptr : &copy[0];
    _tagCONTEXT_HEAD ctx{};
    ctx.sequence = (flags & 2) ? app->GetPendingSeq() : app->GetPendingSeq() + 1;
    table.notify->onDataReceived(&table.client, &ctx, &req);
    table.client.sent.clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World* world = new World();
    if (size < 3) return 0;
    const int op = data[0] % 26;
    std::size_t at = 3;
    int id = kIds[data[1] % kIdCount];
    if ((data[1] & 0x80) && size >= 7) {
        std::memcpy(&id, data + 3, sizeof id);
        at = 7;
    }
    const std::uint8_t flags = data[2];
    const std::string body(reinterpret_cast<const char*>(data + at), size - at);
    if (flags & 4) feed(world->zelt, CZeltGameWinApp::sharedGpGameWinApp(), op, id, flags, body);
    else feed(world->plain, CMyGameWinApp::sharedGpGameWinApp(), op, id, flags, body);
    fuzzsupport::endInput();
    return 0;
}
