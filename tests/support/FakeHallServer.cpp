/*
 * Answers the framed requests of a hall or room client from state that a test sets up. BodyWriter
 * lays out reply bodies at fixed byte offsets, and bodyInt and bodyText read request bodies the
 * same way. The constructor hooks answer() into the frame server; answer() records the request,
 * applies the silence, wrong-session and override scripts in that order, and only then builds a
 * reply by request id. Sign-ups, password resets and most deposit moves change the stored
 * accounts, so later replies and accessors show them. One mutex, stateMutex_, guards this state
 * and is released before a reply goes out.
 */
#include "tests/support/FakeHallServer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace testsupport {

using namespace hallmsg;

// ---- body helpers ----

void BodyWriter::grow(std::size_t end) {
    // Only ever lengthens the body, so fields can be written in any order and gaps between them
    // read as zero.
    if (bytes_.size() < end) bytes_.resize(end, '\0');
}

// The bytes are copied in the machine's own order, so the body is little-endian only on a
// little-endian host.
BodyWriter& BodyWriter::i32(std::size_t offset, int32_t v) { return raw(offset, &v, sizeof v); }

BodyWriter& BodyWriter::f64(std::size_t offset, double v) { return raw(offset, &v, sizeof v); }

BodyWriter& BodyWriter::text(std::size_t offset, const std::string& s) { return raw(offset, s.data(), s.size()); }

BodyWriter& BodyWriter::raw(std::size_t offset, const void* data, std::size_t n) {
    // Growing comes first because a resize may move the buffer, and the address in the next line
    // must point into the final one.
    grow(offset + n);
    // With n of 0 the body may end exactly at offset, so there is no byte to write to; the body
    // has still grown to offset.
    if (n) std::memcpy(&bytes_[offset], data, n);
    return *this;
}

int32_t bodyInt(const std::string& body, std::size_t offset) {
    int32_t v = 0;
    // All four bytes must lie inside the body: in a 10-byte body offset 6 is read, while offset 7
    // gives 0 rather than a partial value.
    if (offset + sizeof v <= body.size()) std::memcpy(&v, body.data() + offset, sizeof v);
    return v;
}

std::string bodyText(const std::string& body, std::size_t offset, std::size_t max) {
    if (offset >= body.size()) return std::string();
    // Limits the search to the field and to the end of the body, so a text that fills its field
    // without a NUL comes back whole, at max bytes.
    std::size_t n = std::min(max, body.size() - offset);
    const void* nul = std::memchr(body.data() + offset, 0, n);
    if (nul) n = static_cast<std::size_t>(static_cast<const char*>(nul) - (body.data() + offset));
    return body.substr(offset, n);
}

namespace {

// The server's side of the safe-box key rule.
int keyAnswer(int key, const std::string& password) {
    if (password.size() < 8 || password.size() > 16) return -1;
    int sum = key / 10000 + key % 10000;
    for (std::size_t at = 0; at < password.size(); at += 4) sum += std::atoi(password.substr(at, 4).c_str());
    return sum;
}

}  // namespace

FakeHallServer::FakeHallServer() {
    // The handler keeps a pointer to this object, so it must not run once the object's members are
    // gone.
    setHandler([this](Peer& peer, const WireMessage& request) { answer(peer, request); });
}

void FakeHallServer::setHallVersion(int major, int minor, int build, int status) {
    std::lock_guard<std::mutex> lock(stateMutex_);
    version_[0] = major;
    version_[1] = minor;
    version_[2] = build;
    version_[3] = status;
}

std::string FakeHallServer::areaRecord(int areaId, const std::string& gbName, int layOrder) {
    BodyWriter w(sizeof(_tagAREA));
    w.i32(offsetof(_tagAREA, nAreaID), areaId).i32(offsetof(_tagAREA, nLayOrder), layOrder);
    // Cutting the name one byte short of the field keeps a closing NUL, because the writer starts
    // out zero-filled.
    w.text(offsetof(_tagAREA, szAreaName), gbName.substr(0, sizeof(_tagAREA::szAreaName) - 1));
    return w.str();
}

std::string FakeHallServer::roomRecord(int areaId, int roomId, int layOrder, const std::string& gbName, int gamePort,
                                       int port) {
    // Fields that have no parameter here, such as the deposit and score limits, keep the defaults
    // of Room.
    Room room;
    room.areaId = areaId;
    room.roomId = roomId;
    room.layOrder = layOrder;
    room.gbName = gbName;
    room.gamePort = gamePort;
    room.port = port;
    return roomRecord(room);
}

std::string FakeHallServer::roomRecord(const Room& r) {
    BodyWriter w(sizeof(_tagROOM));
    w.i32(offsetof(_tagROOM, nRoomID), r.roomId).i32(offsetof(_tagROOM, nLayOrder), r.layOrder);
    w.i32(offsetof(_tagROOM, nAreaID), r.areaId).i32(offsetof(_tagROOM, nPort), r.port);
    w.i32(offsetof(_tagROOM, nGamePort), r.gamePort);
    w.i32(offsetof(_tagROOM, nUsersOnline), r.usersOnline);
    w.i32(offsetof(_tagROOM, nMinDeposit), r.minDeposit).i32(offsetof(_tagROOM, nMaxDeposit), r.maxDeposit);
    w.i32(offsetof(_tagROOM, nOptions), r.options);
    w.i32(offsetof(_tagROOM, nMinScore), r.minScore).i32(offsetof(_tagROOM, nMaxScore), r.maxScore);
    w.text(offsetof(_tagROOM, szRoomName), r.gbName.substr(0, sizeof(_tagROOM::szRoomName) - 1));
    w.text(offsetof(_tagROOM, szGameIP), "127.0.0.1");
    return w.str();
}

void FakeHallServer::addArea(int areaId, const std::string& gbName, int layOrder) {
    std::lock_guard<std::mutex> lock(stateMutex_);
    // The record is built now and sent later byte for byte, in the order of the calls. Adding the
    // same area id twice lists it twice.
    areas_.emplace_back(areaId, areaRecord(areaId, gbName, layOrder));
}

void FakeHallServer::addRoom(int areaId, int roomId, int layOrder, const std::string& gbName, int gamePort, int port) {
    std::lock_guard<std::mutex> lock(stateMutex_);
    rooms_[areaId].push_back(roomRecord(areaId, roomId, layOrder, gbName, gamePort, port));
}

void FakeHallServer::setNewAccountDeposit(int silver, int safe) {
    std::lock_guard<std::mutex> lock(stateMutex_);
    newSilver_ = silver;
    newSafe_ = safe;
}

void FakeHallServer::addRoom(const Room& room) {
    std::lock_guard<std::mutex> lock(stateMutex_);
    rooms_[room.areaId].push_back(roomRecord(room));
}

void FakeHallServer::addAccount(const std::string& gbName, const Account& account) {
    std::lock_guard<std::mutex> lock(stateMutex_);
    // Replaces an account of the same name. Sign-ups number their users from 5000 without looking
    // at these, so ids given here should differ from each other and stay below 5000, or lookups by
    // user id become ambiguous.
    accounts_[gbName] = account;
}

void FakeHallServer::setLogonError(int code) {
    std::lock_guard<std::mutex> lock(stateMutex_);
    logonError_ = code;
}

void FakeHallServer::setSilent(int requestId, bool silent) {
    std::lock_guard<std::mutex> lock(stateMutex_);
    silent_[requestId] = silent;
}

bool FakeHallServer::accountSums(const std::string& gbName, int* safeDeposit, int* gameDeposit, int* salary) const {
    std::lock_guard<std::mutex> lock(stateMutex_);
    auto it = accounts_.find(gbName);
    if (it == accounts_.end()) return false;
    if (safeDeposit) *safeDeposit = it->second.safeDeposit;
    if (gameDeposit) *gameDeposit = it->second.gameDeposit;
    if (salary) *salary = it->second.salary;
    return true;
}

void FakeHallServer::setRandomKey(int key) {
    std::lock_guard<std::mutex> lock(stateMutex_);
    randomKey_ = key;
}

void FakeHallServer::addHallServer(const std::string& address, int port, int group) {
    std::lock_guard<std::mutex> lock(stateMutex_);
    hallServers_.push_back({address, port, group});
}

void FakeHallServer::addDownloadServer(const std::string& address, int port) {
    std::lock_guard<std::mutex> lock(stateMutex_);
    downloadServers_.push_back({address, port, 0});
}

void FakeHallServer::setRoomMode(RoomMode mode, int table, int chair, int tokenId) {
    std::lock_guard<std::mutex> lock(stateMutex_);
    roomMode_ = mode;
    table_ = table;
    chair_ = chair;
    tokenId_ = tokenId;
}

void FakeHallServer::setNewTable(int table, int chair) {
    std::lock_guard<std::mutex> lock(stateMutex_);
    newTable_ = table;
    newChair_ = chair;
}

void FakeHallServer::setAnswer(int requestId, int code, const std::string& body) {
    std::lock_guard<std::mutex> lock(stateMutex_);
    // Takes the id's single override slot, so it also discards a one-time answer that is still
    // waiting there.
    overrides_[requestId] = {code, body};
}

void FakeHallServer::answerNext(int requestId, int code, const std::string& body) {
    std::lock_guard<std::mutex> lock(stateMutex_);
    // Shares the slot with setAnswer: a standing answer for this id is replaced, and after the one
    // reply the built-in answer returns, not the standing one. Two calls in a row leave only the
    // second.
    overrides_[requestId] = {code, body, true};
}

void FakeHallServer::answerWithWrongSequence(int requestId) {
    std::lock_guard<std::mutex> lock(stateMutex_);
    // A counter, so two calls spoil the next two requests of this id.
    ++wrongSequence_[requestId];
}

int FakeHallServer::pulseCount() const {
    std::lock_guard<std::mutex> lock(stateMutex_);
    return pulses_;
}

WireMessage FakeHallServer::lastRequest(int requestId) const {
    std::lock_guard<std::mutex> lock(stateMutex_);
    auto it = last_.find(requestId);
    // Returns a copy taken under the lock, so the caller can inspect it while new requests arrive.
    return it == last_.end() ? WireMessage{} : it->second;
}

int FakeHallServer::requestCount(int requestId) const {
    std::lock_guard<std::mutex> lock(stateMutex_);
    auto it = counts_.find(requestId);
    return it == counts_.end() ? 0 : it->second;
}

bool FakeHallServer::hasAccount(const std::string& gbName, std::string* password) const {
    std::lock_guard<std::mutex> lock(stateMutex_);
    auto it = accounts_.find(gbName);
    if (it == accounts_.end()) return false;
    if (password) *password = it->second.password;
    return true;
}

// Server records of 236 bytes: address at 40, agent group at 204, port at 212.
std::string FakeHallServer::serverList(const std::vector<Server>& servers) {
    // A 20-byte header with the count, then the records. The second record starts at 20 + 236 =
    // 256, which puts its address at 296 and its port at 468.
    BodyWriter w(20 + 236 * servers.size());
    w.i32(0, static_cast<int32_t>(servers.size()));
    for (std::size_t i = 0; i < servers.size(); ++i) {
        const std::size_t at = 20 + 236 * i;
        w.i32(at, static_cast<int32_t>(i + 1));
        w.text(at + 40, servers[i].address.substr(0, 31));
        w.i32(at + 204, servers[i].group).i32(at + 212, servers[i].port);
    }
    return w.str();
}

void FakeHallServer::answer(Peer& peer, const WireMessage& request) {
    // A unique_lock, because send below must release it before the end of the function.
    std::unique_lock<std::mutex> lock(stateMutex_);
    const int id = request.request;
    const std::string& in = request.body;
    // Recording comes before every script, so silenced and overridden requests still show up in
    // lastRequest and requestCount.
    last_[id] = request;
    ++counts_[id];
    // A pulse gets no reply, not even one scripted with setAnswer or answerNext.
    if (id == kPulse) {
        ++pulses_;
        return;
    }
    // Returning here leaves a pending one-time answer or wrong-session count unused for the first
    // request that is not silenced.
    if (silent_[id]) return;
    // The reply is addressed from this copy, so its session id can be altered while the recorded
    // request stays as it came. A request with session 5 would be answered as 1005.
    WireMessage to = request;
    if (wrongSequence_[id] > 0) {
        --wrongSequence_[id];
        to.sessionId = request.sessionId + 1000;
    }
    // Releases the lock before the network reply, so setters and counters need not wait for it.
    // State must not be touched after this call, which is why each use is a return; the body is
    // fully built before the unlock.
    auto send = [&](int code, const std::string& body) {
        lock.unlock();
        peer.reply(to, code, body);
    };
    auto ov = overrides_.find(id);
    if (ov != overrides_.end()) {
        // Copied because the erase below destroys the stored entry, and because the reply is sent
        // without the lock. An override skips the switch entirely, so an overridden sign-up, for
        // example, creates no account.
        const Override answer = ov->second;
        if (answer.once) overrides_.erase(ov);
        return send(answer.code, answer.body);
    }

    // The accounts are keyed by name, so finding one by user id takes a scan. The pointer leads
    // into the map and may be used only while the lock is held.
    auto byId = [this](int userId) -> Account* {
        for (auto& a : accounts_)
            if (a.second.userId == userId) return &a.second;
        return nullptr;
    };

    switch (id) {
    case kCheckVersion: {
        BodyWriter w(164);
        for (int i = 0; i < 4; ++i) w.i32(static_cast<std::size_t>(4 * i), version_[i]);
        return send(kSuccess, w);
    }
    case kServerLists:
        // The two lists differ in reply code as well as content: 1 at offset 4 selects the hall
        // servers, and any other value, or a body too short to hold it, gets the download servers.
        if (bodyInt(in, 4) == 1) return send(kHallServers, serverList(hallServers_));
        return send(kSuccess, serverList(downloadServers_));
    case kAreas: {
        BodyWriter w(16);
        w.i32(0, static_cast<int32_t>(areas_.size()));
        std::string body = w.str();
        for (const auto& a : areas_) body += a.second;
        return send(kSuccess, body);
    }
    case kRooms: {
        // An area without rooms gets an empty list here and is answered with a count of 0, not an
        // error. The rooms go out in the order they were added; layOrder is only a field of the
        // record.
        const auto& list = rooms_[bodyInt(in, 0)];
        BodyWriter w(16);
        w.i32(0, static_cast<int32_t>(list.size()));
        std::string body = w.str();
        for (const auto& r : list) body += r;
        return send(kSuccess, body);
    }
    case kRoomUsers: {
        const int n = bodyInt(in, 20);
        BodyWriter w(20);
        w.i32(0, n);
        // The request has its count at 20 and its room ids from 24; the reply has pairs of room id
        // and user count from 20, growing the body by 8 bytes each. The count is made up from the
        // id, so room 1234 reports 34 users, whatever its usersOnline says.
        for (int i = 0; i < n; ++i) {
            const int room = bodyInt(in, 24 + 4 * static_cast<std::size_t>(i));
            w.i32(20 + 8 * static_cast<std::size_t>(i), room).i32(24 + 8 * static_cast<std::size_t>(i), room % 100);
        }
        return send(kRoomUsersOk, w);
    }
    case kLevel: {
        // The body grows past its initial 4 bytes: the text fills 4 to 9 and the closing int 10 to
        // 13, for 14 bytes in all.
        BodyWriter w(4);
        w.text(4, "levels");
        w.i32(10, 0);
        return send(kGameLevelOk, w);
    }
    case kAssistServers: {
        BodyWriter w(20 + 124);
        w.i32(0, 1).i32(20, 77);
        return send(kSuccess, w);
    }
    case kLogon: {
        // A scripted error wins over the account checks, so even a correct name and password fail
        // while it is set.
        if (logonError_) return send(logonError_, {});
        auto it = accounts_.find(bodyText(in, 40, 32));
        if (it == accounts_.end()) return send(kObjectNotExist, {});
        if (it->second.password != bodyText(in, 72, 32)) return send(kPasswordWrong, {});
        BodyWriter w(sizeof(_tagLOGON_SUCCEED));
        w.i32(offsetof(_tagLOGON_SUCCEED, nUserID), it->second.userId);
        w.text(offsetof(_tagLOGON_SUCCEED, szNickName), it->second.nickName.substr(0, 15));
        w.text(offsetof(_tagLOGON_SUCCEED, szUniqueID), "UID-" + std::to_string(it->second.userId));
        return send(kLogonOk, w);
    }
    case kRandomKey: {
        BodyWriter w(8);
        w.i32(0, randomKey_);
        return send(kSuccess, w);
    }
    case kSignUp: {
        const std::string name = bodyText(in, 52, 48);
        if (accounts_.count(name)) return send(kObjectExist, {});
        // What is not set below keeps the Account defaults: a salary of 100, no nickname, and a
        // locked box that falls back on the logon password for its key.
        Account a;
        a.password = bodyText(in, 100, 48);
        a.userId = nextUserId_++;
        a.gameDeposit = newSilver_;
        a.safeDeposit = newSafe_;
        accounts_[name] = a;
        BodyWriter w(8);
        w.i32(0, a.userId);
        return send(kRegUserOk, w);
    }
    case kResetPassword: {
        auto it = accounts_.find(bodyText(in, 28, 48));
        if (it == accounts_.end()) return send(kObjectNotExist, {});
        // Changes the logon password only; a box with a safePassword of its own still needs that
        // one.
        it->second.password = bodyText(in, 76, 48);
        return send(kSuccess, {});
    }
    case kQuickSignUp: {
        // A free name and a password; the client then signs the account up.
        const int n = nextUserId_;
        BodyWriter w(64);
        // The next user id is read but not used up, so asking twice before a sign-up offers the
        // same name, guest5000 at first, both times.
        w.text(0, "guest" + std::to_string(n)).text(32, "pw" + std::to_string(n) + "x");
        return send(kSuccess, w);
    }
    // Checks only whether the new name is taken; no account is renamed. The next case reads the
    // same lookup the other way round, where an existing name means success.
    case kModifyUserName: return send(accounts_.count(bodyText(in, 44, 32)) ? kObjectExist : kSuccess, {});
    case kQueryUserName: return send(accounts_.count(bodyText(in, 8, 32)) ? kSuccess : kObjectNotExist, {});
    case kQuerySafeDeposit: {
        Account* a = byId(bodyInt(in, 0));
        if (!a) return send(kObjectNotExist, {});
        BodyWriter w(12);
        w.i32(0, a->userId).i32(4, a->safeDeposit).i32(8, a->boxLocked ? 1 : 0);
        return send(kSuccess, w);
    }
    case kQueryUserGameInfo: {
        Account* a = byId(bodyInt(in, 0));
        if (!a) return send(kObjectNotExist, {});
        BodyWriter w(sizeof(_tagUSER_GAMEINFO));
        w.i32(0, a->userId).i32(offsetof(_tagUSER_GAMEINFO, nDeposit), a->gameDeposit);
        w.i32(offsetof(_tagUSER_GAMEINFO, nScore), 321);
        return send(kSuccess, w);
    }
    case kQuerySalaryDeposit: {
        Account* a = byId(bodyInt(in, 0));
        BodyWriter w(12);
        // An unknown user still gets success, with 100, the same as the default salary of an
        // account.
        w.i32(8, a ? a->salary : 100);
        return send(kSuccess, w);
    }
    case kQueryBackDeposit: {
        BodyWriter w(8);
        w.i32(4, 0);
        return send(kSuccess, w);
    }
    case kQueryMember: {
        BodyWriter w(20);
        w.i32(4, 1).i32(12, 2).i32(16, 3);
        return send(kSuccess, w);
    }
    case kMoveSafeDeposit: {
        Account* a = byId(bodyInt(in, 0));
        if (!a) return send(kObjectNotExist, {});
        const int key = bodyInt(in, 16);
        const std::string& boxPassword = a->safePassword.empty() ? a->password : a->safePassword;
        // A locked box needs the answer computed from the current random key and the box password;
        // an open one needs exactly 0. Both checks, key and then balance, come before the sums
        // change, so a refused request moves nothing.
        if (a->boxLocked ? key != keyAnswer(randomKey_, boxPassword) : key != 0) return send(kInvalidParam, {});
        const int amount = bodyInt(in, 12);
        if (amount > a->safeDeposit) return send(kDepositNotEnough, {});
        a->safeDeposit -= amount;
        a->gameDeposit += amount;
        return send(kSuccess, {});
    }
    case kMoveBackDeposit: {
        Account* a = byId(bodyInt(in, 0));
        if (!a) return send(kObjectNotExist, {});
        // Only compares the amount with the safe balance; neither sum changes, so accountSums
        // reads the same afterwards.
        return send(bodyInt(in, 12) > a->safeDeposit ? kDepositNotEnough : kSuccess, {});
    }
    case kTransferSafeDeposit:
    case kTransferBackDeposit: {
        Account* a = byId(bodyInt(in, 0));
        if (!a) return send(kObjectNotExist, {});
        // The amount sits at offset 20 here, not at 12 as in the requests that take money out.
        // Both request ids move it from the game deposit to the safe, without a key.
        const int amount = bodyInt(in, 20);
        if (amount > a->gameDeposit) return send(kDepositNotEnough, {});
        a->gameDeposit -= amount;
        a->safeDeposit += amount;
        return send(kSuccess, {});
    }
    case kTakeSalaryDeposit: {
        Account* a = byId(bodyInt(in, 0));
        if (!a) return send(kObjectNotExist, {});
        const int amount = bodyInt(in, 12);
        // Zero and negative amounts are refused with the same code as too large ones, so a
        // collection can only lower the salary.
        if (amount <= 0 || amount > a->salary) return send(kDepositNotEnough, {});
        a->salary -= amount;
        a->gameDeposit += amount;
        return send(kSuccess, {});
    }
    case kRegNick:
    case kWebSign:
    case kExchangeWealth:
    case kHttpGet: return send(kSuccess, {});
    case kQueryWealth: {
        BodyWriter w(16);
        w.f64(8, 12.5);
        return send(kSuccess, w);
    }
    case kUpdateUserInfo: {
        BodyWriter w(16);
        w.i32(4, 1).i32(8, 2).i32(12, 3);
        return send(kSuccess, w);
    }
    case kEnterRoom: {
        // A 40-byte header with the token at 12, followed by one player record, hence the 40 added
        // to each _tagPLAYER offset. The user id is echoed from the request without looking up an
        // account.
        BodyWriter w(40 + 128);
        w.i32(12, tokenId_);
        w.i32(40 + offsetof(_tagPLAYER, nUserID), bodyInt(in, 0));
        w.i32(40 + offsetof(_tagPLAYER, nTableNO), table_).i32(40 + offsetof(_tagPLAYER, nChairNO), chair_);
        return send(roomMode_ == RoomMode::kHidden ? kEnterHiddenRoomOk : kEnterRoomOk, w);
    }
    case kNewTable:
    case kAskEnterGame: {
        BodyWriter w(12);
        // Both requests get the pair from setNewTable, table 3 and chair 1 unless changed, and not
        // the table and chair of the enter-room answer.
        w.i32(4, newTable_).i32(8, newChair_);
        return send(kSuccess, w);
    }
    case kCheckGameVersion: {
        BodyWriter w(48);
        w.i32(4, 2).i32(8, 4).i32(12, 6);
        return send(kSuccess, w);
    }
    // The request has already been recorded and counted above, so a test can still check that it
    // came.
    default: return;  // requests that the real server answers with nothing
    }
}

}  // namespace testsupport
