// Hall and download server lists: a packed copy of each file ships with the
// application, and a newer list sent by the hall is kept in the writable
// folder and preferred. The text fields of the files are AES-scrambled with
// the server-list deployment key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#pragma pack(push, 4)
// One server as the hall sends it (236 bytes).
struct _tagSERVER {
    int32_t nServerID;     // 0
    int32_t reserved0;     // 4
    char szServerName[32]; // 8
    char szServerIP[32];   // 40: host name or dotted IPv4
    char szText72[64];     // 72
    char szText136[64];    // 136
    int32_t nValue200;     // 200
    int32_t nAgentGroup;   // 204
    int32_t reserved1;     // 208
    int32_t nPort;         // 212
    char reserved2[20];    // 216
};
#pragma pack(pop)
static_assert(sizeof(_tagSERVER) == 236, "server record");
static_assert(offsetof(_tagSERVER, szServerIP) == 40, "server address");
static_assert(offsetof(_tagSERVER, nAgentGroup) == 204, "server agent group");
static_assert(offsetof(_tagSERVER, nPort) == 212, "server port");

class ServerLists {
public:
    static constexpr const char* kHallFile = "GameHall.hsl";
    static constexpr const char* kDownloadFile = "Download.hsl";
    static constexpr std::size_t kHeaderSize = 292;
    static constexpr std::size_t kRecordSize = 392;
    static constexpr int kDefaultAgentGroup = 6;

    // Sets agentGroup to 6, then fills address (at most 31 characters and a
    // NUL; the caller passes 32 bytes), port and agent group from a random
    // record of the hall list. Without any record address and port stay.
    static void getHallSvr(char* address, int& port, int& agentGroup);
    static void getDownloadSvr(char* address, int& port);
    // Replace the writable copy (temporary file, then rename). An empty list
    // is not saved, so a good list is never replaced by nothing. False when
    // nothing was written.
    static bool saveHallSvr(int count, const _tagSERVER* servers);
    static bool saveDownloadSvr(int count, const _tagSERVER* servers);
    static void removeHallSvr() {}
    static void removeDownloadSvr() {}

    // The whole records of a list file, unscrambled; a trailing partial
    // record is ignored.
    static std::vector<_tagSERVER> parseList(const std::string& bytes);
    // The bytes of a list file for the servers.
    static std::string buildList(int count, const _tagSERVER* servers);
    // The records of a list: the writable copy when it holds a whole record,
    // otherwise the packed copy.
    static std::vector<_tagSERVER> readList(const char* fileName);

private:
    static bool pick(const char* fileName, char* address, int& port, int* agentGroup);
    static bool save(const char* fileName, int count, const _tagSERVER* servers);
};
