/*
 * Checks the account list of UserData, which is kept twice: in a local file of the program and in
 * a common file shared with other applications. A fake host, set up through HostBridge before a
 * test body runs, supplies the device ids and the path of the common file; changing or dropping an
 * answer in mid-test makes the next call see another device or no common file. Tests look from two
 * sides: list() gives the merged, decrypted view, while stored() and raw reads show what one file
 * holds.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/UserData.h"
#include "engine/Director.h"
#include "engine/UserDefault.h"
#include "host/HostBridge.h"
#include "host/HostClasses.h"
#include "tests/support/FileEnv.h"

namespace {

using eng::HostBridge;
using eng::HostValue;

// Signature of a host method without arguments that returns a Java string; setHost and dropHost
// must pass the same one to reach the same entry.
constexpr const char* kText = "()Ljava/lang/String;";

class UserDataTest : public ::testing::Test {
protected:
    // Both singletons outlive a test, so they are emptied first and the answers are set
    // afterwards; the other way round reset would wipe them. The shared folder is made here but
    // not the accounts file, so a test starts with no common accounts.
    void SetUp() override {
        HostBridge::getInstance()->reset();
        eng::UserDefault::purge();
        setHost("getImei", "860000000000001");
        setHost("getSystemId", "sys-A");
        setHost("getHallUniqueID", "hall-unique");
        common_ = env_.dir() + "/shared/accounts.usl";
        std::filesystem::create_directories(env_.dir() + "/shared");
        setHost("getCommonUslPath", common_);
    }
    void TearDown() override {
        HostBridge::getInstance()->reset();
        eng::UserDefault::purge();
        eng::Director::getInstance()->mainLoop();  // drains the frame's host texts
    }

    static void setHost(const char* method, const std::string& value) {
        HostBridge::getInstance()->setResult(eng::kHostCommonActivity, method, kText, HostValue::ofString(value));
    }
    static void dropHost(const char* method) {
        HostBridge::getInstance()->removeMethod(eng::kHostCommonActivity, method, kText);
    }
    // The run count becomes the weight of an account saved to the local file, so tests set it
    // before a save to choose that weight.
    static void setRunCount(int n) { eng::UserDefault::getInstance()->setIntegerForKey(UserData::kRunCountKey, n); }

    struct Listed {
        int count = 0;
        int last = -1;
        _tagUSERLIST_USER20 users[UserData::kMaxAccounts];
    };
    static Listed list() {
        Listed l;
        UserData::getUserList20(l.count, l.last, l.users);
        return l;
    }
    // The plain names and weights stored in one file, in file order.
    static std::vector<std::pair<std::string, int>> stored(const std::string& path) {
        const std::string data = testsupport::FileEnv::read(path);
        std::vector<std::pair<std::string, int>> out;
        // Records follow the header without gaps, 192 bytes apiece. The bound leaves out a tail
        // shorter than a record, so memcpy stays inside the data.
        for (std::size_t off = UserData::kHeaderSize; off + 192 <= data.size(); off += 192) {
            _tagUSERLIST_USER20 r;
            std::memcpy(&r, data.data() + off, 192);
            char name[32];
            UserData::decryptName(r.szUsername, name);
            out.emplace_back(name, r.nWeight);
        }
        return out;
    }

    testsupport::FileEnv env_;
    std::string common_;
};

TEST_F(UserDataTest, SaveAndSaveAgain) {
    setRunCount(5);
    ASSERT_TRUE(UserData::saveUserList20("alice", 11, true, "secret1"));
    Listed l = list();
    ASSERT_EQ(l.count, 1);
    EXPECT_STREQ(l.users[0].szUsername, "alice");
    EXPECT_EQ(l.users[0].nUserID, 11);
    EXPECT_EQ(l.users[0].nSavePassword, 1);
    EXPECT_STREQ(l.users[0].szPassword, "secret1");
    EXPECT_EQ(l.users[0].nLoginCount, 0);
    EXPECT_EQ(l.last, 11);

    // The same name again updates the record instead of adding one: the login count goes from 0 to
    // 1 and the new password replaces the old.
    ASSERT_TRUE(UserData::saveUserList20("alice", 11, true, "secret2"));
    l = list();
    ASSERT_EQ(l.count, 1);
    EXPECT_EQ(l.users[0].nLoginCount, 1);
    EXPECT_EQ(l.users[0].nWeight, 2);  // the common file counts the saves
    EXPECT_STREQ(l.users[0].szPassword, "secret2");
    // The local weight is the run count of 5 and not the number of saves, so the two files hold
    // different weights for the same account.
    EXPECT_EQ(stored(UserData::localPath()), (std::vector<std::pair<std::string, int>>{{"alice", 5}}));

    // Nothing is stored in clear, and no temporary file is left behind.
    for (const std::string& path : {UserData::localPath(), common_}) {
        const std::string data = testsupport::FileEnv::read(path);
        EXPECT_EQ(data.size(), UserData::kHeaderSize + 192);
        EXPECT_EQ(data.find("alice"), std::string::npos);
        EXPECT_EQ(data.find("secret"), std::string::npos);
    }
    for (const std::string& dir : {env_.writable(), env_.dir() + "/shared"}) {
        for (const auto& e : std::filesystem::directory_iterator(dir)) {
            EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
        }
    }
    char last[32] = {};
    UserData::getLastUserName(last);
    EXPECT_STREQ(last, "alice");
}

TEST_F(UserDataTest, WithoutPasswordTheSecretFieldsStayZero) {
    ASSERT_TRUE(UserData::saveUserList20("bob", 2, false, "ignored"));
    const std::string data = testsupport::FileEnv::read(UserData::localPath());
    ASSERT_EQ(data.size(), UserData::kHeaderSize + 192);
    _tagUSERLIST_USER20 r;
    std::memcpy(&r, data.data() + UserData::kHeaderSize, 192);
    EXPECT_EQ(r.nSavePassword, 0);
    // The strings are built with an explicit length of 32, so bytes after the first zero are
    // compared too; EXPECT_STREQ would miss leftovers there.
    for (const char* field : {r.szRecordID, r.szPassword, r.szVerifyCode}) {
        EXPECT_EQ(std::string(field, 32), std::string(32, '\0'));
    }
    Listed l = list();
    ASSERT_EQ(l.count, 1);
    EXPECT_EQ(l.users[0].nSavePassword, 0);
    EXPECT_STREQ(l.users[0].szPassword, "");
}

// Weights in the local file are 11, 12, 0, 14 and so on to 18, so user3 leaves when user9 arrives
// with 50. The two files choose whom to drop separately, by their own weights.
TEST_F(UserDataTest, TheNinthAccountEvictsTheLowestWeight) {
    for (int i = 1; i <= 8; ++i) {
        setRunCount(i == 3 ? 0 : 10 + i);  // account 3 has the lowest local weight
        ASSERT_TRUE(UserData::saveUserList20(("user" + std::to_string(i)).c_str(), i, false, nullptr));
    }
    setRunCount(50);
    ASSERT_TRUE(UserData::saveUserList20("user9", 9, false, nullptr));
    auto local = stored(UserData::localPath());
    ASSERT_EQ(local.size(), 8u);
    for (const auto& r : local) EXPECT_NE(r.first, "user3");
    EXPECT_EQ(local.back().first, "user9");
    // In the common file every account has weight 1: the earliest goes.
    auto shared = stored(common_);
    ASSERT_EQ(shared.size(), 8u);
    EXPECT_EQ(shared.front().first, "user2");
    EXPECT_EQ(shared.back().first, "user9");
    // user1 now exists only in the local file and user3 only in the common one, nine names in
    // total, yet the merged list stops at eight.
    EXPECT_EQ(list().count, 8);
}

TEST_F(UserDataTest, DeleteRemovesFromBothFiles) {
    UserData::saveUserList20("alice", 1, true, "pw1");
    UserData::saveUserList20("bob", 2, true, "pw2");
    UserData::deleteUser("alice");
    EXPECT_EQ(stored(UserData::localPath()), (std::vector<std::pair<std::string, int>>{{"bob", 0}}));
    ASSERT_EQ(stored(common_).size(), 1u);
    EXPECT_EQ(stored(common_)[0].first, "bob");
    Listed l = list();
    ASSERT_EQ(l.count, 1);
    EXPECT_STREQ(l.users[0].szUsername, "bob");
    UserData::deleteUser("nobody");  // no match: files unchanged
    EXPECT_EQ(stored(common_).size(), 1u);
}

// A file's header ties it to the system id of the device that wrote it. The test plays both
// devices in one folder: it writes a local file as sys-B, then a common file as sys-A, and lists
// as sys-B again.
TEST_F(UserDataTest, AFileOfAnotherDeviceIsDeletedAndTheLocalAccountsRemain) {
    // The local file of this device (common path unknown at that time).
    setHost("getSystemId", "sys-B");
    dropHost("getCommonUslPath");
    ASSERT_TRUE(UserData::saveUserList20("local-user", 7, true, "pw"));
    // A common file written by device A.
    setHost("getSystemId", "sys-A");
    setHost("getCommonUslPath", common_);
    const std::string ownLocal = testsupport::FileEnv::read(UserData::localPath());
    // Saving as sys-A writes a local file too, so the one of sys-B is moved aside first and then
    // moved back over the new one. After that the local file belongs to sys-B and the common one
    // to sys-A.
    std::filesystem::rename(UserData::localPath(), env_.dir() + "/keep.usl");
    ASSERT_TRUE(UserData::saveUserList20("foreign-user", 8, true, "pw"));
    std::filesystem::rename(env_.dir() + "/keep.usl", UserData::localPath());
    EXPECT_FALSE(UserData::checkUSLHeader(UserData::localPath().c_str()));
    EXPECT_TRUE(UserData::checkUSLHeader(common_.c_str()));

    setHost("getSystemId", "sys-B");
    EXPECT_FALSE(UserData::checkUSLHeader(common_.c_str()));
    Listed l = list();
    EXPECT_FALSE(testsupport::FileEnv::exists(common_));
    ASSERT_EQ(l.count, 1);
    EXPECT_STREQ(l.users[0].szUsername, "local-user");
    EXPECT_STREQ(l.users[0].szPassword, "pw");
    EXPECT_EQ(testsupport::FileEnv::read(UserData::localPath()), ownLocal);
}

// Deletion is for files known to belong to another device. A file that cannot be judged, because
// it is too short or cannot be read, stays as it is.
TEST_F(UserDataTest, ShortOrUnreadableFilesAreNeverDeleted) {
    UserData::saveUserList20("alice", 1, true, "pw");
    // A short shared file (another application in the middle of writing it).
    env_.file("shared/accounts.usl", std::string(50, 'z'));
    Listed l = list();
    EXPECT_TRUE(testsupport::FileEnv::exists(common_));
    EXPECT_EQ(testsupport::FileEnv::read(common_), std::string(50, 'z'));
    ASSERT_EQ(l.count, 1);  // the local file still offers the account
    EXPECT_STREQ(l.users[0].szUsername, "alice");

    // A shared path that cannot be read is neither deleted nor overwritten.
    std::filesystem::remove(common_);
    std::filesystem::create_directories(common_);
    list();
    EXPECT_TRUE(std::filesystem::is_directory(common_));
    EXPECT_TRUE(UserData::saveUserList20("bob", 2, false, nullptr));  // the local file takes it
    EXPECT_TRUE(std::filesystem::is_directory(common_));
    EXPECT_EQ(stored(UserData::localPath()).size(), 2u);
}

TEST_F(UserDataTest, SharedAndLocalMerge) {
    setRunCount(3);
    UserData::saveUserList20("alice", 1, true, "shared-pw");
    // Only the local file learns that alice no longer keeps her password,
    // and learns about carol.
    dropHost("getCommonUslPath");
    UserData::saveUserList20("alice", 1, false, nullptr);
    setRunCount(9);
    UserData::saveUserList20("carol", 3, true, "c-pw");
    setHost("getCommonUslPath", common_);
    UserData::saveUserList20("bob", 2, true, "b-pw");

    Listed l = list();
    ASSERT_EQ(l.count, 3);
    // Common accounts first (by weight, then login count), then the local extras.
    EXPECT_STREQ(l.users[0].szUsername, "alice");
    EXPECT_EQ(l.users[0].nSavePassword, 1);  // the common file's data
    EXPECT_STREQ(l.users[0].szPassword, "shared-pw");
    EXPECT_STREQ(l.users[1].szUsername, "bob");
    EXPECT_STREQ(l.users[2].szUsername, "carol");
    EXPECT_STREQ(l.users[2].szPassword, "c-pw");
    EXPECT_EQ(l.last, 2);  // bob was saved last to both files
}

TEST_F(UserDataTest, ATamperedPasswordIsOfferedWithoutIt) {
    dropHost("getCommonUslPath");
    UserData::saveUserList20("alice", 1, true, "pw");
    std::string data = testsupport::FileEnv::read(UserData::localPath());
    // Flipping one bit makes the stored code differ from the one computed from the password, so
    // the password is withheld while the account itself stays in the list.
    data[UserData::kHeaderSize + 128] ^= 1;  // the verify code
    env_.writableFile(UserData::kLocalFile, data);
    Listed l = list();
    ASSERT_EQ(l.count, 1);
    EXPECT_EQ(l.users[0].nSavePassword, 0);
    EXPECT_STREQ(l.users[0].szPassword, "");
}

TEST_F(UserDataTest, NamesAreScrambledEvenWithoutAnImei) {
    dropHost("getImei");
    dropHost("getCommonUslPath");
    // The password code is the IMEI, so it is empty here, yet names must still be unreadable in
    // the file and both texts must come back intact.
    EXPECT_EQ(UserData::getPwdCode(), "");
    UserData::saveUserList20("alice", 1, true, "pw");
    const std::string data = testsupport::FileEnv::read(UserData::localPath());
    EXPECT_EQ(data.find("alice"), std::string::npos);
    Listed l = list();
    ASSERT_EQ(l.count, 1);
    EXPECT_STREQ(l.users[0].szUsername, "alice");
    EXPECT_STREQ(l.users[0].szPassword, "pw");
}

TEST_F(UserDataTest, KeysAndCodes) {
    // Long texts are cut to 31 bytes.
    const std::string longName(40, 'n');
    char field[32], back[32];
    UserData::encryptName(longName.c_str(), field);
    UserData::decryptName(field, back);
    EXPECT_EQ(std::string(back), std::string(31, 'n'));
    // The local and common password keys differ, and both depend on the record id.
    char a[32], b[32], c[32];
    UserData::encryptPWD("pw", "rid-1", a);
    UserData::encryptCommonPWD("pw", "rid-1", b);
    UserData::encryptPWD("pw", "rid-2", c);
    // Encrypted bytes may include zero, so the whole fields are compared and not the strings.
    EXPECT_NE(std::memcmp(a, b, 32), 0);
    EXPECT_NE(std::memcmp(a, c, 32), 0);
    UserData::decryptCommonPWD(b, "rid-1", back);
    EXPECT_STREQ(back, "pw");
    const std::string code = UserData::getMD5VerifyCode("pw", "rid-1");
    EXPECT_EQ(code.size(), 32u);
    EXPECT_EQ(code.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(code, UserData::getMD5VerifyCode("pw", "rid-2"));
    EXPECT_EQ(UserData::getPwdCode(), "860000000000001");
}

}  // namespace
