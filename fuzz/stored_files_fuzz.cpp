// Feeds arbitrary bytes as the files the program stores and reads back:
// the hall and download server lists, the account store (local and common
// file), the check-in record, the settings store, the update's MD5 list and
// a download's partial file with its mark. Each is written where the
// program keeps it and read back through the program's own reader.
//
// Input: [0] kind, [1] flags, then the file (for the download, the mark
// first after a two-byte length, then the partial file).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/ServerLists.h"
#include "core/UserData.h"
#include "fuzz/FuzzSupport.h"
#include "hall_ui/CheckIn.h"
#include "hall_ui/CurlDown.h"
#include "hall_ui/UpdateLayer.h"
#include "host/HostBridge.h"
#include "host/HostClasses.h"
#include "network/Qem.h"

namespace {

// Eight kinds, chosen by the first byte modulo kKinds: 13 gives 5, the settings store. New kinds
// belong just before kKinds, so that the existing values keep their meaning in stored inputs.
enum Kind {
    kHallList,
    kDownloadList,
    kLocalAccounts,
    kCommonAccounts,
    kCheckInRecord,
    kSettings,
    kMd5List,
    kPartial,
    kKinds
};

// The host bridge is told to answer with this same path, so the program's account store and the
// code here work on one file.
std::string commonFile() { return eng::FileUtils::getInstance()->getWritablePath() + "common.usl"; }

// Runs once, from the initialiser, since the seeds are made with the program's own writers and
// need the host's answers. The bridge is reset before any answer is registered.
void setUp() {
    fuzzsupport::setUpProcess("stored_files_fuzz");
    eng::HostBridge* bridge = eng::HostBridge::getInstance();
    bridge->reset();
    bridge->setResult(eng::kHostCommonActivity, "getCommonUslPath", "()Ljava/lang/String;",
                      eng::HostValue::ofString(commonFile()));
    // A fixed device id, so that an input meets the same host on every run.
    bridge->setResult(eng::kHostCommonActivity, "getSystemId", "()Ljava/lang/String;",
                      eng::HostValue::ofString("fuzz-device"));
    // No pause between attempts and at most half a second for each keep a failing download from
    // holding up the run.
    CurlDown::setRetryPauseMs(0);
    CurlDown::setAttemptTimeoutMs(500);
}

void write(const std::string& path, const std::string& bytes) {
    eng::FileUtils::getInstance()->writeFileAtomically(path, bytes);
}

std::string writable(const char* name) { return eng::FileUtils::getInstance()->getWritablePath() + name; }

// The path goes in as the writable folder and comes out as the record file, changed in place by
// the call.
std::string recordPath() {
    std::string path = eng::FileUtils::getInstance()->getWritablePath();
    CheckIn::GetCheckInRecordFilePath(path);
    return path;
}

// Fills a server entry for the list seeds. The structure starts zeroed, which also ends the
// address, as its terminator is not copied. The caller has to pass an address shorter than the
// field, because the length comes from the text; the name is cut to its field by snprintf.
_tagSERVER server(int id, const char* ip, int port) {
    _tagSERVER s{};
    s.nServerID = id;
    std::memcpy(s.szServerIP, ip, std::strlen(ip));
    s.nPort = port;
    s.nAgentGroup = 6;
    std::snprintf(s.szServerName, sizeof s.szServerName, "name%d", id);
    return s;
}

// Takes the account store through a whole session: list the accounts, fetch the last name, save a
// login, remove an account.
void readAccounts() {
    int count = 0, last = 0;
    _tagUSERLIST_USER20 users[UserData::kMaxAccounts];
    std::memset(users, 0, sizeof users);
    UserData::getUserList20(count, last, users);
    char name[32] = {};
    UserData::getLastUserName(name);
    // The count comes from the stored file, so the loop is bounded by the array size as well.
    for (int i = 0; i < count && i < UserData::kMaxAccounts; ++i) (void)std::strlen(users[i].szUsername);
    // A login saves the account over what was read, and a removal takes it out.
    UserData::saveUserList20("player", 4711, true, "secret");
    // Removes the first account that was read; if the list was empty, it removes the one just
    // saved instead.
    UserData::deleteUser(count > 0 ? users[0].szUsername : "player");
}

void readSettings() {
    // Without this purge a store already in memory could answer in place of the file just written.
    // The reads then cover the integer, boolean, float, double and string getters; the seed has
    // values for the boolean, the float and the string.
    eng::UserDefault::purge();
    eng::UserDefault* store = eng::UserDefault::getInstance();
    (void)store->getIntegerForKey("checkinkeyisfirstopen");
    (void)store->getBoolForKey("music");
    (void)store->getFloatForKey("volume");
    (void)store->getDoubleForKey("double");
    (void)store->getStringForKey("checkinkeylast");
    // A changed value is flushed and loaded again, so the store also has to read what it wrote
    // itself after a damaged file.
    store->setIntegerForKey("4711", 1);
    store->flush();
    store->reload();
    eng::UserDefault::purge();
}

// Lays out a broken-off download, the partial file with its mark beside it, and lets the
// downloader decide what to do with it. The folder is created first because both files go into it,
// and the mark is taken from the input before the rest.
void readPartial(fuzzsupport::Input& in) {
    const std::string folder = writable("download/");
    CurlDown::createDirectory(folder.c_str());
    const std::string mark = in.piece(4096);
    write(folder + "download.apk", in.rest());
    write(folder + "download.apk.url", mark);
    // A download that stops after its first attempt, to a port that refuses.
    const std::string url = "http://127.0.0.1:" + std::to_string(fuzzsupport::refusedPort()) + "/huzi/full/huzi.apk";
    CurlDown::setDownloadFileLenth(1000);
    CurlDown* down = new CurlDown(url, folder, "download.apk");
    // The stop has to be set before the controller starts, because the call on the next line does
    // the work.
    down->setStopDown();
    down->downloadControler();
    (void)down->getLocalFileLength();
    // The object is reference counted, so it is released and not deleted.
    down->release();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setUp();
    using fuzzsupport::seed;
    std::vector<std::string> seeds;
    // The second entry of each list has an unusual port, 0 here and -1 in the download list. The
    // count handed to buildList has to equal the array length.
    const _tagSERVER halls[] = {server(1, "127.0.0.1", 30626), server(2, "hall.example.org", 0)};
    seeds.push_back(seed(kHallList, 0, ServerLists::buildList(2, halls)));
    const _tagSERVER downloads[] = {server(3, "10.0.0.1", 80), server(4, "dl.example.org", -1)};
    seeds.push_back(seed(kDownloadList, 0, ServerLists::buildList(2, downloads)));
    // One saved account has a password and the other does not. The saves write the local and the
    // common file, and each file becomes a seed of its own.
    UserData::saveUserList20("player", 4711, true, "secret");
    UserData::saveUserList20("other", 4712, false, "");
    seeds.push_back(seed(kLocalAccounts, 0, eng::FileUtils::getInstance()->getFileData(UserData::localPath())));
    seeds.push_back(seed(kCommonAccounts, 0, eng::FileUtils::getInstance()->getFileData(commonFile())));
    seeds.push_back(seed(kCheckInRecord, 0,
                         "{\"Status\":1,\"Message\":\"ok\",\"TotalJoinNum\":2,\"Reward\":[{\"ContinueJoinNum\":1,"
                         "\"IsCheck\":false,\"IsRewarded\":true,\"ItemCode\":\"S\",\"SilverNum\":100,\"Type\":1},"
                         "{\"ContinueJoinNum\":2,\"IsCheck\":true,\"IsRewarded\":false,\"ItemCode\":\"S\","
                         "\"SilverNum\":200,\"Type\":6}]}"));
    eng::UserDefault* store = eng::UserDefault::getInstance();
    store->setStringForKey("checkinkeylast", "01231127");
    store->setIntegerForKey("4711", 26112701);
    store->setBoolForKey("music", true);
    store->setFloatForKey("volume", 0.5f);
    // The seed is read from the file, so the values have to be flushed to disk first.
    store->flush();
    seeds.push_back(seed(kSettings, 0, eng::FileUtils::getInstance()->getFileData(store->getFilePath())));
    eng::UserDefault::purge();
    // Both digests are of the word that the MD5 case writes as the package, so this seed can reach
    // a match.
    seeds.push_back(
        seed(kMd5List, 0,
             "{\"huzi_0.apk\":\"" + QemMD5Hex("package") + "\",\"huzi.apk\":\"" + QemMD5Hex("package") + "\"}package"));
    const std::string url = "http://127.0.0.1:" + std::to_string(fuzzsupport::refusedPort()) + "/huzi/full/huzi.apk";
    // The length prefix is two bytes, low byte first, with the high byte fixed at zero, so the
    // address has to stay under 256 bytes. With a five-digit port it has 41, which gives 29 00.
    seeds.push_back(
        seed(kPartial, 0, std::string(1, static_cast<char>(url.size())) + std::string(1, '\0') + url + "PK partial"));
    eng::FileUtils* files = eng::FileUtils::getInstance();
    // The files made for the seeds are deleted, so that the first input does not find them.
    files->removeFile(UserData::localPath());
    files->removeFile(commonFile());
    files->removeFile(eng::FileUtils::getInstance()->getWritablePath() + eng::UserDefault::fileName());
    fuzzsupport::writeSeeds(argc, argv, seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    fuzzsupport::Input in(data, size);
    const int kind = in.byte() % kKinds;
    // The byte is skipped even though no kind uses it; otherwise it would become the first byte of
    // the file.
    in.byte();  // flags: none yet
    eng::FileUtils* files = eng::FileUtils::getInstance();
    switch (kind) {
    case kHallList:
    case kDownloadList: {
        const char* name = kind == kHallList ? ServerLists::kHallFile : ServerLists::kDownloadFile;
        write(writable(name), in.rest());
        // Zeroed, so that the strlen below finds an end even if the reader copies no address.
        char address[32] = {};
        int port = 0, group = 0;
        if (kind == kHallList) ServerLists::getHallSvr(address, port, group);
        else ServerLists::getDownloadSvr(address, port);
        (void)std::strlen(address);
        files->removeFile(writable(name));
        break;
    }
    case kLocalAccounts:
    case kCommonAccounts:
        // The two kinds differ only in which of the files gets the bytes; the reading is the same.
        write(kind == kLocalAccounts ? UserData::localPath() : commonFile(), in.rest());
        readAccounts();
        // Both files are removed for either kind, because the login saved in readAccounts writes
        // both of them.
        files->removeFile(UserData::localPath());
        files->removeFile(commonFile());
        break;
    case kCheckInRecord: {
        std::string folder;
        CheckIn::GetCheckInRecordFolderPath(folder);
        // The record has a folder of its own, which has to exist before the file can be written
        // into it.
        CurlDown::createDirectory(folder.c_str());
        write(recordPath(), in.rest());
        CheckIn record;
        // The stored text is parsed first, so the successful check-in on the next line acts on the
        // state that came from the file.
        record.parseGetCheckInData(record.GetCurrentCheckInInfo());
        record.OnAddCheckInSucceeded();
        record.RemoveCurrentRecord();
        break;
    }
    case kSettings:
        write(writable(eng::UserDefault::fileName()), in.rest());
        readSettings();
        files->removeFile(writable(eng::UserDefault::fileName()));
        break;
    case kMd5List: {
        const std::string list = in.rest();
        const std::string apk = writable("download.apk");
        // The package has fixed content; the input supplies only the list, and each key looked up
        // there gives the digest to compare the file with.
        write(apk, "package");
        for (const char* key : {"huzi_0.apk", "huzi.apk", ""})
            (void)CUpdateLayer::checkMD5(apk, CUpdateLayer::getMD5String(list, key));
        files->removeFile(apk);
        break;
    }
    case kPartial: readPartial(in); break;
    default: break;
    }
    fuzzsupport::endInput();
    return 0;
}
