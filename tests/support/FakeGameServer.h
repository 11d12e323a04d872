// A fake game server for tests, on the framed protocol of FakeFrameServer.
// It answers the check-version request (300001) with 10 and the version
// record, the enter-game request (200110) with 210200, 210210 or 210220 and
// the body it is given, keeps every free game message (229510) it receives
// as a game message, and answers any other request as configured. It pushes
// table notifications, free game messages (229500) carrying game messages
// and service messages, and breaks a connection mid-game on request. It can
// also keep a player's hall tasks and answer their list and claims.
//
// Configure it before the client connects; the setters are thread safe.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/GameProtocol.h"
#include "tests/support/FakeFrameServer.h"
#include "tests/support/FakeHallServer.h"

namespace testsupport {

class FakeGameServer : public FakeFrameServer {
public:
    // A free game message as the server received it.
    struct GameMessage {
        int roomId = 0;
        int userId = 0;
        int msgId = 0;
        int reserved = 0;
        int dataLen = 0;
        std::string payload;  // the bytes behind the 20-byte head
        int sessionId = 0;
        bool echoWait = false;
    };

    // Fields of a player record; the rest of the 136 bytes stay zero.
    struct Player {
        int userId = 0;
        int chair = 0;
        int table = 0;
        std::string gbName;
        std::string gbNick;
        int deposit = 0;
        int score = 0;
        int level = 0;
        int userType = 0;
        int nickSex = 0;
        int timeCost = 0;

        Player() = default;
        Player(int id, int seat, int tableNo, std::string name, int silver = 0)
            : userId(id), chair(seat), table(tableNo), gbName(std::move(name)), deposit(silver) {}
    };

    static constexpr std::size_t kEnterReplySize = 1096;
    // The hall task connection's two messages.
    static constexpr int kHallTaskInfoId = 19840358;
    static constexpr int kHallTaskGainId = 19840359;

    // One entry of the hall tasks (20 bytes on the wire).
    struct HallTask {
        int id = 0;
        int progress = 0;
        int claimed = 0;
        int reward = 0;
        int target = 0;
    };

    FakeGameServer();
    ~FakeGameServer() override;

    // The version the check-version answer names (default 1.0.0).
    void setVersion(int major, int minor, int build);
    // Answers check version with this body instead of the version record.
    void setVersionBody(const std::string& body);
    // The answer to enter game: 210200, 210210 or 210220 with the body
    // (default 210200 with a zero-filled reply of the Huzi tables' 1096 bytes).
    void setEnterAnswer(int code, const std::string& body = {});
    // Builds the answer to each enter-game request from it instead (the code
    // and the body), for answers that depend on who enters.
    using EnterBuilder = std::function<std::pair<int, std::string>(const WireMessage& request)>;
    void setEnterBuilder(EnterBuilder builder);
    // Answers every request of this id with code and body (a reply carrying
    // the request's session id).
    void setAnswer(int requestId, int code, const std::string& body = {});
    // Answers the next request of this id with a session id that matches nothing.
    void answerWithWrongSequence(int requestId);
    // Stops answering requests of this id.
    void clearAnswer(int requestId);

    // The hall tasks the server keeps (ids 19840358 and 19840359 answer
    // from them): the list asked for comes back in this order, and a claim
    // of a task whose progress has reached its target and whose reward is
    // not yet taken succeeds and marks it claimed; any other claim fails.
    // Answers set with setAnswer come first.
    void setHallTasks(const std::vector<HallTask>& tasks);
    std::vector<HallTask> hallTasks() const;

    // Observations.
    std::vector<GameMessage> gameMessages() const;
    // The requests of this id, oldest first.
    std::vector<WireMessage> requestsOf(int requestId) const;
    WireMessage lastRequest(int requestId) const;
    int countOf(int requestId) const;

    // Unsolicited messages on the latest connection.
    bool pushGameMessage(int roomId, int userId, int msgId, const std::string& payload);
    bool pushNotify(int id, const std::string& body = {}) { return push(id, body); }
    // A frame whose length field cannot be right: the client loses the stream.
    bool breakStream();

    // ---- body builders ----
    static std::string versionBody(int major, int minor, int build);
    static std::string soloPlayer(const Player& player);
    // A free game message: the 20-byte head, then the payload.
    static std::string gameMessage(int roomId, int userId, int msgId, const std::string& payload);
    // Notification 211028: the table head, the players from 64, then tail.
    static std::string soloTableNotice(int table, const std::vector<Player>& players, const std::string& tail = {},
                                       std::optional<int> countOverride = std::nullopt);
    // Notification 211700: table, chair, count, status words, players from 68.
    static std::string userPosition(int table, int chair, const std::vector<Player>& players,
                                    const std::vector<int>& chairStatus = {},
                                    std::optional<int> countOverride = std::nullopt);
    // A solo table head and its players behind a leading block of lead bytes
    // (the enter-game replies: 1096 or the table information's size).
    static std::string withSoloTable(const std::string& lead, int table, const std::vector<Player>& players,
                                     std::optional<int> countOverride = std::nullopt);
    // The hall task list (328 bytes) and a claim's answer (336 bytes); the
    // count written is the entries' unless given.
    static std::string hallTaskInfo(const std::vector<HallTask>& tasks, std::optional<int> count = std::nullopt);
    static std::string hallTaskGain(int taskId, int result, const std::vector<HallTask>& tasks,
                                    std::optional<int> count = std::nullopt);
    // Parses the body of a 229510 request.
    static GameMessage parseGameMessage(const WireMessage& request);

private:
    struct Answer {
        int code;
        std::string body;
    };

    void answer(Peer& peer, const WireMessage& request);

    mutable std::mutex stateMutex_;
    int version_[3] = {1, 0, 0};
    bool hasVersionBody_ = false;
    std::string versionBody_;
    Answer enter_{gamemsg::kEnterGameOK, std::string(kEnterReplySize, '\0')};
    EnterBuilder enterBuilder_;
    std::map<int, Answer> answers_;
    std::map<int, int> wrongSequence_;
    std::vector<WireMessage> received_;
    bool hasHallTasks_ = false;
    std::vector<HallTask> hallTasks_;
};

}  // namespace testsupport
