// A fake hall and room server for tests, on the framed protocol of
// FakeFrameServer. It answers the hall and room requests like the real one:
// the version check (10 with the version record), the server lists (80691
// for the hall list, 10 for the download list), areas and rooms, logon
// (60090 or an error code), the safe-box and account requests, enter room
// (70000 or 69996), new table and ask-to-enter (10 with table and chair);
// it counts the pulse and can push unsolicited notices. One instance can
// serve as the hall server and another as a room server.
//
// Configure it before the client connects; the setters are thread safe.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "hall/HallMessages.h"
#include "hall/HallRecords.h"
#include "tests/support/FakeFrameServer.h"

namespace testsupport {

// Little-endian body builder.
class BodyWriter {
public:
    explicit BodyWriter(std::size_t size = 0) : bytes_(size, '\0') {}
    BodyWriter& i32(std::size_t offset, int32_t v);
    BodyWriter& f64(std::size_t offset, double v);
    // Copies the text without its NUL (the body is zero-filled).
    BodyWriter& text(std::size_t offset, const std::string& s);
    BodyWriter& raw(std::size_t offset, const void* data, std::size_t n);
    const std::string& str() const { return bytes_; }
    operator const std::string&() const { return bytes_; }

private:
    void grow(std::size_t end);
    std::string bytes_;
};

// The int at offset of a request body (0 past its end).
int32_t bodyInt(const std::string& body, std::size_t offset);
// The text at offset up to its NUL, at most max bytes.
std::string bodyText(const std::string& body, std::size_t offset, std::size_t max);

class FakeHallServer : public FakeFrameServer {
public:
    struct Account {
        std::string password;
        int userId = 0;
        std::string nickName;
        int safeDeposit = 0;
        int gameDeposit = 0;
        // Salary waiting to be collected.
        int salary = 100;
        // A locked box takes out only with the key answer of its password
        // (the logon password unless one of its own is given); an open one
        // with the key result 0.
        bool boxLocked = true;
        std::string safePassword;
    };
    enum class RoomMode { kNormal, kHidden };
    // One room of the lists, with the fields the lobby's cards show.
    struct Room {
        int areaId = 0;
        int roomId = 0;
        int layOrder = 0;
        std::string gbName;
        int gamePort = 26470;
        int port = 0;
        int usersOnline = 0;
        int minDeposit = 0;
        int maxDeposit = 0;
        int options = 0;
        int minScore = 0;
        int maxScore = 0;
    };

    FakeHallServer();

    // ---- hall side ----
    // The version offered by the version check (status 1, 2 forced; 5 optional).
    void setHallVersion(int major, int minor, int build, int status);
    void addArea(int areaId, const std::string& gbName, int layOrder = 0);
    void addRoom(int areaId, int roomId, int layOrder, const std::string& gbName = "", int gamePort = 26470,
                 int port = 0);
    void addRoom(const Room& room);
    void addAccount(const std::string& gbName, const Account& account);
    // The silver and safe-box silver of accounts made by sign-ups (default 0).
    void setNewAccountDeposit(int silver, int safe);
    // Every logon is answered with this code (0: by the accounts).
    void setLogonError(int code);
    void setRandomKey(int key);
    // Hall and download servers the lists carry (address, port, agent group).
    void addHallServer(const std::string& address, int port, int group);
    void addDownloadServer(const std::string& address, int port);

    // ---- room side ----
    // The enter-room answer: kind of room and the table and chair it assigns
    // (-1, -1: none, which makes the client ask for a table).
    void setRoomMode(RoomMode mode, int table = -1, int chair = -1, int tokenId = 7);
    // The table and chair answered to the new-table and ask-to-enter requests.
    void setNewTable(int table, int chair);

    // ---- every request ----
    // Answers every request of this id with code and body instead.
    void setAnswer(int requestId, int code, const std::string& body = {});
    // Answers only the next request of this id with code and body.
    void answerNext(int requestId, int code, const std::string& body = {});
    // Answers the next request of this id with a session id that matches nothing.
    void answerWithWrongSequence(int requestId);
    // Requests of this id are counted but never answered (while on).
    void setSilent(int requestId, bool silent);
    // The account's sums as the server keeps them (false when none).
    bool accountSums(const std::string& gbName, int* safeDeposit, int* gameDeposit, int* salary = nullptr) const;

    int pulseCount() const;
    // How many requests of this id came.
    int requestCount(int requestId) const;
    // Whether the account exists now (sign-ups and resets change them), and
    // its password.
    bool hasAccount(const std::string& gbName, std::string* password = nullptr) const;
    // The last request of this id (an empty message when none came).
    WireMessage lastRequest(int requestId) const;

    // Body of the version record and list replies, as the server builds them.
    static std::string areaRecord(int areaId, const std::string& gbName, int layOrder);
    static std::string roomRecord(int areaId, int roomId, int layOrder, const std::string& gbName, int gamePort,
                                  int port);
    static std::string roomRecord(const Room& room);

private:
    struct Override {
        int code;
        std::string body;
        bool once = false;
    };
    struct Server {
        std::string address;
        int port;
        int group;
    };

    void answer(Peer& peer, const WireMessage& request);
    static std::string serverList(const std::vector<Server>& servers);

    mutable std::mutex stateMutex_;
    int32_t version_[4] = {1, 0, 0, 0};
    std::vector<std::pair<int, std::string>> areas_;  // area id, record
    std::map<int, std::vector<std::string>> rooms_;   // area id -> room records
    std::map<std::string, Account> accounts_;
    int logonError_ = 0;
    int randomKey_ = 123456;
    std::vector<Server> hallServers_;
    std::vector<Server> downloadServers_;
    RoomMode roomMode_ = RoomMode::kNormal;
    int table_ = -1;
    int chair_ = -1;
    int tokenId_ = 7;
    int newTable_ = 3;
    int newChair_ = 1;
    std::map<int, Override> overrides_;
    std::map<int, int> wrongSequence_;
    std::map<int, bool> silent_;
    std::map<int, WireMessage> last_;
    std::map<int, int> counts_;
    int pulses_ = 0;
    int nextUserId_ = 5000;
    int newSilver_ = 0;
    int newSafe_ = 0;
};

}  // namespace testsupport
