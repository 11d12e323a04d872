#include "core/ServerLists.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/Scramble.h"
#include "engine/FileUtils.h"
#include "network/DeploymentKeys.h"

namespace {

// Where each scrambled text of a list record comes from in the server record.
struct TextField {
    std::size_t fileOffset;
    std::size_t serverOffset;
    std::size_t size;
};
const TextField kTextFields[] = {
    {136, offsetof(_tagSERVER, szServerName), 32},
    {168, offsetof(_tagSERVER, szServerIP), 32},
    {200, offsetof(_tagSERVER, szText72), 64},
    {264, offsetof(_tagSERVER, szText136), 64},
};
constexpr std::size_t kHeaderBlockOffset = 132;
constexpr std::size_t kHeaderBlockSize = 32;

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
    const std::size_t n = (bytes.size() - kHeaderSize) / kRecordSize;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        std::string rec = bytes.substr(kHeaderSize + i * kRecordSize, kRecordSize);
        _tagSERVER s{};
        s.nServerID = getInt(&rec[0]);
        s.nPort = getInt(&rec[4]);
        s.nAgentGroup = getInt(&rec[8]);
        s.nValue200 = getInt(&rec[20]);
        bool ok = true;
        for (const TextField& f : kTextFields) {
            ok = scrambleAt(key, rec, f.fileOffset, f.size, false) && ok;
            std::memcpy(reinterpret_cast<char*>(&s) + f.serverOffset, &rec[f.fileOffset], f.size);
        }
        if (ok) out.push_back(s);
    }
    return out;
}

std::string ServerLists::buildList(int count, const _tagSERVER* servers) {
    if (count < 0 || (count > 0 && !servers)) count = 0;
    const std::vector<unsigned char> key = listKey();
    std::string out(kHeaderSize, '\0');
    putInt(out, 0, count);
    scrambleAt(key, out, kHeaderBlockOffset, kHeaderBlockSize, true);
    for (int i = 0; i < count; ++i) {
        const _tagSERVER& s = servers[i];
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

std::vector<_tagSERVER> ServerLists::readList(const char* fileName) {
    eng::FileUtils* fu = eng::FileUtils::getInstance();
    bool ok = false;
    std::string data = fu->getFileData(fu->getWritablePath() + fileName, &ok);
    std::vector<_tagSERVER> list;
    if (ok) list = parseList(data);
    if (!list.empty()) return list;
    // No usable writable copy: the packed one.
    const std::string packed = fu->fullPathForFilename(fileName);
    if (packed.empty()) return list;
    data = fu->getFileData(packed, &ok);
    return ok ? parseList(data) : list;
}

bool ServerLists::pick(const char* fileName, char* address, int& port, int* agentGroup) {
    const std::vector<_tagSERVER> list = readList(fileName);
    if (list.empty()) return false;
    srand48(static_cast<long>(std::time(nullptr)));
    const _tagSERVER& s = list[static_cast<std::size_t>(lrand48()) % list.size()];
    if (address) {
        std::size_t n = strnlen(s.szServerIP, sizeof s.szServerIP);
        if (n > 31) n = 31;
        std::memcpy(address, s.szServerIP, n);
        address[n] = '\0';
    }
    port = s.nPort;
    if (agentGroup) *agentGroup = s.nAgentGroup;
    return true;
}

void ServerLists::getHallSvr(char* address, int& port, int& agentGroup) {
    agentGroup = kDefaultAgentGroup;
    pick(kHallFile, address, port, &agentGroup);
}

void ServerLists::getDownloadSvr(char* address, int& port) { pick(kDownloadFile, address, port, nullptr); }

bool ServerLists::save(const char* fileName, int count, const _tagSERVER* servers) {
    if (count <= 0 || !servers) return false;
    eng::FileUtils* fu = eng::FileUtils::getInstance();
    return fu->writeFileAtomically(fu->getWritablePath() + fileName, buildList(count, servers));
}

bool ServerLists::saveHallSvr(int count, const _tagSERVER* servers) { return save(kHallFile, count, servers); }

bool ServerLists::saveDownloadSvr(int count, const _tagSERVER* servers) {
    return save(kDownloadFile, count, servers);
}
