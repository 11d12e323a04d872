/*
 * Feeds small JSON texts to GameConfig and checks what its getters answer afterwards. The first
 * and last tests go through loadConfigure, which finds its file in the folders FileEnv sets up;
 * the tests in between call loadFromText directly. Some settings depend on others, so the cases
 * cover the rules between them as well as single values, such as deposit against the safe box. A
 * fresh GameConfig for each case keeps one text from affecting the next.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/GameConfig.h"
#include "tests/support/FileEnv.h"

namespace {

// Puts the blocks under mconfig, the object the loader reads its settings from; callers pass the
// inner members without outer braces.
std::string wrap(const std::string& inner) { return "{\"mconfig\": {" + inner + "}}"; }

TEST(GameConfigTest, DefaultsWithoutAFile) {
    testsupport::FileEnv env;
    GameConfig c;
    EXPECT_FALSE(c.loadConfigure());
    EXPECT_FALSE(c.isPaySupport());
    EXPECT_FALSE(c.isSafeBoxSupport());
    EXPECT_FALSE(c.isOfflineSupport());
    EXPECT_TRUE(c.isOwnSwitchable());
    EXPECT_EQ(c.getGameId(), 0);
    EXPECT_STREQ(c.getAppName(), "");
    EXPECT_STREQ(c.getAppClientId(), "");
    int a = 7, b = 8, d = 9;
    // The call returns true although there is no version, so a caller cannot use the result to
    // tell whether the outputs were set.
    EXPECT_TRUE(c.getHallVersion(a, b, d));
    EXPECT_EQ(a, 7);  // no version text: outputs untouched
    EXPECT_STREQ(c.getMainClassName(), "com/ruvex/mobile/common/CommonActivity");
    EXPECT_STREQ(c.getVersionInfoClassName(), "com/ruvex/mobile/common/VersionInfo");
}

TEST(GameConfigTest, MalformedFilesKeepTheDefaults) {
    // Covers text that does not parse, valid JSON whose root is not an object, and an mconfig that
    // is not one. The check is on the settings, not on what loadFromText returns.
    for (const char* text : {"", "{", "[1, 2]", "42", "{\"mconfig\": 5}"}) {
        GameConfig c;
        c.loadFromText(text);
        EXPECT_FALSE(c.isPaySupport()) << text;
        EXPECT_TRUE(c.isOwnSwitchable()) << text;
    }
    // Members of the wrong type read as 0 / false / "" and never throw.
    GameConfig c;
    // Loading still succeeds, since the outer structure is sound. A support of 1e30 lies far
    // outside int and reads as off.
    EXPECT_TRUE(
        c.loadFromText(wrap("\"utils\": {\"safebox\": {\"support\": \"yes\"}, \"sns\": [1],"
                            " \"salary\": {\"support\": 1e30}},"
                            "\"appversioninfo\": {\"gameid\": \"x\", \"appname\": 7, \"clientid\": [1]},"
                            "\"roomconfig\": {\"roomstates\": {\"roomstate\": 3}}")));
    EXPECT_FALSE(c.isSafeBoxSupport());
    EXPECT_FALSE(c.isSnsSupport());
    EXPECT_FALSE(c.isSalarySupport());
    EXPECT_EQ(c.getGameId(), 0);
    EXPECT_STREQ(c.getAppName(), "");
    EXPECT_STREQ(c.getAppClientId(), "");
}

TEST(GameConfigTest, PayRules) {
    struct Case {
        const char* utils;
        bool pay, member, deposit;
    } cases[] = {
        // Member on, no deposit block: pay stays on with deposit off.
        {"\"pay\": {\"support\": 1, \"vipmember\": {\"support\": 1}}", true, true, false},
        // Deposit needs the safe box; with neither switch left, pay goes off.
        {"\"safebox\": {\"support\": 0}, \"pay\": {\"support\": 1, \"deposit\": {\"support\": 1}}", false, false,
         false},
        {"\"safebox\": {\"support\": 1}, \"pay\": {\"support\": 1, \"deposit\": {\"support\": 1}}", true, false, true},
        // Pay off switches both off whatever the block says.
        {"\"safebox\": {\"support\": 1}, \"pay\": {\"support\": 0, \"vipmember\": {\"support\": 1},"
         " \"deposit\": {\"support\": 1}}",
         false, false, false},
        {"\"pay\": {\"support\": 1}", false, false, false},
    };
    // Pay with support 1 but neither vipmember nor deposit left on reports false, as the last row
    // shows; the second row gets there because safebox 0 takes deposit away first.
    for (const Case& k : cases) {
        GameConfig c;
        ASSERT_TRUE(c.loadFromText(wrap(std::string("\"utils\": {") + k.utils + "}")));
        EXPECT_EQ(c.isPaySupport(), k.pay) << k.utils;
        EXPECT_EQ(c.isMemberSupport(), k.member) << k.utils;
        EXPECT_EQ(c.isDepositSupport(), k.deposit) << k.utils;
    }
    GameConfig c;
    c.loadFromText(
        wrap("\"utils\": {\"pay\": {\"support\": 1, \"skypay\": 1, \"mobilecarrierspay\": 1,"
             " \"wostoreappid\": \"wo\", \"vipmember\": {\"support\": 1}}}"));
    EXPECT_TRUE(c.isSkyPaySupport());
    EXPECT_TRUE(c.isMobileCarriersPaySupport());
    EXPECT_FALSE(c.isSshellPaySupport());
    EXPECT_EQ(c.getWostoreAppid(), "wo");
}

TEST(GameConfigTest, ClientIdAsNumberOrText) {
    // v goes into the JSON once bare and once quoted, so the id arrives as a number and then as a
    // string; both must give the same text.
    for (const char* v : {"1234", "\"1234\""}) {
        GameConfig c;
        c.loadFromText(wrap(std::string("\"appversioninfo\": {\"clientid\": ") + v + "}"));
        EXPECT_STREQ(c.getAppClientId(), "1234") << v;
    }
}

TEST(GameConfigTest, VersionParts) {
    struct Case {
        const char* text;
        int major, minor, build;  // expected; -1 = left as it was
    } cases[] = {
        {"2.1.3", 2, 1, 3},     {"5.2", 5, 2, -1},  {"7", 7, -1, -1}, {"1.x.4", 1, 0, 4},
        {"3a.02.9.8", 3, 2, 9}, {"1..2", 1, 2, -1}, {"", -1, -1, -1},
    };
    // Parts are split at dots and read by their leading digits: 3a gives 3, 02 gives 2, x gives 0,
    // and a fourth part is ignored. Empty pieces are skipped, so 1..2 sets minor to 2 and leaves
    // build alone.
    for (const Case& k : cases) {
        GameConfig c;
        c.loadFromText(wrap(std::string("\"appversioninfo\": {\"hallversion\": \"") + k.text +
                            "\", \"gameversion\": \"" + k.text + "\"}"));
        int a = -1, b = -1, d = -1;
        EXPECT_TRUE(c.getHallVersion(a, b, d));
        EXPECT_EQ(a, k.major) << k.text;
        EXPECT_EQ(b, k.minor) << k.text;
        EXPECT_EQ(d, k.build) << k.text;
        int e = -1, f = -1, g = -1;
        c.getGameVersion(e, f, g);
        EXPECT_EQ(e, a);
        EXPECT_EQ(g, d);
    }
}

TEST(GameConfigTest, RoomConfigStatesAndRanks) {
    GameConfig c;
    c.loadFromText(
        wrap("\"roomconfig\": {\"roomstates\": {\"roomstate\": ["
             "{\"name\": \"idle\", \"image\": \"i.png\", \"min\": 0, \"max\": 99},"
             "{\"name\": \"busy\", \"image\": \"b.png\", \"min\": 100, \"max\": 199}]},"
             "\"roomranks\": {\"roomrank\": [{\"name\": \"r1\", \"rank\": \"a.png\", \"rankbg\": \"abg.png\"},"
             "{\"name\": \"r1\", \"rank\": \"c.png\", \"rankbg\": \"cbg.png\"}],"
             "\"defaultrank\": \"defaultrank\", \"defaultrankbg\": \"defaultrankbg\"},"
             "\"roomPanelType\": {\"type\": 1}}"));
    const GameConfig::RoomConfig& rc = c.getRoomConfig();
    // A range includes its min, so 100 is already busy. 200 and -1 lie in no range and give null,
    // which a caller must check for.
    EXPECT_STREQ(rc.getStateName(0), "idle");
    EXPECT_STREQ(rc.getStateName(100), "busy");
    EXPECT_STREQ(rc.getStateImage(150), "b.png");
    EXPECT_EQ(rc.getStateName(200), nullptr);
    EXPECT_EQ(rc.getStateName(-1), nullptr);
    EXPECT_STREQ(rc.getRankImage("r1"), "c.png");  // the later entry of a name wins
    // Ranks, unlike states, fall back: an unknown or null name gets the default images from the
    // block.
    EXPECT_STREQ(rc.getRankBgImage("unknown"), "defaultrankbg");
    EXPECT_STREQ(rc.getRankImage(nullptr), "defaultrank");
    EXPECT_TRUE(c.isAreaPanelSupport());
}

TEST(GameConfigTest, OverridesAreReadButNeverReported) {
    GameConfig c;
    c.loadFromText(
        wrap("\"hallip\": {\"debug\": {\"use\": 1, \"value\": \"10.0.0.1\"}},"
             "\"hallport\": {\"debug\": {\"use\": 1, \"value\": 30626}}"));
    EXPECT_EQ(c.customHallIp().use, 1);
    EXPECT_EQ(c.customHallIp().value, "10.0.0.1");
    EXPECT_EQ(c.customHallPort().value, "30626");
    std::string s = "kept";
    int n = 5;
    // The getters answer false even though ip and port are switched on with use 1, and they leave
    // the argument as it was, so a caller keeps its own value.
    EXPECT_FALSE(c.getCustomHallIp(s));
    EXPECT_FALSE(c.getCustomHallPort(s));
    EXPECT_FALSE(c.getCustomRoomIp(s));
    EXPECT_FALSE(c.getCustomAreaId(n));
    EXPECT_FALSE(c.getCustomAgentGroup(n));
    EXPECT_EQ(s, "kept");
    EXPECT_EQ(n, 5);
}

TEST(GameConfigTest, AuthLoginBlockWithoutOwnSwitchableTurnsItOff) {
    GameConfig c;
    c.loadFromText(wrap("\"utils\": {\"authlogin\": {\"support\": 1, \"postlogin\": true}}"));
    EXPECT_TRUE(c.isPostLoginSupport());
    EXPECT_TRUE(c.loginPostable());
    // Own switching is on by default, but an authlogin block that does not mention it turns it
    // off, so adding such a block changes more than the keys it lists.
    EXPECT_FALSE(c.isOwnSwitchable());
}

// The shipped file: every block present, release features on, overrides off.
TEST(GameConfigTest, ShippedFile) {
    testsupport::FileEnv env((std::filesystem::path(HUZI_SOURCE_DIR) / "assets").string());
    GameConfig c;
    ASSERT_TRUE(c.loadConfigure());
    EXPECT_GT(c.getGameId(), 0);
    EXPECT_STRNE(c.getAppName(), "");
    EXPECT_STRNE(c.getAppClientId(), "");
    // Starting from -1 matters for the build: if the version text had no third part, d would stay
    // -1 and fail the check for 0 or more.
    int a = -1, b = -1, d = -1;
    c.getHallVersion(a, b, d);
    EXPECT_GE(a, 1);
    EXPECT_GE(d, 0);
    EXPECT_TRUE(c.isSafeBoxSupport());
    EXPECT_TRUE(c.isPaySupport());
    EXPECT_TRUE(c.isMemberSupport());
    EXPECT_TRUE(c.isDepositSupport());
    EXPECT_TRUE(c.isCheckinSupport());
    EXPECT_TRUE(c.isWelfareSupport());
    EXPECT_TRUE(c.isSalarySupport());
    EXPECT_TRUE(c.isTaskSupport());
    EXPECT_TRUE(c.isOfflineSupport());
    EXPECT_TRUE(c.isDepositGame());
    EXPECT_FALSE(c.isPreventUpdate());
    EXPECT_EQ(c.customHallIp().use, 0);
    EXPECT_EQ(c.customHallPort().use, 0);
    EXPECT_NE(c.getRoomConfig().getStateName(0), nullptr);
}

}  // namespace
