/*
 * Saves, lists and deletes remembered accounts in two files that share one layout: a 128-byte
 * header followed by whole records. A save scrambles the name, fills the password fields
 * separately for each file, and merges the record into what readFile returns. Reading reverses
 * this: it checks the device mark in the header, unscrambles each record and hands out a password
 * only if its checksum matches. The keys are rebuilt from the device identifiers on each use, so
 * both directions must derive them in the same way.
 */
#include "core/UserData.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/JniUtils.h"
#include "core/Scramble.h"
#include "engine/FileUtils.h"
#include "engine/UserDefault.h"
#include "network/DeploymentKeys.h"
#include "network/Qem.h"

namespace {

using Bytes = std::vector<unsigned char>;
using Record = _tagUSERLIST_USER20;

constexpr std::size_t kKeySize = 128;
// The mark takes header bytes 64 to 95 and the latest name 96 to 127, the end of the header. Bytes
// 0 to 63 are kept as read, or are zero in a new file.
constexpr std::size_t kMarkOffset = 64;
constexpr std::size_t kLatestOffset = 96;
constexpr std::size_t kTextMax = UserData::kFieldSize - 1;

// ---- device identity and keys -----------------------------------------------------

std::string identifier(void (*getter)(char*)) {
    // The cleared buffer gives an empty string if the getter writes nothing, and the bounded
    // length stops at the buffer's end if it writes no NUL.
    char buf[kJniIdBufferSize] = {};
    getter(buf);
    return std::string(buf, strnlen(buf, sizeof buf - 1));
}

std::string imei() { return identifier(JniUtils_getImei); }
std::string systemId() { return identifier(JniUtils_getSystemId); }
std::string hallUniqueId() { return identifier(JniUtils_getHallUniqueID); }

// The first 128 bytes serve the password keys and the second 128 the name key. The resize gives
// both halves their full length whatever the deployment key's size, so the callers can index them
// without checks.
Bytes keyTable() {
    Bytes t = scramble::deploymentKey(zq::keys::kAccountKeyTable);
    t.resize(2 * kKeySize, 0);
    return t;
}

// Adds the IMEI, repeated to cover 128 bytes, to the name half of the table. An id of 15
// characters is repeated 9 times, to 135. Sums wrap at 256: the character '3' (51) plus a table
// byte of 250 gives 45. The early return for an empty id also keeps the loop below from running
// forever.
Bytes nameKey() {
    const Bytes table = keyTable();
    const std::string id = imei();
    Bytes key(table.begin() + kKeySize, table.end());
    if (id.empty()) return key;
    std::string repeated;
    while (repeated.size() < kKeySize) repeated += id;
    for (std::size_t i = 0; i < kKeySize; ++i) key[i] = static_cast<unsigned char>(repeated[i] + key[i]);
    return key;
}

// The fill value, then each text added byte by byte from position 0, then the
// password half of the table.
Bytes passwordKey(const std::string& second, const std::string& recordId) {
    const Bytes table = keyTable();
    const Bytes fill = scramble::deploymentKey(zq::keys::kAccountPasswordFill);
    Bytes key(kKeySize, fill.empty() ? 0 : fill[0]);
    // Each text starts at byte 0 and changes only as many bytes as it is long, up to 128. As the
    // sums wrap at 256, the order of the four texts does not matter, but every one of them must be
    // the same again when the password is read.
    for (const std::string& text : {systemId(), second, imei(), recordId}) {
        for (std::size_t i = 0; i < text.size() && i < kKeySize; ++i) {
            key[i] = static_cast<unsigned char>(key[i] + static_cast<unsigned char>(text[i]));
        }
    }
    for (std::size_t i = 0; i < kKeySize; ++i) key[i] = static_cast<unsigned char>(key[i] + table[i]);
    return key;
}

Bytes localPasswordKey(const std::string& recordId) { return passwordKey(hallUniqueId(), recordId); }
// Independent of the application: the IMEI stands in for the hall unique id.
Bytes commonPasswordKey(const std::string& recordId) { return passwordKey(imei(), recordId); }

void scrambleText(const Bytes& key, const char* text, char* field) {
    // Clearing the whole field first gives equal texts equal padding. sameName and the device mark
    // compare scrambled bytes, so leftover bytes after the NUL would make equal names differ.
    std::memset(field, 0, UserData::kFieldSize);
    if (text) std::memcpy(field, text, strnlen(text, kTextMax));
    scramble::field(key, reinterpret_cast<unsigned char*>(field), UserData::kFieldSize, true);
}

std::string unscrambleText(const Bytes& key, const char* field) {
    char buf[UserData::kFieldSize];
    // Works on a copy, so the stored record stays scrambled. A failure gives an empty string,
    // which callers cannot tell from an empty text.
    std::memcpy(buf, field, sizeof buf);
    if (!scramble::field(key, reinterpret_cast<unsigned char*>(buf), sizeof buf, false)) return std::string();
    return std::string(buf, strnlen(buf, kTextMax));
}

// The target must have room for 32 bytes, as all of it is cleared; text beyond 31 bytes is cut so
// that a NUL remains.
void copyText(char* field, const std::string& text) {
    std::memset(field, 0, UserData::kFieldSize);
    std::memcpy(field, text.data(), std::min(text.size(), kTextMax));
}

// ---- account files ------------------------------------------------------------------

enum class ReadStatus { Missing, Unreadable, Short, Ok };

struct AccountFile {
    std::string header;
    std::vector<Record> records;
};

// The status tells saveRecord what it may do: a missing or short file is started afresh, an
// unreadable one is left alone.
ReadStatus readFile(const std::string& path, AccountFile& file) {
    // The header has its full 128 bytes even when reading fails, because saveRecord replaces parts
    // of it at fixed offsets, and a shorter string would throw there.
    file.header.assign(UserData::kHeaderSize, '\0');
    file.records.clear();
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return ReadStatus::Missing;
    bool ok = false;
    const std::string data = eng::FileUtils::getInstance()->getFileData(path, &ok);
    if (!ok) return ReadStatus::Unreadable;
    if (data.size() < UserData::kHeaderSize) return ReadStatus::Short;
    file.header = data.substr(0, UserData::kHeaderSize);
    // Whole records only; a cut-off tail is ignored.
    const std::size_t n = (data.size() - UserData::kHeaderSize) / sizeof(Record);
    // A file of 562 bytes has 434 after the header, which makes 2 records of 192; the other 50
    // bytes are gone after the next write.
    file.records.resize(n);
    if (n) std::memcpy(file.records.data(), data.data() + UserData::kHeaderSize, n * sizeof(Record));
    return ReadStatus::Ok;
}

bool writeFile(const std::string& path, const AccountFile& file) {
    std::string data = file.header;
    // Records are written just as they lie in memory, so a change to the struct's layout changes
    // the file format.
    data.append(reinterpret_cast<const char*>(file.records.data()), file.records.size() * sizeof(Record));
    return eng::FileUtils::getInstance()->writeFileAtomically(path, data);
}

// Compares the scrambled fields, which avoids unscrambling each record. Names that agree in their
// first 31 bytes count as the same.
bool sameName(const Record& a, const Record& b) {
    return std::memcmp(a.szUsername, b.szUsername, sizeof a.szUsername) == 0;
}

// The system id scrambled with the key made from the IMEI: if either changes, the mark differs and
// readAccounts removes the file.
std::string deviceMark() {
    char field[UserData::kFieldSize];
    scrambleText(nameKey(), systemId().c_str(), field);
    return std::string(field, sizeof field);
}

// Saves rec (scrambled fields) into one file; updates rec's login count.
bool saveRecord(const std::string& path, Record& rec, const char* plainName, bool common) {
    AccountFile file;
    const ReadStatus st = readFile(path, file);
    if (st == ReadStatus::Unreadable) return false;  // never replace what could not be read
    // Only a file started afresh gets a mark; a complete one keeps its own.
    if (st != ReadStatus::Ok) file.header.replace(kMarkOffset, UserData::kFieldSize, deviceMark());
    char latest[UserData::kFieldSize];
    UserData::encryptLatestName(plainName, latest);
    file.header.replace(kLatestOffset, UserData::kFieldSize, latest, sizeof latest);

    // The weight decides who is evicted and how the list is sorted. In the local file it is the
    // number stored under kRunCountKey at the time of the save; in the common file it counts
    // saves, 1 for a new name and 4 after a stored 3.
    int weight = common ? 1 : eng::UserDefault::getInstance()->getIntegerForKey(UserData::kRunCountKey, 0);
    auto match =
        std::find_if(file.records.begin(), file.records.end(), [&](const Record& r) { return sameName(r, rec); });
    if (match != file.records.end()) {
        // A name new to this file keeps the count that rec came with: 0, or for the common file
        // the count the local save has left in it.
        rec.nLoginCount = match->nLoginCount + 1;
        if (common) weight = match->nWeight + 1;
    }
    rec.nWeight = weight;
    // The old record is replaced whole, so saving a known name without its password also drops the
    // password stored earlier.
    if (match != file.records.end()) {
        *match = rec;
    } else {
        if (file.records.size() >= static_cast<std::size_t>(UserData::kMaxAccounts)) {
            // Evict the lowest weight; ties: the lower login count, then the earlier record.
            auto victim = file.records.begin();
            // With weights 5, 3, 3 and login counts 9, 2, 1 the victim moves from the first to the
            // second by weight, then to the third by login count.
            for (auto it = file.records.begin(); it != file.records.end(); ++it) {
                if (it->nWeight < victim->nWeight ||
                    (it->nWeight == victim->nWeight && it->nLoginCount < victim->nLoginCount)) {
                    victim = it;
                }
            }
            file.records.erase(victim);
            // Keep at most kMaxAccounts - 1 before appending (files written elsewhere may hold more).
            while (file.records.size() >= static_cast<std::size_t>(UserData::kMaxAccounts)) file.records.pop_back();
        }
        file.records.push_back(rec);
    }
    return writeFile(path, file);
}

// Fills the password fields of rec for one file.
void fillPassword(Record& rec, const char* password, bool common) {
    char rid[32] = {};
    QemCreateUniqueID(rid);
    // Guarantees an end to the id, which is used as a C string below.
    rid[31] = '\0';
    const std::string recordId(rid, strnlen(rid, kTextMax));
    // The record id is part of the password key, so it is stored under the name key, which can be
    // built without it.
    scrambleText(nameKey(), recordId.c_str(), rec.szRecordID);
    if (common) {
        UserData::encryptCommonPWD(password, recordId.c_str(), rec.szPassword);
    } else {
        UserData::encryptPWD(password, recordId.c_str(), rec.szPassword);
    }
    const std::string code = UserData::getMD5VerifyCode(password, recordId.c_str());
    std::memset(rec.szVerifyCode, 0, sizeof rec.szVerifyCode);
    // An MD5 digest gives 32 hex digits, which fill the field with no room for a NUL; it must be
    // compared by size, not as a string.
    std::memcpy(rec.szVerifyCode, code.data(), std::min(code.size(), sizeof rec.szVerifyCode));
}

// The plain account of a stored record.
Record plainAccount(const Record& stored, bool common) {
    Record out{};
    out.nUserID = stored.nUserID;
    out.nWeight = stored.nWeight;
    out.nLoginCount = stored.nLoginCount;
    UserData::decryptName(stored.szUsername, out.szUsername);
    // The order is fixed: the record id first, as the password key needs it, then the password,
    // then the checksum over both. If the checksum differs, the account is still returned, but
    // with an empty password and nSavePassword 0.
    if (stored.nSavePassword) {
        const Bytes nk = nameKey();
        const std::string recordId = unscrambleText(nk, stored.szRecordID);
        char password[UserData::kFieldSize] = {};
        if (common) {
            UserData::decryptCommonPWD(stored.szPassword, recordId.c_str(), password);
        } else {
            UserData::decryptPWD(stored.szPassword, recordId.c_str(), password);
        }
        const std::string code = UserData::getMD5VerifyCode(password, recordId.c_str());
        if (code.size() == sizeof stored.szVerifyCode &&
            std::memcmp(code.data(), stored.szVerifyCode, sizeof stored.szVerifyCode) == 0) {
            out.nSavePassword = 1;
            copyText(out.szPassword, password);
        }
    }
    return out;
}

// Reads one file's accounts into out (up to 8 in all), skipping names already
// there; a file of another device is deleted, an unreadable or short one left.
void readAccounts(const std::string& path, bool common, std::vector<Record>& out, int& lastUserId) {
    if (path.empty()) return;
    AccountFile file;
    const ReadStatus st = readFile(path, file);
    if (st != ReadStatus::Ok) return;
    if (file.header.compare(kMarkOffset, UserData::kFieldSize, deviceMark()) != 0) {
        eng::FileUtils::getInstance()->removeFile(path);
        return;
    }
    char latest[UserData::kFieldSize] = {};
    UserData::decryptLatestName(file.header.data() + kLatestOffset, latest);
    // Entries before this index come from the file read earlier. New names are checked against
    // those only, and the sort below leaves them in place, so after 3 common accounts the local
    // ones are ordered from index 3 on.
    const std::size_t firstNew = out.size();
    for (const Record& stored : file.records) {
        if (out.size() >= static_cast<std::size_t>(UserData::kMaxAccounts)) break;
        Record acc = plainAccount(stored, common);
        bool seen = false;
        for (std::size_t i = 0; i < firstNew; ++i) seen = seen || std::strcmp(out[i].szUsername, acc.szUsername) == 0;
        if (seen) continue;
        // A skipped duplicate does not get here. The local file is read second, so it overrides
        // the id only when its latest account is one the common file lacks.
        if (std::strcmp(acc.szUsername, latest) == 0) lastUserId = acc.nUserID;
        out.push_back(acc);
    }
    // Highest weight first, then the highest login count; full ties keep their order in the file.
    std::stable_sort(out.begin() + static_cast<long>(firstNew), out.end(), [](const Record& a, const Record& b) {
        if (a.nWeight != b.nWeight) return a.nWeight > b.nWeight;
        return a.nLoginCount > b.nLoginCount;
    });
}

bool removeFrom(const std::string& path, const Record& key) {
    AccountFile file;
    if (path.empty() || readFile(path, file) != ReadStatus::Ok) return false;
    auto it = std::find_if(file.records.begin(), file.records.end(), [&](const Record& r) { return sameName(r, key); });
    if (it == file.records.end()) return false;
    file.records.erase(it);
    // The file is rewritten only when a record was found, and its header goes back unchanged, the
    // latest name included.
    return writeFile(path, file);
}

}  // namespace

std::string UserData::localPath() { return eng::FileUtils::getInstance()->getWritablePath() + kLocalFile; }

std::string UserData::commonPath() {
    const char* p = JniUtils_getCommonUslPath();
    // The empty string stands for having no common file; the functions that take the path treat it
    // so.
    return p ? p : "";
}

bool UserData::saveUserList20(const char* name, int userId, bool savePassword, const char* password) {
    if (!name || !*name) return false;
    // Starts from zeros so that the reserved bytes, and the password fields when no password is
    // saved, have a defined content in the file.
    Record rec{};
    encryptName(name, rec.szUsername);
    rec.nUserID = userId;
    rec.nSavePassword = savePassword ? 1 : 0;
    if (savePassword) fillPassword(rec, password ? password : "", false);
    bool saved = saveRecord(localPath(), rec, name, false);
    const std::string common = commonPath();
    if (!common.empty()) {
        // The password fields are made again because the common file uses another key; the name
        // field serves both files as it is.
        if (savePassword) fillPassword(rec, password ? password : "", true);
        // The call stands before the || so that it runs even after the local save succeeded; the
        // other way round, the common file would be skipped.
        saved = saveRecord(common, rec, name, true) || saved;
    }
    return saved;
}

void UserData::getUserList20(int& count, int& lastUserId, _tagUSERLIST_USER20* users) {
    std::vector<Record> list;
    // Reading the common file first lets its id and password win for a name that is in both files.
    readAccounts(commonPath(), true, list, lastUserId);
    readAccounts(localPath(), false, list, lastUserId);
    count = static_cast<int>(list.size());
    if (users) {
        // All 8 records are cleared, so the entries after count are zero; the copy fits because
        // readAccounts stops at kMaxAccounts.
        std::memset(users, 0, sizeof(Record) * kMaxAccounts);
        std::copy(list.begin(), list.end(), users);
    }
}

void UserData::deleteUser(const char* name) {
    if (!name) return;
    Record key{};
    // The name is scrambled the same way as at saving, so removeFrom can look for equal bytes.
    encryptName(name, key.szUsername);
    removeFrom(commonPath(), key);
    removeFrom(localPath(), key);
}

void UserData::getLastUserName(char* buffer) {
    if (!buffer) return;
    for (const std::string& path : {commonPath(), localPath()}) {
        AccountFile file;
        if (path.empty() || readFile(path, file) != ReadStatus::Ok) continue;
        // The buffer needs 32 bytes, as all of them are written. The search ends at the first
        // complete header, even if its latest name is empty.
        decryptLatestName(file.header.data() + kLatestOffset, buffer);
        return;
    }
}

bool UserData::checkUSLHeader(const char* path) {
    AccountFile file;
    if (!path || readFile(path, file) != ReadStatus::Ok) return false;
    // Unlike readAccounts, this leaves a file with another mark in place.
    return file.header.compare(kMarkOffset, kFieldSize, deviceMark()) == 0;
}

std::string UserData::getMD5VerifyCode(const char* password, const char* recordId) {
    const Bytes raw = scramble::deploymentKey(zq::keys::kAccountMd5State);
    uint32_t state[4] = {};
    for (int i = 0; i < 4 && raw.size() >= 16; ++i) {
        state[i] =
            raw[4 * i] | (raw[4 * i + 1] << 8) | (raw[4 * i + 2] << 16) | (static_cast<uint32_t>(raw[4 * i + 3]) << 24);
    }
    // Saving and checking both build the text here; another order or a different IMEI would make
    // stored passwords fail the check.
    const std::string text = std::string(recordId ? recordId : "") + imei() + (password ? password : "");
    QemMD5Context ctx;
    QemMD5Init(&ctx, state);
    QemMD5Update(&ctx, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    QemMD5Final(&ctx);
    return to_hex(ctx.digest, sizeof ctx.digest);
}

std::string UserData::getPwdCode() { return imei(); }

void UserData::encryptName(const char* text, char* field) { scrambleText(nameKey(), text, field); }

void UserData::decryptName(const char* field, char* text) { copyText(text, unscrambleText(nameKey(), field)); }

void UserData::encryptPWD(const char* password, const char* recordId, char* field) {
    scrambleText(localPasswordKey(recordId ? recordId : ""), password, field);
}

// Needs the record id used for encryptPWD. A field written by encryptCommonPWD has to go through
// decryptCommonPWD, as the two pairs build their keys from different identifiers.
void UserData::decryptPWD(const char* field, const char* recordId, char* password) {
    copyText(password, unscrambleText(localPasswordKey(recordId ? recordId : ""), field));
}

void UserData::encryptCommonPWD(const char* password, const char* recordId, char* field) {
    scrambleText(commonPasswordKey(recordId ? recordId : ""), password, field);
}

void UserData::decryptCommonPWD(const char* field, const char* recordId, char* password) {
    copyText(password, unscrambleText(commonPasswordKey(recordId ? recordId : ""), field));
}
