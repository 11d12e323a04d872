// Feeds arbitrary bodies to the hall client's reply dispatch, for every reply
// code and every pending operation, on the hall and the room connection.
//
// Input: [0] request to send first (sets the pending operation), [1] reply
// code (an index into the codes below, or with the high bit a raw code from
// the next four bytes), [2] flags (bit 0 answer kind, bit 1 room side, bit 2
// matching sequence, bit 3 delegate returns 1), then the body.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/FileUtils.h"
#include "engine/Ref.h"
#include "fuzz/FuzzSupport.h"
#include "hall/CoreImpl.h"
#include "tests/support/CapturingClient.h"
#include "tests/support/RecordingCoreDelegate.h"

namespace {

const int kCodes[] = {
    2,     3,     4,     10,    1000,  1001,  1010,  1011,  1020,  39001, 50803, 50839, 60005,  60006,  60008, 60009,
    60010, 60012, 60013, 60014, 60017, 60018, 60019, 60020, 60027, 60029, 60030, 60031, 60032,  60033,  60036, 60037,
    60039, 60040, 60041, 60044, 60045, 60046, 60047, 60048, 60050, 60051, 60052, 60053, 60054,  60056,  60057, 60065,
    60066, 60067, 60068, 60070, 60071, 60074, 60075, 60077, 60081, 60083, 60085, 60086, 60087,  60090,  60092, 60093,
    60100, 60101, 60102, 60103, 69996, 70000, 80103, 80104, 80691, 80702, 80703, 80800, 111150, 115600,
};
constexpr std::size_t kCodeCount = sizeof kCodes / sizeof kCodes[0];

struct World {
    testsupport::RecordingCoreDelegate delegate;
    testsupport::CapturingClient hall;
    testsupport::CapturingClient room;
    CoreImpl* core = CoreImpl::create();

    World() {
        // Lists and accounts the replies save go to a folder of the fuzzer's own.
        eng::FileUtils::getInstance()->setWritablePath(fuzzsupport::scratchFolder("hall_reply_fuzz"));
        core->init(&delegate, nullptr);
        core->setClients(&hall, &room);
    }
};

void sendRequest(CoreImpl* core, int which) {
    switch (which % 40) {
    case 0: core->checkVersion(); break;
    case 1: core->getUpdateServer(); break;
    case 2: core->fetchAreas(); break;
    case 3: core->fetchRooms(1); break;
    case 4: core->getAssistSvr(); break;
    case 5: core->login("name", "password"); break;
    case 6: core->getRndKey(); break;
    case 7: core->signUp("name", "password", 0, 0, 0); break;
    case 8: core->resetPassword("name", "password"); break;
    case 9: core->quickSignup(); break;
    case 10: core->regNickInfo(0); break;
    case 11: core->modifyUserName(1, "name"); break;
    case 12: core->queryUserName("name"); break;
    case 13: core->querySafeDeposit(1); break;
    case 14: core->queryUserGameInfo(1); break;
    case 15: core->querySalaryDeposit(1); break;
    case 16: core->queryBackDeposit(1); break;
    case 17: core->queryMember(1); break;
    case 18: core->moveSaveDeposit(1, 2); break;
    case 19: core->moveBackDeposit(1, 2); break;
    case 20: core->transferSafeDeposit(1); break;
    case 21: core->transferBackDeposit(1); break;
    case 22: core->takeSalaryDeposit(1, 1); break;
    case 23: core->queryWealth(1); break;
    case 24: core->exchangeWealth(1, 1.0); break;
    case 25: core->httpGetRequest(1, "http://host/", 30); break;
    case 26: core->updateUserSpecifyInfo(1, 2); break;
    case 27: core->enterRoom(1, 2, 3); break;
    case 28: core->getNewTable(1, 2, -1); break;
    case 29: core->askEnterGame(2); break;
    case 30: core->checkGameVersion(); break;
    case 31: {
        _tagUSER_ACTIVATE activate{};
        core->getWebSign(activate);
        break;
    }
    default: break;  // nothing pending
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World* world = new World();
    if (size < 3) return 0;
    CoreImpl* core = world->core;
    core->clearStatus();
    sendRequest(core, data[0]);

    std::size_t at = 3;
    int code = kCodes[data[1] % kCodeCount];
    if (data[1] & 0x80) {
        if (size < 7) return 0;
        int32_t raw = 0;
        std::memcpy(&raw, data + 3, sizeof raw);
        code = raw;
        at = 7;
    }
    const uint8_t flags = data[2];
    testsupport::CapturingClient& client = flags & 2 ? world->room : world->hall;

    std::string body(reinterpret_cast<const char*>(data + at), size - at);
    REQUEST request{};
    request.kind = flags & 1 ? 2 : 1;
    request.id = code;
    request.bodyLength = static_cast<int>(body.size());
    request.body = body.empty() ? nullptr : &body[0];
    _tagCONTEXT_HEAD context{};
    context.sequence = flags & 4 ? client.lastSequence() : static_cast<int>(flags >> 4);

    world->delegate.defaultResult = flags & 8 ? 1 : 0;
    core->onDataReceived(&client, &context, &request);

    // Keep the run bounded.
    world->delegate.clear();
    world->hall.sent.clear();
    world->room.sent.clear();
    fuzzsupport::endInput();
    return 0;
}
