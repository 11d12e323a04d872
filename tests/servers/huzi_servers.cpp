// huzi-servers: the hall, room and game servers and the web services of the
// client on 127.0.0.1, made from the test fakes and set up from one scenario
// file (JSON). It prints its ports, writes hall.txt (HOST:PORT for
// `huzi --hall`) and keys.txt (a HUZI_KEYS_FILE pointing every web-service
// base address at itself) into the output folder, and serves until SIGINT or
// SIGTERM. "garbage": true makes every server answer with bytes that fit
// nothing.
//
//   huzi-servers SCENARIO.json OUTDIR
#include <json/json.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/FileUtils.h"
#include "hall/HallMessages.h"
#include "network/DeploymentKeys.h"
#include "tests/support/FakeGameServer.h"
#include "tests/support/FakeHallServer.h"
#include "tests/support/LocalHttpServer.h"

namespace {

std::atomic<bool> g_stop{false};
void onSignal(int) { g_stop = true; }

using testsupport::FakeGameServer;
using testsupport::FakeHallServer;

// The web services of the key file; each gets its own path prefix.
const char* const kServices[] = {zq::keys::kVersionServer,  zq::keys::kActivityServer, zq::keys::kWelfareServer,
                                 zq::keys::kTaskServer,     zq::keys::kUserServer,     zq::keys::kFeedbackServer,
                                 zq::keys::kPayProxyServer, zq::keys::kStaticServer,   zq::keys::kDownloadServer};

std::string fromHex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// A scripted game: once a player has entered, its messages are pushed in
// order, each after its delay.
struct ScriptedGame {
    struct Step {
        int delayMs = 0;
        int msgId = 0;
        std::string payload;
    };
    int roomId = 0;
    std::vector<Step> steps;
};

struct Room {
    std::unique_ptr<FakeHallServer> server;
    std::unique_ptr<FakeGameServer> game;
    ScriptedGame script;
};

void playScript(const std::atomic<bool>& stop, Room& room) {
    while (!stop && room.game->countOf(gamemsg::kEnterGame) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (const ScriptedGame::Step& step : room.script.steps) {
        for (int waited = 0; waited < step.delayMs && !stop; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (stop) return;
        room.game->pushGameMessage(room.script.roomId, 0, step.msgId, step.payload);
    }
}

bool writeFile(const std::string& path, const std::string& text) {
    return eng::FileUtils::getInstance()->writeFileAtomically(path, text);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: huzi-servers SCENARIO.json OUTDIR\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    Json::Value scenario;
    Json::CharReaderBuilder reader;
    std::string errors;
    if (!in || !Json::parseFromStream(reader, in, &scenario, &errors) || !scenario.isObject()) {
        std::cerr << "huzi-servers: cannot read the scenario " << argv[1] << ": " << errors << "\n";
        return 2;
    }
    const std::string outDir = argv[2];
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

    FakeHallServer hall;
    const Json::Value& version = scenario["hall_version"];
    if (version.isArray() && version.size() == 4)
        hall.setHallVersion(version[0].asInt(), version[1].asInt(), version[2].asInt(), version[3].asInt());
    if (scenario.isMember("random_key")) hall.setRandomKey(scenario["random_key"].asInt());
    for (const Json::Value& area : scenario["areas"])
        hall.addArea(area["id"].asInt(), area["name"].asString(), area["order"].asInt());
    for (const Json::Value& account : scenario["accounts"]) {
        FakeHallServer::Account a;
        a.password = account["password"].asString();
        a.userId = account["user_id"].asInt();
        a.nickName = account["nick"].asString();
        a.safeDeposit = account["safe"].asInt();
        a.gameDeposit = account["silver"].asInt();
        hall.addAccount(account["name"].asString(), a);
    }

    // Each room has its own room server and game server.
    std::vector<std::unique_ptr<Room>> rooms;
    for (const Json::Value& r : scenario["rooms"]) {
        auto room = std::make_unique<Room>();
        room->server = std::make_unique<FakeHallServer>();
        room->game = std::make_unique<FakeGameServer>();
        const std::string mode = r["mode"].asString();
        room->server->setRoomMode(
            mode == "hidden" ? FakeHallServer::RoomMode::kHidden : FakeHallServer::RoomMode::kNormal,
            r.get("table", -1).asInt(), r.get("chair", -1).asInt());
        room->server->setNewTable(r.get("new_table", 3).asInt(), r.get("new_chair", 1).asInt());
        for (const Json::Value& account : scenario["accounts"]) {
            FakeHallServer::Account a;
            a.password = account["password"].asString();
            a.userId = account["user_id"].asInt();
            room->server->addAccount(account["name"].asString(), a);
        }
        if (r.isMember("enter_reply_hex"))
            room->game->setEnterAnswer(r.get("enter_code", gamemsg::kEnterGameOK).asInt(),
                                       fromHex(r["enter_reply_hex"].asString()));
        spoil(*room->server);
        if (garbage) {
            room->game->setVersionBody(junk);
            room->game->setEnterAnswer(gamemsg::kEnterGameOK, junk);
        }
        room->script.roomId = r["id"].asInt();
        for (const Json::Value& step : r["game"])
            room->script.steps.push_back(
                {step["delay_ms"].asInt(), step["msg_id"].asInt(), fromHex(step["payload_hex"].asString())});
        if (!room->server->start() || !room->game->start()) {
            std::cerr << "huzi-servers: cannot listen on 127.0.0.1\n";
            return 1;
        }
        hall.addRoom(r["area"].asInt(), r["id"].asInt(), r["order"].asInt(), r["name"].asString(), room->game->port(),
                     room->server->port());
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
    auto serve = [answers, garbage, junk](const httplib::Request& request, httplib::Response& response) {
        if (garbage) {
            response.set_content(junk, "application/json");
            return;
        }
        for (const Answer& a : answers) {
            if (request.path != a.path) continue;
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
    if (!hall.start() || !web.start()) {
        std::cerr << "huzi-servers: cannot listen on 127.0.0.1\n";
        return 1;
    }
    hall.addHallServer("127.0.0.1", hall.port(), 0);

    std::ostringstream keys;
    for (const char* service : kServices) keys << service << " " << web.url("/" + std::string(service) + "/") << "\n";
    if (!writeFile(outDir + "/hall.txt", "127.0.0.1:" + hall.portText() + "\n") ||
        !writeFile(outDir + "/keys.txt", keys.str())) {
        std::cerr << "huzi-servers: cannot write into " << outDir << "\n";
        return 1;
    }

    std::cout << "hall 127.0.0.1:" << hall.port() << "\n";
    for (const auto& room : rooms)
        std::cout << "room " << room->script.roomId << " 127.0.0.1:" << room->server->port()
                  << " game 127.0.0.1:" << room->game->port() << "\n";
    std::cout << "web 127.0.0.1:" << web.port() << "\nready" << std::endl;

    std::vector<std::thread> players;
    for (auto& room : rooms) players.emplace_back(playScript, std::cref(g_stop), std::ref(*room));
    while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (std::thread& t : players) t.join();
    web.stop();
    hall.stop();
    // What the runs check that the client got this far.
    if (!hall.lastRequest(hallmsg::kCheckVersion).body.empty()) std::cout << "hall: the version was checked\n";
    for (auto& room : rooms) {
        room->game->stop();
        room->server->stop();
    }
    return 0;
}
