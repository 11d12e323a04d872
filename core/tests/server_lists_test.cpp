/*
 * Checks how server records are packed into a scrambled list, read back, judged usable, saved and
 * picked from. Records made by server() go through listOf() into a byte string, which a FileEnv
 * plants as the packed resource or as the writable copy. The getters look at the writable copy
 * first and turn to the packed list when it yields nothing usable, while saving drops unusable
 * records and refuses a list with none left. The FileEnv has to exist before a list is read or
 * saved. Since a getter picks at random, tests that expect one particular address leave it a
 * single usable record.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/ServerLists.h"
#include "engine/Log.h"
#include "tests/support/FileEnv.h"

namespace {

// Derives the fields from the id so that mixed-up records or fields show: id 1 gives 201 in
// nValue200, the name "name1", and texts of b and B.
_tagSERVER server(int id, const char* ip, int port, int group) {
    _tagSERVER s{};
    s.nServerID = id;
    // Copies no terminator; the zeroed record supplies it for an address shorter than the field.
    // The minimum keeps a longer one from running into the next field, and leaves it without a
    // terminator.
    std::memcpy(s.szServerIP, ip, std::min(std::strlen(ip), sizeof s.szServerIP));
    s.nPort = port;
    s.nAgentGroup = group;
    s.nValue200 = 200 + id;
    std::snprintf(s.szServerName, sizeof s.szServerName, "name%d", id);
    // Fills 63 of 64 bytes, so this text keeps its closing NUL, in contrast to the next field.
    std::memset(s.szText72, 'a' + id, 63);
    std::memset(s.szText136, 'A' + id, 64);  // a full field without NUL
    return s;
}

std::string listOf(const std::vector<_tagSERVER>& v) {
    return ServerLists::buildList(static_cast<int>(v.size()), v.data());
}

TEST(ServerListsTest, RecordsRoundTripThroughTheScrambledFormat) {
    const std::vector<_tagSERVER> v = {server(1, "127.0.0.1", 30626, 6), server(2, "hall.example.test", 1, 9)};
    const std::string data = listOf(v);
    ASSERT_EQ(data.size(), ServerLists::kHeaderSize + 2 * ServerLists::kRecordSize);
    // The address is not stored in clear.
    EXPECT_EQ(data.find("127.0.0.1"), std::string::npos);
    int32_t count;
    // The count sits unscrambled in the first four bytes. It is copied out because the string's
    // data need not be aligned for an int32_t.
    std::memcpy(&count, data.data(), 4);
    EXPECT_EQ(count, 2);
    const std::vector<_tagSERVER> back = ServerLists::parseList(data);
    ASSERT_EQ(back.size(), 2u);
    for (std::size_t i = 0; i < v.size(); ++i) {
        EXPECT_EQ(back[i].nServerID, v[i].nServerID);
        EXPECT_EQ(back[i].nPort, v[i].nPort);
        EXPECT_EQ(back[i].nAgentGroup, v[i].nAgentGroup);
        EXPECT_EQ(back[i].nValue200, v[i].nValue200);
        // Whole fields are compared, not strings: that covers the bytes after the NUL and also
        // works for szText136, which has none.
        EXPECT_EQ(std::memcmp(back[i].szServerIP, v[i].szServerIP, 32), 0);
        EXPECT_EQ(std::memcmp(back[i].szServerName, v[i].szServerName, 32), 0);
        EXPECT_EQ(std::memcmp(back[i].szText72, v[i].szText72, 64), 0);
        EXPECT_EQ(std::memcmp(back[i].szText136, v[i].szText136, 64), 0);
    }
}

TEST(ServerListsTest, OnlyWholeRecordsAreRead) {
    const std::vector<_tagSERVER> v = {server(1, "a", 1, 1), server(2, "b", 2, 2), server(3, "c", 3, 3)};
    const std::string data = listOf(v);
    // The 100 extra bytes are less than a record and are ignored. In the next two cases the header
    // still announces three records, yet just the whole ones present are returned, so the length
    // of the data sets the limit. One missing byte costs the entire last record.
    EXPECT_EQ(ServerLists::parseList(data + std::string(100, '\x55')).size(), 3u);
    EXPECT_EQ(ServerLists::parseList(data.substr(0, data.size() - 1)).size(), 2u);
    EXPECT_EQ(ServerLists::parseList(data.substr(0, ServerLists::kHeaderSize)).size(), 0u);
    EXPECT_EQ(ServerLists::parseList(data.substr(0, ServerLists::kHeaderSize - 1)).size(), 0u);
    EXPECT_EQ(ServerLists::parseList("").size(), 0u);
}

TEST(ServerListsTest, WritableCopyFirstThenThePackedOne) {
    testsupport::FileEnv env;
    env.resource("norle/GameHall.hsl", listOf({server(1, "10.1.1.1", 100, 7)}));
    char address[32] = {};
    // The values of -1 appear in no planted record, so the checks below prove that the getter
    // wrote both outputs.
    int port = -1, group = -1;
    ServerLists::getHallSvr(address, port, group);
    EXPECT_STREQ(address, "10.1.1.1");
    EXPECT_EQ(port, 100);
    EXPECT_EQ(group, 7);

    // A saved list wins over the packed one.
    const std::vector<_tagSERVER> saved = {server(2, "127.0.0.2", 200, 8)};
    ASSERT_TRUE(ServerLists::saveHallSvr(1, saved.data()));
    // Cleared so that the address from the previous call cannot satisfy the next check.
    std::memset(address, 0, sizeof address);
    ServerLists::getHallSvr(address, port, group);
    EXPECT_STREQ(address, "127.0.0.2");
    EXPECT_EQ(port, 200);
    EXPECT_EQ(group, 8);
    // No temporary file is left beside it.
    int files = 0;
    // The saved list itself is the one file expected here; a second would be a leftover of the
    // save.
    for (const auto& e : std::filesystem::directory_iterator(env.writable())) files += e.is_regular_file();
    EXPECT_EQ(files, 1);

    // A writable copy without a whole record does not hide the packed list.
    env.writableFile("GameHall.hsl", std::string(ServerLists::kHeaderSize + 10, '\0'));
    std::memset(address, 0, sizeof address);
    ServerLists::getHallSvr(address, port, group);
    EXPECT_STREQ(address, "10.1.1.1");
}

TEST(ServerListsTest, EmptyListsAreNotSavedOverAGoodOne) {
    testsupport::FileEnv env;
    const std::vector<_tagSERVER> good = {server(1, "127.0.0.1", 1, 1)};
    ASSERT_TRUE(ServerLists::saveDownloadSvr(1, good.data()));
    const std::string before = testsupport::FileEnv::read(env.writable() + "Download.hsl");
    // A count of zero, a negative count and a null pointer are refused alike, and the file must
    // keep its exact bytes.
    EXPECT_FALSE(ServerLists::saveDownloadSvr(0, good.data()));
    EXPECT_FALSE(ServerLists::saveDownloadSvr(-3, good.data()));
    EXPECT_FALSE(ServerLists::saveDownloadSvr(1, nullptr));
    EXPECT_EQ(testsupport::FileEnv::read(env.writable() + "Download.hsl"), before);
    char address[32] = {};
    int port = 0;
    ServerLists::getDownloadSvr(address, port);
    EXPECT_STREQ(address, "127.0.0.1");
}

TEST(ServerListsTest, NoListLeavesTheOutputs) {
    testsupport::FileEnv env;
    char address[32] = "unchanged";
    // The outputs are treated differently when there is no list: address and port keep what the
    // caller put in, while the group is set to the default. It starts at 0 here to make that
    // visible.
    int port = 77, group = 0;
    ServerLists::getHallSvr(address, port, group);
    EXPECT_STREQ(address, "unchanged");
    EXPECT_EQ(port, 77);
    EXPECT_EQ(group, ServerLists::kDefaultAgentGroup);
    // A header alone (an empty list written by someone else) counts as no list.
    env.resource("norle/Download.hsl", ServerLists::buildList(0, nullptr));
    ServerLists::getDownloadSvr(address, port);
    EXPECT_STREQ(address, "unchanged");
}

TEST(ServerListsTest, TheRandomPickIsOneOfTheListAndTheAddressIsTerminated) {
    testsupport::FileEnv env;
    _tagSERVER longest = server(9, "", 9, 9);
    // Fills 31 of the 32 bytes, so the zero from server() still ends the address.
    std::memset(longest.szServerIP, 'x', 31);  // the longest address that fits
    env.resource("norle/GameHall.hsl", listOf({server(1, "127.0.0.1", 1, 1), server(2, "127.0.0.2", 2, 2), longest}));
    std::set<int> ports;
    for (int i = 0; i < 3; ++i) {
        char address[32];
        // The buffer starts without a single zero byte, so a terminator found afterwards was
        // written by the getter.
        std::memset(address, 0x7F, sizeof address);
        int port = 0, group = 0;
        ServerLists::getHallSvr(address, port, group);
        ports.insert(port);
        // Each planted record has the same port and group, so a difference would mean the two came
        // from different records.
        EXPECT_EQ(port, group);
        EXPECT_LE(std::strlen(address), 31u);
        if (port == 9) {
            EXPECT_EQ(std::string(address), std::string(31, 'x'));
        }
    }
    // Three random draws need not reach every record, so the test asks only that each result
    // belongs to the list.
    for (int p : ports) EXPECT_TRUE(p == 1 || p == 2 || p == 9);
}

TEST(ServerListsTest, OnlyRecordsWithAReachableAddressAndPortAreUsable) {
    struct Case {
        const char* file;
        const char* host;
        int port;
        bool usable;
    };
    // A hall port is stored 1000 below the TCP port: 64535 stands for 65535 and -999 for 1, while
    // 64536 and -1000 would give 65536 and 0, which are out of range. A download port is stored as
    // it is, so its limit is 65535. In both files 0 means that no port is given.
    const Case cases[] = {
        {ServerLists::kHallFile, "127.0.0.1", 30626, true},
        {ServerLists::kHallFile, "hall.example.test", 0, true},  // no port: the default
        {ServerLists::kHallFile, "a-1.B2.", 1, true},
        {ServerLists::kHallFile, "127.0.0.1", 64535, true},  // TCP port 65535
        {ServerLists::kHallFile, "127.0.0.1", 64536, false},
        {ServerLists::kHallFile, "127.0.0.1", -999, true},  // TCP port 1
        {ServerLists::kHallFile, "127.0.0.1", -1000, false},
        {ServerLists::kHallFile, "127.0.0.1", 784596487, false},
        {ServerLists::kHallFile, "", 1, false},
        {ServerLists::kHallFile, "hall host", 1, false},
        {ServerLists::kHallFile, " 127.0.0.1", 1, false},
        {ServerLists::kHallFile, "-hall.test", 1, false},
        {ServerLists::kHallFile, "hall-.test", 1, false},
        {ServerLists::kHallFile, "hall..test", 1, false},
        {ServerLists::kHallFile, ".", 1, false},
        {ServerLists::kHallFile, "300.1.1.1", 1, false},
        {ServerLists::kHallFile, "::1", 1, false},
        {ServerLists::kHallFile, "\x8f\x01\xfe", 1, false},
        {ServerLists::kHallFile, "hall\ttest", 1, false},
        {ServerLists::kDownloadFile, "127.0.0.1", 0, true},  // no port: the web default
        {ServerLists::kDownloadFile, "127.0.0.1", 65535, true},
        {ServerLists::kDownloadFile, "127.0.0.1", 65536, false},
        {ServerLists::kDownloadFile, "down load", 80, false},
    };
    // The host cases show the rules for names: a trailing dot is allowed, but an empty label, a
    // hyphen at either end of a label, spaces, control bytes and colons are not. A name in the
    // form of an IPv4 address must also have numbers in range.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.host + ":" + std::to_string(c.port));
        EXPECT_EQ(ServerLists::isUsable(c.file, server(1, c.host, c.port, 6)), c.usable);
    }
    // An address that fills its whole field has no terminator.
    _tagSERVER unterminated = server(1, "", 1, 6);
    std::memset(unterminated.szServerIP, 'x', sizeof unterminated.szServerIP);
    EXPECT_FALSE(ServerLists::isUsable(ServerLists::kHallFile, unterminated));
    // A DNS label may have at most 63 characters, so these two lines test both sides of that
    // limit.
    EXPECT_FALSE(ServerLists::isHostName(std::string(64, 'a') + ".test"));
    EXPECT_TRUE(ServerLists::isHostName(std::string(63, 'a') + ".test"));
}

// A damaged writable copy is not used as the hall server: its garbage
// records are skipped, and without any usable one the packed list is.
TEST(ServerListsTest, AWritableCopyOfGarbageFallsBackToThePackedList) {
    testsupport::FileEnv env;
    env.resource("norle/GameHall.hsl", listOf({server(1, "10.1.1.1", 100, 7)}));
    // Keeps just the header of a real list, so that what follows it is read as records. Three
    // record lengths of noise are appended although the header says one.
    std::string garbage = listOf({server(1, "127.0.0.1", 1, 1)}).substr(0, ServerLists::kHeaderSize);
    // A fixed start value gives the same bytes on each run, so the outcome cannot vary. The bytes
    // come from bit 16 upwards because the low bits of such a generator repeat after a short
    // cycle.
    unsigned state = 12345;
    for (std::size_t i = 0; i < 3 * ServerLists::kRecordSize; ++i) {
        state = state * 1103515245u + 12345u;
        garbage.push_back(static_cast<char>(state >> 16));
    }
    env.writableFile("GameHall.hsl", garbage);
    std::vector<std::string> lines;
    // The sink holds a reference to the local lines, so the previous one must be put back before
    // the test can return. That is why no ASSERT stands between the two calls.
    const eng::LogSink previous = eng::setLogSink([&](const std::string& line) { lines.push_back(line); });
    char address[32] = {};
    int port = -1, group = -1;
    ServerLists::getHallSvr(address, port, group);
    eng::setLogSink(previous);
    EXPECT_STREQ(address, "10.1.1.1");
    EXPECT_EQ(port, 100);
    bool toldFallback = false;
    for (const std::string& l : lines)
        toldFallback = toldFallback || l.find("packed list is used") != std::string::npos;
    EXPECT_TRUE(toldFallback);

    // Good records among garbage are still used.
    env.writableFile("GameHall.hsl",
                     garbage + listOf({server(2, "127.0.0.2", 200, 8)}).substr(ServerLists::kHeaderSize));
    // The good record was appended without its own header, which puts it on a record boundary as
    // the fourth one. It is the sole usable record, so the pick is certain.
    ServerLists::getHallSvr(address, port, group);
    EXPECT_STREQ(address, "127.0.0.2");
}

// A list from the hall keeps only its usable records; one without any is
// not saved over the good list.
TEST(ServerListsTest, AReceivedListIsValidatedBeforeItIsSaved) {
    testsupport::FileEnv env;
    const std::vector<_tagSERVER> good = {server(1, "127.0.0.1", 30626, 6)};
    ASSERT_TRUE(ServerLists::saveHallSvr(1, good.data()));
    const std::string before = testsupport::FileEnv::read(env.writable() + "GameHall.hsl");
    // One record fails by its host and the other by its port, so both checks are needed to refuse
    // the list.
    const std::vector<_tagSERVER> bad = {server(2, "\x8f\x01", 30626, 6), server(3, "127.0.0.1", 784596487, 6)};
    EXPECT_FALSE(ServerLists::saveHallSvr(2, bad.data()));
    EXPECT_EQ(testsupport::FileEnv::read(env.writable() + "GameHall.hsl"), before);

    // The good record stands between the two bad ones, so neither stopping at the first bad record
    // nor dropping just the last would pass.
    const std::vector<_tagSERVER> mixed = {bad[0], server(4, "127.0.0.4", 1, 6), bad[1]};
    EXPECT_TRUE(ServerLists::saveHallSvr(3, mixed.data()));
    const std::vector<_tagSERVER> saved = ServerLists::readList(ServerLists::kHallFile);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_STREQ(saved[0].szServerIP, "127.0.0.4");
}

// The packed lists that ship read back with the deployment key and list
// servers on this machine.
TEST(ServerListsTest, ShippedListsPointAtThisMachine) {
    // Uses the project's real assets folder for the packed lists instead of planting any.
    testsupport::FileEnv env((std::filesystem::path(HUZI_SOURCE_DIR) / "assets").string());
    for (const char* name : {ServerLists::kHallFile, ServerLists::kDownloadFile}) {
        const std::vector<_tagSERVER> list = ServerLists::readList(name);
        // An empty list would skip the inner loop and pass with nothing checked, so it ends the
        // test here.
        ASSERT_FALSE(list.empty()) << name;
        for (const _tagSERVER& s : list) {
            EXPECT_STREQ(s.szServerIP, "127.0.0.1") << name;
            EXPECT_GT(s.nPort, 0) << name;
        }
    }
}

}  // namespace
