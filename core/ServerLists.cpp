/*
 * Turns server list files into _tagSERVER records and back, and picks a random server from them.
 * Reading goes from file bytes through parseList() and the usable() filter to pick(); saving
 * filters the received records first and then writes what buildList() makes of them. Both
 * directions share one field table and the same deployment key, so what is saved can be read back.
 * The same filter guards both paths, since a file on disk may be as bad as a received list.
 */
#include "core/ServerLists.h"

#include <arpa/inet.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/Scramble.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "network/DeploymentKeys.h"

namespace {

// Where each scrambled text of a list record comes from in the server record.
struct TextField {
    // Offset inside the 392-byte file record; serverOffset is the place of the same text inside
    // _tagSERVER. The size has to be a multiple of 16, because the field is scrambled in place.
    std::size_t fileOffset;
    std::size_t serverOffset;
    std::size_t size;
};
// parseList() and buildList() both walk this table, so a changed row alters reading and writing
// together. The last field ends at 264 + 64 = 328, inside the 392-byte record.
const TextField kTextFields[] = {
    {136, offsetof(_tagSERVER, szServerName), 32},
    {168, offsetof(_tagSERVER, szServerIP), 32},
    {200, offsetof(_tagSERVER, szText72), 64},
    {264, offsetof(_tagSERVER, szText136), 64},
};
// The block covers header bytes 132 to 163, so the record count at offset 0 stays unscrambled.
constexpr std::size_t kHeaderBlockOffset = 132;
constexpr std::size_t kHeaderBlockSize = 32;

// memcpy copes with offsets that are not aligned for an int; the bytes are stored in the machine's
// own order. The caller makes sure that four bytes exist at the offset.
void putInt(std::string& buf, std::size_t off, int32_t v) { std::memcpy(&buf[off], &v, 4); }
int32_t getInt(const char* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

std::vector<unsigned char> listKey() { return scramble::deploymentKey(zq::keys::kServerListKeyTable); }

bool scrambleAt(const std::vector<unsigned char>& key, std::string& buf, std::size_t off, std::size_t len,
                bool encrypt) {
    return scramble::field(key, reinterpret_cast<unsigned char*>(&buf[off]), len, encrypt);
}

}  // namespace

std::vector<_tagSERVER> ServerLists::parseList(const std::string& bytes) {
    std::vector<_tagSERVER> out;
    if (bytes.size() < kHeaderSize) return out;
    const std::vector<unsigned char> key = listKey();
    // The number of records comes from the file size, not from the count in the header. A file of
    // 1176 bytes gives (1176 - 292) / 392 = 2 records and 100 ignored bytes.
    const std::size_t n = (bytes.size() - kHeaderSize) / kRecordSize;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        std::string rec = bytes.substr(kHeaderSize + i * kRecordSize, kRecordSize);
        // Zeroed first, because the reserved members have no counterpart in the file.
        _tagSERVER s{};
        s.nServerID = getInt(&rec[0]);
        s.nPort = getInt(&rec[4]);
        s.nAgentGroup = getInt(&rec[8]);
        s.nValue200 = getInt(&rec[20]);
        bool ok = true;
        for (const TextField& f : kTextFields) {
            // The call stands before "&& ok" so that the remaining fields are still processed
            // after a failure. One failed field drops the whole record.
            ok = scrambleAt(key, rec, f.fileOffset, f.size, false) && ok;
            std::memcpy(reinterpret_cast<char*>(&s) + f.serverOffset, &rec[f.fileOffset], f.size);
        }
        if (ok) out.push_back(s);
    }
    return out;
}

std::string ServerLists::buildList(int count, const _tagSERVER* servers) {
    // A negative count or a missing array is treated as an empty list, which yields the header
    // alone.
    if (count < 0 || (count > 0 && !servers)) count = 0;
    const std::vector<unsigned char> key = listKey();
    std::string out(kHeaderSize, '\0');
    putInt(out, 0, count);
    scrambleAt(key, out, kHeaderBlockOffset, kHeaderBlockSize, true);
    for (int i = 0; i < count; ++i) {
        const _tagSERVER& s = servers[i];
        // Record bytes that are not set below stay zero.
        std::string rec(kRecordSize, '\0');
        putInt(rec, 0, s.nServerID);
        putInt(rec, 4, s.nPort);
        putInt(rec, 8, s.nAgentGroup);
        putInt(rec, 20, s.nValue200);
        for (const TextField& f : kTextFields) {
            std::memcpy(&rec[f.fileOffset], reinterpret_cast<const char*>(&s) + f.serverOffset, f.size);
            scrambleAt(key, rec, f.fileOffset, f.size, true);
        }
        out += rec;
    }
    return out;
}

// A listed port of 0 becomes 30626 + 1000 = 31626, and 5000 becomes 6000.
long ServerLists::hallTcpPort(int listedPort) {
    return static_cast<long>(listedPort == 0 ? kDefaultHallPort : listedPort) + kHallTcpPortOffset;
}

bool ServerLists::isHostName(const std::string& host) {
    // 253 characters is the longest DNS name in text form.
    if (host.empty() || host.size() > 253) return false;
    in_addr ipv4{};
    if (inet_pton(AF_INET, host.c_str(), &ipv4) == 1) return true;
    // One trailing dot (the root) is allowed.
    const std::string name = host.back() == '.' ? host.substr(0, host.size() - 1) : host;
    // Restarted for each label, so after the loop it describes the last one: "1.2.3.example"
    // passes although its first labels are numbers.
    bool lastAllDigits = false;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = name.find('.', start);
        if (end == std::string::npos) end = name.size();
        const std::size_t len = end - start;
        // The empty-label test comes first, because name[end - 1] needs at least one character. It
        // also rejects "a..b", a leading dot and a lone ".", which is empty once its dot is cut.
        if (len == 0 || len > 63 || name[start] == '-' || name[end - 1] == '-') return false;
        lastAllDigits = true;
        for (std::size_t i = start; i < end; ++i) {
            const char c = name[i];
            const bool digit = c >= '0' && c <= '9';
            if (!digit && !(c >= 'a' && c <= 'z') && !(c >= 'A' && c <= 'Z') && c != '-') return false;
            lastAllDigits = lastAllDigits && digit;
        }
        if (end == name.size()) break;
        start = end + 1;
    }
    // Digits and dots that are no IPv4 address ("300.1.1.1") are no name either.
    return !lastAllDigits;
}

bool ServerLists::isUsable(const char* fileName, const _tagSERVER& server) {
    const std::size_t n = strnlen(server.szServerIP, sizeof server.szServerIP);
    // A length equal to the field size means that no NUL was found, so a 32-character address is
    // refused.
    if (n == sizeof server.szServerIP || !isHostName(std::string(server.szServerIP, n))) return false;
    if (std::strcmp(fileName, kHallFile) == 0) {
        // The range is checked after the offset is added, so the highest listed hall port that
        // passes is 64535, which becomes 65535.
        const long port = hallTcpPort(server.nPort);
        return port >= 1 && port <= 65535;
    }
    return server.nPort <= 65535;
}

// Keeps the order of the usable records. The logged number counts from 1 within the list passed
// in, so records already dropped by parseList() shift it against the file.
std::vector<_tagSERVER> ServerLists::usable(const char* fileName, const char* where, std::vector<_tagSERVER> list) {
    std::vector<_tagSERVER> out;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (isUsable(fileName, list[i])) out.push_back(list[i]);
        else eng::log("server list %s (%s): record %zu skipped: no usable address or port", fileName, where, i + 1);
    }
    return out;
}

std::vector<_tagSERVER> ServerLists::readList(const char* fileName) {
    eng::FileUtils* fu = eng::FileUtils::getInstance();
    bool ok = false;
    std::string data = fu->getFileData(fu->getWritablePath() + fileName, &ok);
    std::vector<_tagSERVER> list;
    if (ok) {
        list = usable(fileName, "writable copy", parseList(data));
        if (!list.empty()) return list;
        eng::log("server list %s: the writable copy holds no usable server; the packed list is used", fileName);
    }
    // No usable writable copy: the packed one.
    const std::string packed = fu->fullPathForFilename(fileName);
    // The list is empty on both ways to this point, so the early returns below hand back "no
    // server".
    if (packed.empty()) return list;
    data = fu->getFileData(packed, &ok);
    if (!ok) return list;
    list = usable(fileName, "packed copy", parseList(data));
    if (list.empty()) eng::log("server list %s: the packed copy holds no usable server", fileName);
    return list;
}

// Returns false without touching the outputs when no usable record exists, so callers set their
// defaults beforehand.
bool ServerLists::pick(const char* fileName, char* address, int& port, int* agentGroup) {
    const std::vector<_tagSERVER> list = readList(fileName);
    if (list.empty()) return false;
    srand48(static_cast<long>(std::time(nullptr)));
    // lrand48() is never negative and the list is not empty here, so the index lies between 0 and
    // size - 1.
    const _tagSERVER& s = list[static_cast<std::size_t>(lrand48()) % list.size()];
    if (address) {
        std::size_t n = strnlen(s.szServerIP, sizeof s.szServerIP);
        // Leaves room for the NUL in the caller's 32-byte buffer.
        if (n > 31) n = 31;
        std::memcpy(address, s.szServerIP, n);
        address[n] = '\0';
    }
    // The listed port goes out as it is; hallTcpPort() is not applied here, so a hall record may
    // deliver 0.
    port = s.nPort;
    if (agentGroup) *agentGroup = s.nAgentGroup;
    return true;
}

void ServerLists::getHallSvr(char* address, int& port, int& agentGroup) {
    // Set before the pick, so the default group remains when no record is found.
    agentGroup = kDefaultAgentGroup;
    pick(kHallFile, address, port, &agentGroup);
}

void ServerLists::getDownloadSvr(char* address, int& port) { pick(kDownloadFile, address, port, nullptr); }

bool ServerLists::save(const char* fileName, int count, const _tagSERVER* servers) {
    if (count <= 0 || !servers) return false;
    // Filtering works on a copy, so the caller's array is not changed.
    const std::vector<_tagSERVER> list =
        usable(fileName, "received", std::vector<_tagSERVER>(servers, servers + count));
    if (list.empty()) {
        eng::log("server list %s: the received list holds no usable server and is not saved", fileName);
        return false;
    }
    eng::FileUtils* fu = eng::FileUtils::getInstance();
    // The count written is that of the filtered list, so the header agrees with the records that
    // follow it.
    return fu->writeFileAtomically(fu->getWritablePath() + fileName,
                                   buildList(static_cast<int>(list.size()), list.data()));
}

bool ServerLists::saveHallSvr(int count, const _tagSERVER* servers) { return save(kHallFile, count, servers); }

bool ServerLists::saveDownloadSvr(int count, const _tagSERVER* servers) { return save(kDownloadFile, count, servers); }
