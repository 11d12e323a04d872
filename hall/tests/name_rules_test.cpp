/*
 * Checks the name and password rules of ICore as plain function calls, without a server or a
 * CoreImpl. The name checks take the GBK form of a name together with the text as typed; the
 * password checks take the user name and the password. Each returns 1 or 0 and writes the message
 * for the user into a string, which stays empty on success. The tests compare that message with
 * the entry of the string table, so the table must be readable through the file environment.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/Charset.h"
#include "core/StringUtils.h"
#include "hall/ICore.h"
#include "tests/support/FileEnv.h"

namespace {

class NameRulesTest : public ::testing::Test {
protected:
    void SetUp() override { StringUtils::purgeStringUtils(); }
    void TearDown() override { StringUtils::purgeStringUtils(); }

    static std::string text(const char* id) { return StringUtils::getStringById(id); }
    // Builds the message for a length limit. The text must hold two integer placeholders, the
    // lower limit first, and is cut at 511 bytes.
    static std::string limits(const char* id, int low, int high) {
        char buf[512];
        std::snprintf(buf, sizeof buf, StringUtils::getStringById(id), low, high);
        return buf;
    }
    // The source literals are UTF-8 while the rules count GBK bytes, so Chinese names are
    // converted here.
    static std::string gbk(const std::string& utf8) { return Charset::convertToString(Charset::kUtf8ToGbk, utf8); }

    testsupport::FileEnv files_{HUZI_SOURCE_DIR "/assets"};
};

// In the password test gbName holds the user name and typed the password. A rejected case without
// a textId expects the length limit message.
struct Case {
    std::string gbName;
    std::string typed;
    int ok;
    const char* textId;  // expected message when rejected
};

// The other tests look messages up by id. Were an entry empty, an empty message would pass there
// as the right one.
TEST_F(NameRulesTest, TextIdsOfTheRulesExist) {
    for (const char* id : {"HLS_NAMELEN_EMPTY", "HLS_CHECK_USERNAME", "HLS_NAMELEN_LIMIT", "HLS_UNDERLINE_LIMIT",
                           "HLS_PASSWORDLEN_LIMIT", "HLS_PWD_SAME_USERNAME", "HLS_PWD_IN_USERNAME",
                           "HLS_GUESSED_PASSWORD", "HLS_CHINESE_MASK1", "HLS_CHINESE_MASK2", "HLS_CHINESE_MASK3"})
        EXPECT_STRNE(StringUtils::getStringById(id), "") << id;
}

TEST_F(NameRulesTest, LoginName) {
    // In the "name" case the quote is the fifth typed byte and the GBK name has four, so the quote
    // is not looked at and the name passes.
    const Case cases[] = {
        {"", "", 0, "HLS_NAMELEN_EMPTY"},
        {"abc%d", "abc%d", 0, "HLS_CHECK_USERNAME"},
        {"ab cd", "ab cd", 0, "HLS_CHECK_USERNAME"},
        {"a\"bc", "a\"bc", 0, "HLS_CHECK_USERNAME"},
        {"ab`c", "ab`c", 0, "HLS_CHECK_USERNAME"},
        {"player!", "player!", 1, nullptr},  // accepted at login, refused at sign-up
        {"name", "name'", 1, nullptr},       // only as many typed bytes as the GBK name has
        {"longername", "ab", 1, nullptr},    // a shorter typed text is not read past its end
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(ICore::checkLoginName(c.gbName.c_str(), c.typed.c_str(), out), c.ok) << c.typed;
        EXPECT_EQ(out, c.textId ? text(c.textId) : "") << c.typed;
    }
}

TEST_F(NameRulesTest, SignUpName) {
    const std::string twoHanzi = gbk("高级");  // 4 GBK bytes
    ASSERT_EQ(twoHanzi.size(), 4u);
    const std::string limit = limits("HLS_NAMELEN_LIMIT", 4, 16);
    // The limits are 4 and 16 bytes, both allowed: 3 and 17 fail, 16 passes, and two Chinese
    // characters pass because they make 4 bytes. Reserved words are refused at the start of a name
    // as well as in its middle, and an underscore is refused only at either end.
    const Case cases[] = {
        {"abc", "abc", 0, nullptr},
        {std::string(17, 'a'), std::string(17, 'a'), 0, nullptr},
        {std::string(16, 'a'), std::string(16, 'a'), 1, nullptr},
        {twoHanzi, "高级", 1, nullptr},
        {"player!", "player!", 0, "HLS_CHECK_USERNAME"},
        {"ab\tcd", "ab\tcd", 0, "HLS_CHECK_USERNAME"},
        {"ab.cd", "ab.cd", 0, "HLS_CHECK_USERNAME"},
        {"ab=cd", "ab=cd", 0, "HLS_CHECK_USERNAME"},
        {"xx" + gbk("客服") + "1", "xx客服1", 0, "HLS_CHECK_USERNAME"},
        {gbk("管理员") + "1", "管理员1", 0, "HLS_CHECK_USERNAME"},
        {"_abcd", "_abcd", 0, "HLS_UNDERLINE_LIMIT"},
        {"abcd_", "abcd_", 0, "HLS_UNDERLINE_LIMIT"},
        {"ab_cd", "ab_cd", 1, nullptr},
    };
    for (const Case& c : cases) {
        std::string out;
        const int ok = ICore::checkSignUpName(c.gbName.c_str(), c.typed.c_str(), out);
        EXPECT_EQ(ok, c.ok) << c.typed;
        if (ok) EXPECT_EQ(out, "") << c.typed;
        else EXPECT_EQ(out, c.textId ? text(c.textId) : limit) << c.typed;
    }
}

// Guards the placeholders themselves: the comparison above would also succeed if the text had lost
// its numbers, since both sides use the same text.
TEST_F(NameRulesTest, SignUpNameLimitsAreInTheMessage) {
    std::string out;
    ASSERT_EQ(ICore::checkSignUpName("abc", "abc", out), 0);
    EXPECT_NE(out.find('4'), std::string::npos);
    EXPECT_NE(out.find("16"), std::string::npos);
}

TEST_F(NameRulesTest, UserNameStrictAndLoose) {
    struct UserCase {
        std::string name;
        bool strict;
        int ok;
    };
    // Only "abc!d" depends on the strict flag. The control character case is split into two
    // literals because "c" and "d" are hex digits and would otherwise become part of the \x01
    // escape.
    const UserCase cases[] = {
        {"abcd", true, 1},
        {"abcd", false, 1},
        {"ab_cd", false, 0},
        {"ab cd", false, 0},
        {"abc!d", true, 0},
        {"abc!d", false, 1},
        {"abc%d", false, 0},
        {"abc%d", true, 0},
        {"ab\x01"
         "cd",
         false, 0},
        {"abc", false, 0},
    };
    for (const UserCase& c : cases) {
        std::string out;
        EXPECT_EQ(ICore::checkUserName(c.name.c_str(), c.name.c_str(), out, c.strict), c.ok)
            << c.name << " strict=" << c.strict;
        EXPECT_EQ(out.empty(), c.ok == 1);
    }
}

TEST_F(NameRulesTest, Password) {
    const std::string limit = limits("HLS_PASSWORDLEN_LIMIT", 6, 16);
    // "ababab" has two distinct characters and is refused, "abcabc" has three and passes. "angsan"
    // is refused because it occurs inside "zhangsan88". Lengths 5 and 17 fail, 16 passes.
    const Case cases[] = {
        {"player", "ab1cd", 0, nullptr},
        {"player", "abcdefgh12345678", 1, nullptr},
        {"player", "abcdefgh123456789", 0, nullptr},
        {"zhang123", "zhang123", 0, "HLS_PWD_SAME_USERNAME"},
        {"zhangsan88", "angsan", 0, "HLS_PWD_IN_USERNAME"},
        {"player", "ababab", 0, "HLS_GUESSED_PASSWORD"},  // two distinct characters, not in the list
        {"player", "aaaaaaaa", 0, "HLS_GUESSED_PASSWORD"},
        {"player", "abcabc", 1, nullptr},
        {"player", "12345a", 1, nullptr},
    };
    for (const Case& c : cases) {
        // Both functions have the same signature and must give the same verdict and message for
        // each case.
        for (auto check : {&ICore::checkPassword, &ICore::checkPassword1}) {
            std::string out;
            const int ok = check(c.gbName.c_str(), c.typed.c_str(), out);
            EXPECT_EQ(ok, c.ok) << c.typed;
            if (ok) EXPECT_EQ(out, "");
            else EXPECT_EQ(out, c.textId ? text(c.textId) : limit) << c.typed;
        }
    }
}

TEST_F(NameRulesTest, EveryWeakPasswordIsRefused) {
    // The entries are 6 to 10 characters long, within the length limits, so it is the guessed
    // password rule that refuses them.
    const char* weak[] = {"123456",    "1234567",  "12345678",  "123456789",  "1234567890", "654321",
                          "7654321",   "87654321", "987654321", "0123456789", "121212",     "112233",
                          "123123",    "332211",   "abcdef",    "abcdefg",    "aabbcc",     "aaabbbccc",
                          "111222333", "123321",   "12341234",  "abcdabcd"};
    for (const char* pwd : weak) {
        std::string out;
        EXPECT_EQ(ICore::checkPassword("player", pwd, out), 0) << pwd;
        EXPECT_EQ(out, text("HLS_GUESSED_PASSWORD")) << pwd;
    }
    std::string out;
    // "abcdef" and "abcdefg" are on the list, so this also shows that a listed password is not
    // matched as a prefix.
    EXPECT_EQ(ICore::checkPassword("player", "abcdefgh", out), 1);  // a near miss passes
}

}  // namespace
