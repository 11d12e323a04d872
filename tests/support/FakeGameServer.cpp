/*
 * Plays a game server by answering requests from configured state, and builds the message bodies
 * tests need. The constructor installs answer() as the base server's handler, so a request that no
 * script step takes is stored in received_ and then answered from answers_, or else by the
 * built-in cases for version, enter game and hall tasks. Setters and observers on test threads
 * share that state with the server thread under stateMutex_. The static builders write records at
 * fixed offsets, and parseGameMessage() reads back what a client sent.
 */
#include "tests/support/FakeGameServer.h"

#include <algorithm>

namespace testsupport {

FakeGameServer::FakeGameServer() {
    setHandler([this](Peer& peer, const WireMessage& request) { answer(peer, request); });
}

// The thread has to end here: answer() uses stateMutex_ and the other members, which are gone by
// the time the base destructor runs.
FakeGameServer::~FakeGameServer() { stop(); }

void FakeGameServer::setVersion(int major, int minor, int build) {
    std::lock_guard<std::mutex> lock(stateMutex_);
    version_[0] = major;
    version_[1] = minor;
    version_[2] = build;
    // The later of setVersion() and setVersionBody() wins. The flag tells whether a body was set,
    // so an empty body can be sent too.
    hasVersionBody_ = false;
}

void FakeGameServer::setVersionBody(const std::string& body) {
    std::lock_guard<std::mutex> lock(stateMutex_);
    versionBody_ = body;
    hasVersionBody_ = true;
}

void FakeGameServer::setEnterAnswer(int code, const std::string& body) {
    std::lock_guard<std::mutex> lock(stateMutex_);
    enter_ = {code, body};
}

void FakeGameServer::setEnterBuilder(EnterBuilder builder) {
    std::lock_guard<std::mutex> lock(stateMutex_);
    // While a builder is set it takes precedence over setEnterAnswer(); setting an empty one
    // brings that answer back.
    enterBuilder_ = std::move(builder);
}

void FakeGameServer::setAnswer(int requestId, int code, const std::string& body) {
    std::lock_guard<std::mutex> lock(stateMutex_);
    answers_[requestId] = {code, body};
}

void FakeGameServer::answerWithWrongSequence(int requestId) {
    std::lock_guard<std::mutex> lock(stateMutex_);
    ++wrongSequence_[requestId];
}

void FakeGameServer::clearAnswer(int requestId) {
    std::lock_guard<std::mutex> lock(stateMutex_);
    // Ids with a built-in case in answer() fall back to it; requests of other ids are then kept
    // without a reply.
    answers_.erase(requestId);
}

void FakeGameServer::setHallTasks(const std::vector<HallTask>& tasks) {
    std::lock_guard<std::mutex> lock(stateMutex_);
    hasHallTasks_ = true;
    hallTasks_ = tasks;
}

std::vector<FakeGameServer::HallTask> FakeGameServer::hallTasks() const {
    std::lock_guard<std::mutex> lock(stateMutex_);
    return hallTasks_;
}

namespace {

constexpr std::size_t kHallTaskEntry = 20;
constexpr int kHallTaskEntries = 15;

// The cap of 15 entries keeps the list inside the fixed bodies: 28 + 15 * 20 = 328 and 36 + 15 *
// 20 = 336. In the 328-byte body, entry 2 starts at 68 and its reward is at 80.
void writeHallTasks(BodyWriter& w, std::size_t at, const std::vector<FakeGameServer::HallTask>& tasks) {
    for (std::size_t i = 0; i < tasks.size() && i < kHallTaskEntries; ++i) {
        const FakeGameServer::HallTask& t = tasks[i];
        const std::size_t e = at + i * kHallTaskEntry;
        w.i32(e, t.id).i32(e + 4, t.progress).i32(e + 8, t.claimed).i32(e + 12, t.reward).i32(e + 16, t.target);
    }
}

}  // namespace

std::string FakeGameServer::hallTaskInfo(const std::vector<HallTask>& tasks, std::optional<int> count) {
    BodyWriter w(328);
    w.i32(24, count.value_or(static_cast<int>(tasks.size())));
    writeHallTasks(w, 28, tasks);
    return w.str();
}

std::string FakeGameServer::hallTaskGain(int taskId, int result, const std::vector<HallTask>& tasks,
                                         std::optional<int> count) {
    BodyWriter w(336);
    w.i32(24, count.value_or(static_cast<int>(tasks.size()))).i32(28, taskId).i32(32, result);
    writeHallTasks(w, 36, tasks);
    return w.str();
}

std::vector<FakeGameServer::GameMessage> FakeGameServer::gameMessages() const {
    std::vector<GameMessage> out;
    for (const WireMessage& m : requestsOf(gamemsg::kSendGameMsg)) out.push_back(parseGameMessage(m));
    return out;
}

// Reads received_, which lacks requests taken by script steps. It is filled a little after the
// base class records a request, so right after waitForRequests() the newest one may not be here
// yet.
std::vector<WireMessage> FakeGameServer::requestsOf(int requestId) const {
    std::lock_guard<std::mutex> lock(stateMutex_);
    std::vector<WireMessage> out;
    for (const WireMessage& m : received_)
        if (m.request == requestId) out.push_back(m);
    return out;
}

WireMessage FakeGameServer::lastRequest(int requestId) const {
    std::vector<WireMessage> all = requestsOf(requestId);
    return all.empty() ? WireMessage{} : all.back();
}

int FakeGameServer::countOf(int requestId) const { return static_cast<int>(requestsOf(requestId).size()); }

bool FakeGameServer::pushGameMessage(int roomId, int userId, int msgId, const std::string& payload) {
    return push(gamemsg::kGameMsg, gameMessage(roomId, userId, msgId, payload));
}

bool FakeGameServer::breakStream() {
    std::shared_ptr<Peer> peer = lastPeer();
    if (!peer) return false;
    WireFaults faults;
    faults.lengthField = 3;  // shorter than the frame's own head
    return peer->sendFrame(makePush(gamemsg::kGameMsg, "x"), faults);
}

std::string FakeGameServer::versionBody(int major, int minor, int build) {
    BodyWriter w(28);
    w.i32(0, major).i32(4, minor).i32(8, build);
    return w.str();
}

std::string FakeGameServer::soloPlayer(const Player& p) {
    BodyWriter w(sizeof(_tagSOLO_PLAYER));
    w.i32(offsetof(_tagSOLO_PLAYER, nUserID), p.userId)
        .i32(offsetof(_tagSOLO_PLAYER, nUserType), p.userType)
        .i32(offsetof(_tagSOLO_PLAYER, nTableNO), p.table)
        .i32(offsetof(_tagSOLO_PLAYER, nChairNO), p.chair)
        .i32(offsetof(_tagSOLO_PLAYER, nNickSex), p.nickSex)
        .i32(offsetof(_tagSOLO_PLAYER, nDeposit), p.deposit)
        .i32(offsetof(_tagSOLO_PLAYER, nPlayerLevel), p.level)
        .i32(offsetof(_tagSOLO_PLAYER, nScore), p.score)
        .i32(offsetof(_tagSOLO_PLAYER, nTimeCost), p.timeCost);
    w.text(offsetof(_tagSOLO_PLAYER, szUsername), p.gbName.substr(0, sizeof(_tagSOLO_PLAYER::szUsername)));
    w.text(offsetof(_tagSOLO_PLAYER, szNickName), p.gbNick.substr(0, sizeof(_tagSOLO_PLAYER::szNickName)));
    return w.str();
}

std::string FakeGameServer::gameMessage(int roomId, int userId, int msgId, const std::string& payload) {
    BodyWriter w(sizeof(_tagGAME_MSG));
    w.i32(0, roomId).i32(4, userId).i32(8, msgId).i32(16, static_cast<int>(payload.size()));
    w.raw(sizeof(_tagGAME_MSG), payload.data(), payload.size());
    return w.str();
}

namespace {

// The solo-table head with its players at playersAt, relative to base.
void writeSoloTable(BodyWriter& w, std::size_t base, std::size_t playersAt, int table,
                    const std::vector<FakeGameServer::Player>& players, std::optional<int> countOverride) {
    const int count = countOverride.value_or(static_cast<int>(players.size()));
    w.i32(base + offsetof(_tagSOLO_TABLE, nTableNO), table);
    w.i32(base + offsetof(_tagSOLO_TABLE, nUserCount), count);
    for (std::size_t i = 0; i < players.size() && i < 12; ++i)
        w.i32(base + offsetof(_tagSOLO_TABLE, nUserIDs) + 4 * i, players[i].userId);
    for (std::size_t i = 0; i < players.size(); ++i)
        w.text(base + playersAt + sizeof(_tagSOLO_PLAYER) * i, FakeGameServer::soloPlayer(players[i]));
    w.raw(base + playersAt + sizeof(_tagSOLO_PLAYER) * players.size(), "", 0);
}

}  // namespace

std::string FakeGameServer::soloTableNotice(int table, const std::vector<Player>& players, const std::string& tail,
                                            std::optional<int> countOverride) {
    BodyWriter w(kSoloTablePlayersAt);
    writeSoloTable(w, 0, kSoloTablePlayersAt, table, players, countOverride);
    // The tail follows the last record: with two players of 136 bytes it starts at 64 + 272 = 336.
    w.raw(kSoloTablePlayersAt + sizeof(_tagSOLO_PLAYER) * players.size(), tail.data(), tail.size());
    return w.str();
}

std::string FakeGameServer::userPosition(int table, int chair, const std::vector<Player>& players,
                                         const std::vector<int>& chairStatus, std::optional<int> countOverride) {
    BodyWriter w(kUserPositionPlayersAt);
    w.i32(offsetof(_tagUser_Position, nTableNO), table).i32(offsetof(_tagUser_Position, nChairNO), chair);
    w.i32(offsetof(_tagUser_Position, nPlayerCount), countOverride.value_or(static_cast<int>(players.size())));
    for (std::size_t i = 0; i < chairStatus.size() && i < 8; ++i)
        w.i32(offsetof(_tagUser_Position, nChairStatus) + 4 * i, chairStatus[i]);
    for (std::size_t i = 0; i < players.size(); ++i)
        w.text(kUserPositionPlayersAt + sizeof(_tagSOLO_PLAYER) * i, soloPlayer(players[i]));
    return w.str();
}

std::string FakeGameServer::withSoloTable(const std::string& lead, int table, const std::vector<Player>& players,
                                          std::optional<int> countOverride) {
    BodyWriter w(lead.size() + sizeof(_tagSOLO_TABLE));
    w.raw(0, lead.data(), lead.size());
    // The table's offsets move by lead.size(). The players follow the whole _tagSOLO_TABLE here,
    // while soloTableNotice() puts them at kSoloTablePlayersAt.
    writeSoloTable(w, lead.size(), sizeof(_tagSOLO_TABLE), table, players, countOverride);
    return w.str();
}

FakeGameServer::GameMessage FakeGameServer::parseGameMessage(const WireMessage& request) {
    GameMessage m;
    m.roomId = bodyInt(request.body, 0);
    m.userId = bodyInt(request.body, 4);
    m.msgId = bodyInt(request.body, 8);
    m.reserved = bodyInt(request.body, 12);
    m.dataLen = bodyInt(request.body, 16);
    // dataLen above is the client's own figure and is not checked against the payload, so a test
    // can compare the two. A body no longer than the head leaves payload empty.
    if (request.body.size() > sizeof(_tagGAME_MSG)) m.payload = request.body.substr(sizeof(_tagGAME_MSG));
    m.sessionId = request.sessionId;
    m.echoWait = request.echoWait;
    return m;
}

void FakeGameServer::answer(Peer& peer, const WireMessage& request) {
    // Still held when choosePeer() locks mutex_, so code that holds mutex_ must not take
    // stateMutex_, or two threads could block each other.
    std::unique_lock<std::mutex> lock(stateMutex_);
    received_.push_back(request);
    const int id = request.request;
    // The table that entered gets the game's pushes.
    if (id == gamemsg::kEnterGame) choosePeer(peer);
    WireMessage to = request;
    // Used up by the next request of this id even if nothing answers it. Session id 7 becomes 1007
    // in the reply.
    if (wrongSequence_[id] > 0) {
        --wrongSequence_[id];
        to.sessionId = request.sessionId + 1000;
    }
    auto send = [&](int code, const std::string& body) {
        // Unlocks first, since reply() may block on a full socket and the setters should stay
        // usable meanwhile. Call send at most once per request: unlocking a second time would
        // throw.
        lock.unlock();
        peer.reply(to, code, body);
    };
    auto it = answers_.find(id);
    if (it != answers_.end()) {
        // A copy, because send() unlocks before it uses the body, and a test may replace or erase
        // the entry at that moment.
        Answer a = it->second;
        return send(a.code, a.body);
    }
    switch (id) {
    case gamemsg::kCheckVersion: {
        std::string body = hasVersionBody_ ? versionBody_ : versionBody(version_[0], version_[1], version_[2]);
        return send(gamemsg::kOperateSucceeded, body);
    }
    case gamemsg::kEnterGame: {
        if (enterBuilder_) {
            // Runs with stateMutex_ held, so the builder must not call this server's setters or
            // observers such as countOf().
            const std::pair<int, std::string> built = enterBuilder_(request);
            return send(built.first, built.second);
        }
        Answer a = enter_;
        return send(a.code, a.body);
    }
    case kHallTaskInfoId:
        // Silent until setHallTasks() has been called; an empty list set there is answered with
        // count 0.
        if (!hasHallTasks_) return;
        return send(id, hallTaskInfo(hallTasks_));
    case kHallTaskGainId: {
        if (!hasHallTasks_) return;
        const int taskId = bodyInt(request.body, 28);
        int result = 0;
        // A task with progress 3, target 3 and claimed 0 gives result 1 and becomes claimed; the
        // same claim again gives 0. The answer carries the list as updated here.
        for (HallTask& t : hallTasks_)
            if (t.id == taskId && !t.claimed && t.progress >= t.target) {
                t.claimed = 1;
                result = 1;
            }
        return send(id, hallTaskGain(taskId, result, hallTasks_));
    }
    default: return;  // free game messages, pulses and services are only kept
    }
}

}  // namespace testsupport
