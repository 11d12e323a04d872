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
    int32_t nServerID;      // 0
    int32_t reserved0;      // 4
    char szServerName[32];  // 8
    char szServerIP[32];    // 40: host name or dotted IPv4
    char szText72[64];      // 72
    char szText136[64];     // 136
    int32_t nValue200;      // 200
    int32_t nAgentGroup;    // 204
    int32_t reserved1;      // 208
    int32_t nPort;          // 212
    char reserved2[20];     // 216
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
    // A hall record without a port stands for this one; the hall's TCP port
    // is the listed port plus the offset.
    static constexpr int kDefaultHallPort = 30626;
    static constexpr int kHallTcpPortOffset = 1000;

    // Sets agentGroup to 6, then fills address (at most 31 characters and a
    // NUL; the caller passes 32 bytes), port and agent group from a random
    // record of the hall list. Without any record address and port stay.
    static void getHallSvr(char* address, int& port, int& agentGroup);
    static void getDownloadSvr(char* address, int& port);
    // Replace the writable copy (temporary file, then rename) with the
    // usable records of the list (see isUsable). A list without any is not
    // saved, so a good list is never replaced by nothing or by garbage.
    // False when nothing was written.
    static bool saveHallSvr(int count, const _tagSERVER* servers);
    static bool saveDownloadSvr(int count, const _tagSERVER* servers);
    static void removeHallSvr() {}
    static void removeDownloadSvr() {}

    // The whole records of a list file, unscrambled; a trailing partial
    // record is ignored.
    static std::vector<_tagSERVER> parseList(const std::string& bytes);
    // The bytes of a list file for the servers.
    static std::string buildList(int count, const _tagSERVER* servers);
    // The usable records of a list: the writable copy when it holds one,
    // otherwise the packed copy. Skipped records and the fall-back to the
    // packed copy are logged.
    static std::vector<_tagSERVER> readList(const char* fileName);

    // The hall's TCP port for a listed port (0 stands for the default).
    static long hallTcpPort(int listedPort);
    // A host name (letters, digits and hyphens in dot-separated labels) or
    // a dotted IPv4 address, as the connections can reach it.
    static bool isHostName(const std::string& host);
    // Whether a record of that list names a server the program can reach:
    // its address a host name or IPv4 address terminated inside its field,
    // and its port a TCP port (the hall list's after the listed-port rule;
    // a download server's below 1 means the default web port).
    static bool isUsable(const char* fileName, const _tagSERVER& server);

private:
    static bool pick(const char* fileName, char* address, int& port, int* agentGroup);
    static bool save(const char* fileName, int count, const _tagSERVER* servers);
    static std::vector<_tagSERVER> usable(const char* fileName, const char* where, std::vector<_tagSERVER> list);
};
