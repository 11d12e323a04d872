/*
 * Checks how text ids turn into texts, first with small tables written for each test and then with
 * the tables the program ships. The small tables pin down the lookup rules: which entry wins, what
 * is skipped, and what a failed load leaves behind. The shipped tables are compared with the ids
 * found by scanning the source tree, and with a list of result codes. All tests share one
 * process-wide table, which is purged around each of them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "core/StringUtils.h"
#include "tests/support/FileEnv.h"

namespace {

// A table that is already loaded is not read again on lookup, so entries left by an earlier test
// would hide the files this one registers. Purging on both sides keeps the tests independent of
// their order.
class StringUtilsTest : public ::testing::Test {
protected:
    void SetUp() override { StringUtils::purgeStringUtils(); }
    void TearDown() override { StringUtils::purgeStringUtils(); }
    testsupport::FileEnv env_;
};

// The hall's table holds one example of each case: a duplicate id, an entry without a name, an
// empty text, a foreign element, entities with outer blanks, and multi-byte text.
TEST_F(StringUtilsTest, FirstOccurrenceWinsAcrossFilesAndBadEntriesAreSkipped) {
    env_.resource("norle/hall_strings.xml",
                  "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources>\n"
                  "  <string name=\"A\">hall A</string>\n"
                  "  <string name=\"A\">second A</string>\n"
                  "  <string>no name</string>\n"
                  "  <string name=\"EMPTY\"></string>\n"
                  "  <text name=\"OTHER\">other element</text>\n"
                  "  <string name=\"FMT\">  %d &amp; %s  </string>\n"
                  "  <string name=\"CN\">\xE6\x88\xBF\xE9\x97\xB4\xE5\xB7\xB2\xE6\xBB\xA1</string>\n"
                  "</resources>\n");
    env_.resource("game/zelt_strings.xml",
                  "<root><string name=\"A\">game A</string><string name=\"B\">game B</string></root>");
    // The first lookup loads the hall's file on its own.
    EXPECT_STREQ(StringUtils::getStringById("A"), "hall A");
    // The game's file is added to the loaded table instead of replacing it. A keeps the hall's
    // text although the game defines it too, and B, which only the game has, becomes available.
    EXPECT_TRUE(StringUtils::loadString(StringUtils::kGameStringsFile));
    EXPECT_STREQ(StringUtils::getStringById("A"), "hall A");
    EXPECT_STREQ(StringUtils::getStringById("B"), "game B");
    EXPECT_STREQ(StringUtils::getStringById("FMT"), "  %d & %s  ");  // whitespace kept, entities resolved
    EXPECT_STREQ(StringUtils::getStringById("CN"), "\xE6\x88\xBF\xE9\x97\xB4\xE5\xB7\xB2\xE6\xBB\xA1");
    // An id without a usable text gives an empty string and not null, so the result can be used as
    // a C string without a check. The same holds for a null id below.
    for (const char* skipped : {"EMPTY", "OTHER", "missing"}) {
        EXPECT_STREQ(StringUtils::getStringById(skipped), "") << skipped;
    }
    // With valueForKey the caller chooses what an unknown id returns.
    EXPECT_STREQ(StringUtils::valueForKey("missing", "fallback"), "fallback");
    EXPECT_STREQ(StringUtils::getStringById(nullptr), "");
}

TEST_F(StringUtilsTest, MissingAndMalformedFilesAddNothing) {
    // This lookup also counts as the one automatic load attempt, although there was no file to
    // read. That is why A stays empty further down even after the file has appeared, until the
    // purge allows a new attempt.
    EXPECT_STREQ(StringUtils::getStringById("A"), "");  // no hall file at all
    EXPECT_FALSE(StringUtils::loadString("absent.xml"));
    // The closing resources tag is missing. The entry for X is complete, but the whole file is
    // rejected and X is not kept.
    env_.resource("game/broken.xml", "<resources><string name=\"X\">x</string>");
    EXPECT_FALSE(StringUtils::loadString("broken.xml"));
    EXPECT_STREQ(StringUtils::getStringById("X"), "");
    // Purging forgets everything and the next lookup reads the hall's file again.
    env_.resource("norle/hall_strings.xml", "<r><string name=\"A\">now</string></r>");
    EXPECT_STREQ(StringUtils::getStringById("A"), "");
    StringUtils::purgeStringUtils();
    EXPECT_STREQ(StringUtils::getStringById("A"), "now");
}

// Three outcomes must stay apart: a known code with a text returns it, a known code whose text is
// missing returns an empty string, and an unknown code returns null. Callers therefore have to
// test for null before using the result.
TEST_F(StringUtilsTest, ReturnStringCodes) {
    env_.resource("norle/hall_strings.xml",
                  "<r><string name=\"HLS_SIMPLE_PASSWORD\">simple</string>"
                  "<string name=\"HLS_MATCH_NOTREADY\">not ready</string></r>");
    EXPECT_STREQ(StringUtils::getReturnString(60021), "simple");
    EXPECT_STREQ(StringUtils::getReturnString(80900), "not ready");
    EXPECT_STREQ(StringUtils::getReturnString(1000), "");  // a known code whose text is missing
    for (unsigned code : {0u, 10u, 60090u, 70000u, 999999u}) {
        EXPECT_EQ(StringUtils::getReturnString(code), nullptr) << code;
    }
    // This gives the id itself and not its text, so it works although the table above has no such
    // entry.
    EXPECT_STREQ(StringUtils::returnStringId(1020), "HLS_PASSWORD_WRONG");
}

// Every text id that the program names in getStringById or StringUtils::valueForKey
// resolves in the shipped tables; an id built with a printf format needs at
// least one entry that the format can produce.
TEST(ShippedTextTablesTest, EveryIdNamedInTheCodeResolves) {
    const std::filesystem::path root(HUZI_SOURCE_DIR);
    // Rooted at the real assets folder, so the loads below read the shipped files and not
    // registered ones.
    testsupport::FileEnv env((root / "assets").string());
    StringUtils::purgeStringUtils();
    ASSERT_TRUE(StringUtils::loadString(StringUtils::kHallStringsFile));
    ASSERT_TRUE(StringUtils::loadString(StringUtils::kGameStringsFile));
    StringUtils* table = StringUtils::sharedStringUtils();
    // Guards against a table that loaded only in part, which would otherwise show up as a long
    // list of missing ids.
    ASSERT_GT(table->size(), 600u);

    std::vector<std::string> keys;
    {
        // All keys, for matching format ids.
        for (const char* file : {"norle/hall_strings.xml", "game/zelt_strings.xml"}) {
            std::ifstream in(root / "assets" / file);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::regex key("<string name=\"([^\"]+)\"");
            for (auto it = std::sregex_iterator(text.begin(), text.end(), key); it != std::sregex_iterator(); ++it) {
                keys.push_back((*it)[1]);
            }
        }
    }

    // Finds only calls whose first argument is a string literal; ids held in variables go
    // unnoticed. The \s* also spans line breaks, so a wrapped argument is still matched.
    const std::regex call(R"((?:getStringById|StringUtils::valueForKey)\s*\(\s*"([^"]+)\")");
    std::set<std::string> named;
    std::set<std::string> missing;
    // The tests are left out because they look up made-up ids such as A and X, which no shipped
    // table needs to hold.
    const std::set<std::string> skipDirs = {".git", "tests", "fuzz", "bench", "assets"};
    for (auto it = std::filesystem::recursive_directory_iterator(root);
         it != std::filesystem::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().filename().string();
        if (it->is_directory()) {
            // Matches any folder whose name begins with build. The call stops the iterator from
            // descending, so the whole subtree is skipped and not just this entry.
            if (skipDirs.count(name) || name.rfind("build", 0) == 0) it.disable_recursion_pending();
            continue;
        }
        const std::string ext = it->path().extension().string();
        if (ext != ".cpp" && ext != ".h" && ext != ".cc") continue;
        std::ifstream in(it->path());
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (auto m = std::sregex_iterator(text.begin(), text.end(), call); m != std::sregex_iterator(); ++m) {
            const std::string id = (*m)[1];
            named.insert(id);
            if (id.find('%') == std::string::npos) {
                if (!table->contains(id)) missing.insert(id + " (" + it->path().string() + ")");
                continue;
            }
            // Turns the printf format into a pattern: an id like ITEM_%d or ITEM_%02d becomes
            // ITEM_-?[0-9]+, which ITEM_3 satisfies. The match must cover the whole key, and one
            // matching key is enough.
            std::regex produced(std::regex_replace(id, std::regex("%[0-9]*d"), "-?[0-9]+"));
            bool any = false;
            for (const std::string& k : keys) any = any || std::regex_match(k, produced);
            if (!any) missing.insert(id + " (" + it->path().string() + ")");
        }
    }
    // Failures are collected first and reported together, so a single run names every id that
    // lacks a text along with its file.
    for (const std::string& m : missing) ADD_FAILURE() << "text id without a text: " << m;
    StringUtils::purgeStringUtils();
}

// The shipped tables parse and hold the result-code texts.
TEST(ShippedTextTablesTest, ResultCodeTextsAreShipped) {
    testsupport::FileEnv env((std::filesystem::path(HUZI_SOURCE_DIR) / "assets").string());
    StringUtils::purgeStringUtils();
    // Nothing is loaded explicitly; the first lookup brings in the hall's file, so these texts
    // have to come from there.
    for (unsigned code :
         {1000u,  1001u,  1010u,  1011u,  1020u,  10000u, 10100u, 60017u, 60019u, 60021u, 60023u, 60027u,
          60035u, 60038u, 60039u, 60040u, 60043u, 60050u, 60060u, 60061u, 60078u, 60087u, 60101u, 80900u}) {
        const char* text = StringUtils::getReturnString(code);
        // Null would mean the code is unknown and must stop the test before the string comparison.
        // An empty text only fails that code, and the loop goes on.
        ASSERT_NE(text, nullptr);
        EXPECT_STRNE(text, "") << code;
    }
    StringUtils::purgeStringUtils();
}

}  // namespace
