// huzi-servers: the hall, room and game servers and the web services of the
// client on 127.0.0.1, made from the test fakes and set up from one scenario
// file (JSON). It prints its ports, writes hall.txt (HOST:PORT for
// `huzi --hall`), keys.txt (a HUZI_KEYS_FILE pointing every web-service
// base address at itself) and ports.txt into the output folder, and serves
// until SIGINT or SIGTERM.
//
//   huzi-servers SCENARIO.json OUTDIR
//
// A room's game server listens where the client looks for it: the table kind
// gives the room's game port (23470 for the 3-seat table, 26470 for the
// 4-seat one) and the client adds 20000. Started again with the same OUTDIR
// (after a kill), it takes the ports of ports.txt again, so a running client
// finds its servers where they were. A port still held (a closing server, a
// second run) is tried again for a while.
//
// Scenario keys: "areas", "rooms", "accounts", "new_account" (the silver of
// signed-up accounts), "http" (web answers by path), "garbage" (every server
// answers with bytes that fit nothing), "base" (a scenario beside this one
// that this one amends: its "http" answers come first, its other keys
// replace the base's). A room's "game" lists the steps the
// game server plays once a player has entered: each after its "delay_ms",
// either waiting for a game message of the client ("await": id) or pushing
// "start", "qi", "throw", "turn", "win" records or a raw "msg_id" /
// "notify_id" with "payload_hex". A throw with "card_from_client" carries
// the card of the client's last awaited move (the player's own throw). "enter": "resume" answers enter-game with
// the running-game record instead (for a server started again mid-game).
#include <json/json.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/ServerLists.h"
#include "engine/FileUtils.h"
#include "game/rules/GameInfoEx.h"
#include "game/rules/HuziMessages.h"
#include "game/rules/HuziTableInfo.h"
#include "game/scenes/HuziMoves.h"
#include "hall/HallMessages.h"
#include "network/DeploymentKeys.h"
#include "tests/support/FakeGameServer.h"
#include "tests/support/FakeHallServer.h"
#include "tests/support/LocalHttpServer.h"

namespace {

std::atomic<bool> g_stop{false};
std::mutex g_outputMutex;
void onSignal(int) { g_stop = true; }

using testsupport::FakeGameServer;
using testsupport::FakeHallServer;

// The web services of the key file; each gets its own path prefix.
const char* const kServices[] = {zq::keys::kVersionServer,  zq::keys::kActivityServer, zq::keys::kWelfareServer,
                                 zq::keys::kTaskServer,     zq::keys::kUserServer,     zq::keys::kFeedbackServer,
                                 zq::keys::kPayProxyServer, zq::keys::kStaticServer,   zq::keys::kDownloadServer};

// Game ports of the room records by table kind; the client connects to the
// game port + 20000.
constexpr int kThreeSeatGamePort = 23470;
constexpr int kFourSeatGamePort = 26470;
constexpr int kGameTcpPortOffset = 20000;
constexpr int kRoomTcpPortOffset = 1000;
// The silver of the entering player at the table.
constexpr int kOwnSilver = 5000;

std::string fromHex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

template <class T>
std::string bytesOf(const T& record) {
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

// Tries to start a server on a port for up to 240 s: a server killed a
// moment ago or another run may still hold it, and on a busy machine so may
// any program's connection that the system gave the port as its own end (the
// game ports lie in the range it picks those from), until it closes.
bool startOn(const std::function<bool()>& start, int port) {
    for (int tries = 0; tries < 2400 && !g_stop; ++tries) {
        if (start()) return true;
        if (port == 0) return false;
        if (tries == 0) std::cerr << "huzi-servers: port " << port << " is taken; trying again\n";
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// One step of a scripted game.
struct Step {
    int delayMs = 0;
    int awaitMsg = 0;  // waits for the client's game message of this id
    int notifyId = 0;  // pushes a notification
    int msgId = 0;     // pushes a game message
    std::string payload;
    bool cardFromClient = false;  // the card of the client's last awaited move
};

_tagCARDS_UNIT noUnit(int chair) { return _tagCARDS_UNIT{{-1, -1, -1, -1}, chair, 0}; }

// The fields the move records share: the chair and its card, the clock's
// chair (the same chair unless given) and seconds, the status bits.
template <class Move>
void fillMove(Move& move, const Json::Value& v, int clock, int status) {
    move.nChairNO = v["chair"].asInt();
    move.nCardID = v["card"].asInt();
    move.nClockChair = v.get("clock_chair", move.nChairNO).asInt();
    move.nClockSeconds = clock;
    move.nStatus = v.get("status", status).asInt();
}

// The steps of a room's game from the scenario; false with a message for a
// step that fits no kind.
bool readSteps(const Json::Value& room, bool fourSeats, std::vector<Step>& out, std::string& error) {
    std::map<int, int> silver;  // by chair, for the game-over record
    for (const Json::Value& p : room["players"]) silver[p["chair"].asInt()] = p["silver"].asInt();
    silver[room.get("new_chair", 1).asInt()] = kOwnSilver;
    for (const Json::Value& s : room["game"]) {
        Step step;
        step.delayMs = s["delay_ms"].asInt();
        const int clock = s.get("clock", 15).asInt();
        if (s.isMember("await")) {
            step.awaitMsg = s["await"].asInt();
        } else if (s.isMember("start")) {
            const Json::Value& v = s["start"];
            _tagGAME_START_INFO start{};
            start.nStatus = v.get("status", 0x1).asInt();
            start.nBanker = v["banker"].asInt();
            start.nCurrentChair = v["banker"].asInt();
            start.nThrowWait = clock;
            start.nBoutCount = v["bout"].asInt();
            for (int& id : start.nCardIDs) id = -1;
            int n = 0;
            for (const Json::Value& id : v["hand"])
                if (n < 32) start.nCardIDs[n++] = id.asInt();
            start.nCardCount = n;
            step.notifyId = gamemsg::kGameStartInfo;
            step.payload = bytesOf(start);
        } else if (s.isMember("qi")) {
            auto build = [&](auto qi) {
                fillMove(qi, s["qi"], clock, 0x101);
                for (auto& chair : qi.units)
                    for (auto& unit : chair) unit = noUnit(-1);
                return bytesOf(qi);
            };
            step.msgId = huzimsg::kQiPai;
            step.payload = fourSeats ? build(_tagZELT_CARDQI{}) : build(_tagHUZI_CARDQI{});
        } else if (s.isMember("throw")) {
            auto build = [&](auto thrown) {
                fillMove(thrown, s["throw"], clock, 0x401);
                return bytesOf(thrown);
            };
            step.msgId = huzimsg::kThrowCard;
            step.payload = fourSeats ? build(_tagZELT_CARDTHORW{}) : build(_tagHUZI_CARDTHORW{});
            step.cardFromClient = s["throw"]["card_from_client"].asBool();
        } else if (s.isMember("turn")) {
            auto build = [&](auto turned) {
                fillMove(turned, s["turn"], clock, 0x401);
                turned.unit = noUnit(turned.nChairNO);
                return bytesOf(turned);
            };
            step.msgId = huzimsg::kTurnCard;
            step.payload = fourSeats ? build(_tagZELT_CARDTURN{}) : build(_tagHUZI_CARDTURN{});
        } else if (s.isMember("win")) {
            const Json::Value& v = s["win"];
            // The winner takes "deposit" from each other chair.
            auto fill = [&](auto& result) {
                const int chairs = fourSeats ? 4 : 3;
                const int winner = v["winner"].asInt();
                const int amount = v["deposit"].asInt();
                result.gameWin.nResultKind = v.get("kind", 1).asInt();
                result.gameWin.nOdds = v.get("odds", 1).asInt();
                result.nWinner = winner;
                result.huDetails.nTotalPoints = v["points"].asInt();
                // Every card as the game ended: the hands dealt round the
                // table, the rest left in the stock.
                const int inHands = fourSeats ? 56 : 60;
                for (int i = 0; i < 80; ++i) {
                    result.cards[i].nCardID = i;
                    result.cards[i].nPlace = i < inHands ? 1 : 0;
                    result.cards[i].nChairNO = i % chairs;
                }
                for (int chair = 0; chair < chairs; ++chair) {
                    result.gameWin.nOldDeposits[chair] = silver.count(chair) ? silver.at(chair) : 0;
                    result.gameWin.nDepositDiffs[chair] = chair == winner ? amount * (chairs - 1) : -amount;
                    result.gameWin.nScoreDiffs[chair] = chair == winner ? chairs - 1 : -1;
                }
            };
            if (fourSeats) {
                _tagZELT_GAME_WIN_RESULT result{};
                fill(result);
                step.payload = bytesOf(result);
            } else {
                _tagGAME_WIN_RESULT result{};
                fill(result);
                step.payload = bytesOf(result);
            }
            step.notifyId = gamemsg::kGameWinResult;
        } else if (s.isMember("msg_id")) {
            step.msgId = s["msg_id"].asInt();
            step.payload = fromHex(s["payload_hex"].asString());
        } else if (s.isMember("notify_id")) {
            step.notifyId = s["notify_id"].asInt();
            step.payload = fromHex(s["payload_hex"].asString());
        } else {
            error = "a game step has no kind: " + s.toStyledString();
            return false;
        }
        out.push_back(step);
    }
    return true;
}

struct Room {
    int id = 0;
    bool fourSeats = false;
    std::unique_ptr<FakeHallServer> server;
    std::unique_ptr<FakeGameServer> game;
    std::vector<Step> steps;
};

// Plays a room's game once a player has entered: the steps in order, each
// after its delay.
void playScript(Room& room) {
    while (!g_stop && room.game->countOf(gamemsg::kEnterGame) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    auto count = [&room](int msgId) {
        int n = 0;
        for (const FakeGameServer::GameMessage& m : room.game->gameMessages()) n += m.msgId == msgId;
        return n;
    };
    std::map<int, int> awaited;  // how many of each id the steps have waited for
    int done = 0;
    int clientCard = -1;
    for (const Step& step : room.steps) {
        for (int waited = 0; waited < step.delayMs && !g_stop; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (step.awaitMsg) {
            const int wanted = ++awaited[step.awaitMsg];
            while (!g_stop && count(step.awaitMsg) < wanted) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            for (const FakeGameServer::GameMessage& m : room.game->gameMessages())
                if (m.msgId == step.awaitMsg && m.payload.size() >= 4) std::memcpy(&clientCard, m.payload.data(), 4);
        }
        if (g_stop) return;
        std::string payload = step.payload;
        // Every move record holds its card at 4.
        if (step.cardFromClient && payload.size() >= 8) std::memcpy(&payload[4], &clientCard, 4);
        if (step.notifyId) room.game->pushNotify(step.notifyId, payload);
        if (step.msgId) room.game->pushGameMessage(room.id, 0, step.msgId, payload);
        // How far the game is, for a run that stops the servers mid-game.
        std::lock_guard<std::mutex> lock(g_outputMutex);
        std::cout << "game " << room.id << ": step " << ++done << std::endl;
    }
    // Then every start request (the next game) is told to the table as the
    // player's start, which ends the request.
    std::size_t started = 0;
    while (!g_stop) {
        const std::vector<testsupport::WireMessage> starts = room.game->requestsOf(gamemsg::kStartGameEx);
        for (; started < starts.size(); ++started)
            room.game->pushNotify(gamemsg::kStartGameNotify, starts[started].body.substr(0, sizeof(_tagSTART_GAME)));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The enter-game answer of a room: the table with the scenario's other
// players and the entering player on the chair the room server gave.
FakeGameServer::EnterBuilder enterAnswer(const Json::Value& r) {
    const int table = r.get("new_table", 3).asInt();
    const int chair = r.get("new_chair", 1).asInt();
    const bool fourSeats = r["kind"].asString() == "four";
    std::vector<FakeGameServer::Player> others;
    for (const Json::Value& p : r["players"])
        others.emplace_back(p["user_id"].asInt(), p["chair"].asInt(), table, p["name"].asString(), p["silver"].asInt());
    const bool resume = r["enter"].asString() == "resume";
    const Json::Value hand = r["hand"];
    return [=](const testsupport::WireMessage& request) {
        std::vector<FakeGameServer::Player> players = others;
        players.emplace_back(testsupport::bodyInt(request.body, 0), chair, table, "me", kOwnSilver);
        if (!resume)
            return std::make_pair(
                static_cast<int>(gamemsg::kEnterGameOK),
                FakeGameServer::withSoloTable(std::string(FakeGameServer::kEnterReplySize, '\0'), table, players));
        // A game under way: the own hand, the own chair's turn.
        auto running = [&](auto info) {
            info.startInfo.nStatus = 0x101;
            info.startInfo.nBanker = chair;
            info.startInfo.nCurrentChair = chair;
            info.startInfo.nThrowWait = 15;
            info.nPublicChair = -1;
            for (int i = 0; i < 80; ++i) info.cards[i].nCardID = i;
            for (const Json::Value& id : hand) {
                const int card = id.asInt();
                if (card < 0 || card >= 80) continue;
                info.cards[card].nPlace = 1;
                info.cards[card].nChairNO = chair;
            }
            return FakeGameServer::withSoloTable(bytesOf(info), table, players);
        };
        return std::make_pair(static_cast<int>(gamemsg::kEnterGameDXXW),
                              fourSeats ? running(_tagZELT_GAME_TABLE_INFO{}) : running(_tagGAME_TABLE_INFO{}));
    };
}

bool writeFile(const std::string& path, const std::string& text) {
    return eng::FileUtils::getInstance()->writeFileAtomically(path, text);
}

// The ports of an earlier run into the same folder ("hall N", "web N",
// "room ID N" lines), so a restart takes them again.
struct Ports {
    int hall = 0;
    int web = 0;
    std::map<int, int> rooms;

    void read(const std::string& path) {
        std::ifstream in(path);
        std::string what;
        while (in >> what) {
            if (what == "hall") in >> hall;
            else if (what == "web") in >> web;
            else if (what == "room") {
                int id = 0, port = 0;
                in >> id >> port;
                rooms[id] = port;
            } else break;
        }
    }
};

// Reads a scenario; one with a "base" (a file name beside it) takes that
// scenario and adds its own "http" answers before the base's and replaces
// any other key.
bool readScenario(const std::string& path, Json::Value& scenario, int depth) {
    std::ifstream in(path);
    Json::CharReaderBuilder reader;
    std::string errors;
    if (!in || !Json::parseFromStream(reader, in, &scenario, &errors) || !scenario.isObject()) {
        std::cerr << "huzi-servers: cannot read the scenario " << path << ": " << errors << "\n";
        return false;
    }
    if (!scenario.isMember("base")) return true;
    const std::string baseName = scenario["base"].asString();
    if (depth > 4 || baseName.empty() || baseName.find('/') != std::string::npos) {
        std::cerr << "huzi-servers: bad base scenario in " << path << "\n";
        return false;
    }
    const std::size_t slash = path.rfind('/');
    Json::Value base;
    if (!readScenario(path.substr(0, slash == std::string::npos ? 0 : slash + 1) + baseName, base, depth + 1))
        return false;
    Json::Value http(Json::arrayValue);
    for (const Json::Value& a : scenario["http"]) http.append(a);
    for (const Json::Value& a : base["http"]) http.append(a);
    for (const std::string& key : scenario.getMemberNames())
        if (key != "base") base[key] = scenario[key];
    base["http"] = http;
    scenario = base;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: huzi-servers SCENARIO.json OUTDIR\n";
        return 2;
    }
    Json::Value scenario;
    if (!readScenario(argv[1], scenario, 0)) return 2;
    const std::string outDir = argv[2];
    Ports earlier;
    earlier.read(outDir + "/ports.txt");
    // A garbage scenario answers every hall, room and game request and every
    // web request with bytes that fit nothing.
    const bool garbage = scenario["garbage"].asBool();
    const std::string junk("\x7f\xff\x00\x13garbage\xfe", 12);
    auto spoil = [&](FakeHallServer& server) {
        if (!garbage) return;
        for (int id = hallmsg::kPulse + 1; id < hallmsg::kPulse + 600; ++id) server.setAnswer(id, 10, junk);
    };
    signal(SIGINT, onSignal);
    signal(SIGTERM, onSignal);
    signal(SIGPIPE, SIG_IGN);

    auto accountOf = [](const Json::Value& account) {
        FakeHallServer::Account a;
        a.password = account["password"].asString();
        a.userId = account["user_id"].asInt();
        a.nickName = account["nick"].asString();
        a.safeDeposit = account["safe"].asInt();
        a.gameDeposit = account["silver"].asInt();
        return a;
    };
    FakeHallServer hall;
    const Json::Value& version = scenario["hall_version"];
    if (version.isArray() && version.size() == 4)
        hall.setHallVersion(version[0].asInt(), version[1].asInt(), version[2].asInt(), version[3].asInt());
    if (scenario.isMember("random_key")) hall.setRandomKey(scenario["random_key"].asInt());
    hall.setNewAccountDeposit(scenario["new_account"]["silver"].asInt(), scenario["new_account"]["safe"].asInt());
    for (const Json::Value& area : scenario["areas"])
        hall.addArea(area["id"].asInt(), area["name"].asString(), area["order"].asInt());
    for (const Json::Value& account : scenario["accounts"])
        hall.addAccount(account["name"].asString(), accountOf(account));

    // Each room has its own room server and game server.
    std::vector<std::unique_ptr<Room>> rooms;
    for (const Json::Value& r : scenario["rooms"]) {
        auto room = std::make_unique<Room>();
        room->id = r["id"].asInt();
        room->fourSeats = r["kind"].asString() == "four";
        room->server = std::make_unique<FakeHallServer>();
        room->game = std::make_unique<FakeGameServer>();
        const std::string mode = r["mode"].asString();
        room->server->setRoomMode(
            mode == "hidden" ? FakeHallServer::RoomMode::kHidden : FakeHallServer::RoomMode::kNormal,
            r.get("table", -1).asInt(), r.get("chair", -1).asInt());
        room->server->setNewTable(r.get("new_table", 3).asInt(), r.get("new_chair", 1).asInt());
        for (const Json::Value& account : scenario["accounts"])
            room->server->addAccount(account["name"].asString(), accountOf(account));
        // A killed game server resets its connections, as a crashed one's
        // machine does, so the table takes it for a network failure.
        room->game->setResetOnClose(true);
        room->game->setEnterBuilder(enterAnswer(r));
        room->game->setAnswer(gamemsg::kLeaveGameEx, gamemsg::kOperateSucceeded, std::string(8, '\0'));
        spoil(*room->server);
        if (garbage) {
            room->game->setVersionBody(junk);
            room->game->setEnterBuilder({});
            room->game->setEnterAnswer(gamemsg::kEnterGameOK, junk);
        }
        std::string errors;
        if (!readSteps(r, room->fourSeats, room->steps, errors)) {
            std::cerr << "huzi-servers: " << errors << "\n";
            return 2;
        }
        const int gamePort = room->fourSeats ? kFourSeatGamePort : kThreeSeatGamePort;
        for (const auto& other : rooms)
            if (other->fourSeats == room->fourSeats) {
                std::cerr << "huzi-servers: rooms " << other->id << " and " << room->id
                          << " have one table kind, and so one game port\n";
                return 2;
            }
        const int roomPort = earlier.rooms.count(room->id) ? earlier.rooms[room->id] : 0;
        FakeHallServer* roomServer = room->server.get();
        FakeGameServer* gameServer = room->game.get();
        if (!startOn([&] { return roomServer->start(static_cast<uint16_t>(roomPort)); }, roomPort) ||
            !startOn([&] { return gameServer->start(gamePort + kGameTcpPortOffset); }, gamePort + kGameTcpPortOffset)) {
            std::cerr << "huzi-servers: cannot listen on 127.0.0.1 for room " << room->id << "\n";
            return 1;
        }
        FakeHallServer::Room listed;
        listed.areaId = r["area"].asInt();
        listed.roomId = room->id;
        listed.layOrder = r["order"].asInt();
        listed.gbName = r["name"].asString();
        listed.gamePort = gamePort;
        listed.port = room->server->port() - kRoomTcpPortOffset;
        listed.usersOnline = r["users"].asInt();
        listed.minDeposit = r["min_deposit"].asInt();
        listed.maxDeposit = r.get("max_deposit", 100000000).asInt();
        listed.options = r.get("options", 0x4).asInt();
        hall.addRoom(listed);
        rooms.push_back(std::move(room));
    }

    // Web services: every service under its own prefix; the scenario's
    // answers by path (the query is not compared), 404 for the rest.
    testsupport::LocalHttpServer web;
    struct Answer {
        std::string path, body, type;
        int status;
    };
    std::vector<Answer> answers;
    for (const Json::Value& a : scenario["http"])
        answers.push_back({a["path"].asString(), a["body"].asString(), a.get("type", "text/plain").asString(),
                           a.get("status", 200).asInt()});
    // How often each answer was given, printed at the end.
    auto answered = std::make_shared<std::map<std::string, int>>();
    auto answeredMutex = std::make_shared<std::mutex>();
    auto serve = [answers, garbage, junk, answered, answeredMutex](const httplib::Request& request,
                                                                   httplib::Response& response) {
        if (garbage) {
            response.set_content(junk, "application/json");
            return;
        }
        // As web servers do, runs of slashes count as one.
        std::string path;
        for (char c : request.path)
            if (c != '/' || path.empty() || path.back() != '/') path += c;
        for (const Answer& a : answers) {
            if (path != a.path) continue;
            {
                std::lock_guard<std::mutex> lock(*answeredMutex);
                ++(*answered)[a.path];
            }
            response.status = a.status;
            response.set_content(a.body, a.type);
            return;
        }
        std::cerr << "huzi-servers: no answer for " << request.method << " " << request.path << "\n";
        response.status = 404;
    };
    web.server().Get(".*", serve);
    web.server().Post(".*", serve);

    spoil(hall);
    if (!startOn([&] { return hall.start(static_cast<uint16_t>(earlier.hall)); }, earlier.hall) ||
        !startOn([&] { return web.start(earlier.web); }, earlier.web)) {
        std::cerr << "huzi-servers: cannot listen on 127.0.0.1\n";
        return 1;
    }
    // The lists carry the port the client adds its offset to.
    hall.addHallServer("127.0.0.1", hall.port() - ServerLists::kHallTcpPortOffset, 0);

    std::ostringstream keys, ports;
    for (const char* service : kServices) keys << service << " " << web.url("/" + std::string(service) + "/") << "\n";
    ports << "hall " << hall.port() << "\nweb " << web.port() << "\n";
    for (const auto& room : rooms) ports << "room " << room->id << " " << room->server->port() << "\n";
    if (!writeFile(outDir + "/hall.txt", "127.0.0.1:" + hall.portText() + "\n") ||
        !writeFile(outDir + "/keys.txt", keys.str()) || !writeFile(outDir + "/ports.txt", ports.str())) {
        std::cerr << "huzi-servers: cannot write into " << outDir << "\n";
        return 1;
    }

    std::cout << "hall 127.0.0.1:" << hall.port() << "\n";
    for (const auto& room : rooms)
        std::cout << "room " << room->id << " 127.0.0.1:" << room->server->port()
                  << " game 127.0.0.1:" << room->game->port() << "\n";
    {
        std::lock_guard<std::mutex> lock(g_outputMutex);
        std::cout << "web 127.0.0.1:" << web.port() << "\nready" << std::endl;
    }

    std::vector<std::thread> players;
    for (auto& room : rooms) players.emplace_back(playScript, std::ref(*room));
    while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (std::thread& t : players) t.join();
    web.stop();
    hall.stop();
    // What the runs check of how far the client got.
    if (!hall.lastRequest(hallmsg::kCheckVersion).body.empty()) std::cout << "hall: the version was checked\n";
    for (const auto& [path, count] : *answered) std::cout << "web " << path << ": answered " << count << "\n";
    for (auto& room : rooms) {
        if (room->server->requestCount(hallmsg::kEnterRoom) > 0) std::cout << "room " << room->id << ": entered\n";
        if (room->game->countOf(gamemsg::kEnterGame) > 0)
            std::cout << "game " << room->id << ": entered " << room->game->countOf(gamemsg::kEnterGame) << "\n";
        if (room->game->countOf(gamemsg::kLeaveGameEx) > 0) std::cout << "game " << room->id << ": left\n";
        room->game->stop();
        room->server->stop();
    }
    return 0;
}
