/*
 * Tests file lookup, reading, atomic writing and the key-value settings store against real files
 * in a temporary folder. FileUtils is one shared instance, so the fixture saves its paths, points
 * it at the temporary folder and puts the old paths back afterwards. UserDefaultTest builds on
 * that fixture and also purges the settings instance, so that each test loads its settings from
 * its own writable folder. Within a test, purge() followed by getInstance() forces a fresh read
 * from disk, which is how persistence and crash behaviour are observed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"
#include "engine/tests/TempDir.h"

namespace {

// Makes the parent folders first, because an ofstream does not create them. The stream is a
// temporary, so the file is flushed and closed when the statement ends and can be read at once.
void writeFile(const std::string& path, const std::string& data) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << data;
}

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fu = eng::FileUtils::getInstance();
        // Taken before anything is changed, since the instance outlives this test and later tests
        // would inherit the paths.
        savedPaths = fu->getSearchPaths();
        savedRoot = fu->getResourceRoot();
        savedWritable = fu->getWritablePath();
        fu->setResourceRoot(dir.path() + "res");
        // The order matters to the lookup test: game stands before norle/854x480, and norle is
        // also the parent of the latter.
        fu->setSearchPaths({"norle", "game", "norle/854x480"});
    }
    void TearDown() override {
        fu->setSearchPaths(savedPaths);
        fu->setResourceRoot(savedRoot);
        fu->setWritablePath(savedWritable);
    }
    // As a member it lives until after TearDown, so the old paths are back in place before it
    // goes.
    engtest::TempDir dir;
    eng::FileUtils* fu = nullptr;
    std::vector<std::string> savedPaths;
    std::string savedRoot, savedWritable;
};

TEST_F(FileUtilsTest, ResolvesThroughSearchPathsInOrderThenRoot) {
    const std::string res = dir.path() + "res/";
    writeFile(res + "game/a.png", "game");
    writeFile(res + "norle/854x480/a.png", "small");
    writeFile(res + "norle/854x480/b.png", "b");
    writeFile(res + "top.json", "{}");
    writeFile(res + "norle/sub/c.txt", "c");

    struct Case {
        const char* name;
        std::string expected;
    };
    // Each name is tried under norle, game, norle/854x480 and then the root. a.png is not in
    // norle, so the copy in game wins over the one in norle/854x480. The name norle does match
    // something under the root, but a folder gives the empty string.
    const Case cases[] = {
        {"a.png", res + "game/a.png"},  // earlier search path wins
        {"b.png", res + "norle/854x480/b.png"},
        {"top.json", res + "top.json"},          // the root itself comes last
        {"sub/c.txt", res + "norle/sub/c.txt"},  // names may hold folders
        {"missing.png", ""},
        {"", ""},
        {"norle", ""},  // folders are not files
    };
    for (const auto& c : cases) EXPECT_EQ(fu->fullPathForFilename(c.name), c.expected) << c.name;

    EXPECT_TRUE(fu->isFileExist("a.png"));
    EXPECT_FALSE(fu->isFileExist("missing.png"));
    // Absolute names are taken as they are.
    EXPECT_EQ(fu->fullPathForFilename(res + "top.json"), res + "top.json");
    // An absolute name that does not exist gives the empty string too, with no search for it
    // elsewhere.
    EXPECT_EQ(fu->fullPathForFilename(res + "nope.json"), "");

    // The path is added before its folder exists, and a file written there afterwards is still
    // found.
    fu->addSearchPath("extra");
    writeFile(res + "extra/d.txt", "d");
    EXPECT_EQ(fu->getSearchPaths().back(), "extra");
    EXPECT_EQ(fu->fullPathForFilename("d.txt"), res + "extra/d.txt");
}

TEST_F(FileUtilsTest, ReadsWholeBinaryFilesAndReportsFailure) {
    // The explicit length of 6 keeps the zero byte; without it the string would end after the
    // first letter. The line-end bytes would show up any text-mode translation.
    const std::string bytes("a\0b\xff\n\r", 6);
    writeFile(dir.path() + "res/game/bin.dat", bytes);
    bool ok = false;
    EXPECT_EQ(fu->getFileData("bin.dat", &ok), bytes);
    EXPECT_TRUE(ok);
    // A missing file and an empty one both give an empty string, so only the flag tells them
    // apart. It is still true from the read above, so the failed read has to clear it.
    EXPECT_EQ(fu->getFileData("none.dat", &ok), "");
    EXPECT_FALSE(ok);
    writeFile(dir.path() + "res/game/empty.dat", "");
    EXPECT_EQ(fu->getFileData("empty.dat", &ok), "");
    EXPECT_TRUE(ok);
}

TEST_F(FileUtilsTest, WritesAtomicallyIntoTheWritableFolder) {
    fu->setWritablePath(dir.path() + "w");
    // Setting the path creates the folder and adds the closing slash, so file names can be
    // appended directly.
    EXPECT_EQ(fu->getWritablePath(), dir.path() + "w/");
    ASSERT_TRUE(fu->isDirectoryExist(dir.path() + "w"));

    const std::string target = fu->getWritablePath() + "out.bin";
    ASSERT_TRUE(fu->writeFileAtomically(target, "first"));
    // The second write replaces the first completely, embedded zero byte included.
    ASSERT_TRUE(fu->writeFileAtomically(target, std::string("sec\0nd", 6)));
    EXPECT_EQ(fu->getFileData(target), std::string("sec\0nd", 6));
    // No temporary file is left behind.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(fu->getWritablePath())) {
        (void)e;
        ++files;
    }
    // Two writes to one target leave one file, so neither left a second name in the folder.
    EXPECT_EQ(files, 1);
    // A folder that does not exist cannot be written to, and says so.
    EXPECT_FALSE(fu->writeFileAtomically(dir.path() + "no/such/dir/f", "x"));
    // The target is the folder itself, which cannot be replaced by a file.
    EXPECT_FALSE(fu->writeFileAtomically(fu->getWritablePath(), "x"));
}

// What an interrupted atomic write leaves is recognised by its name and
// removed; nothing else is.
TEST_F(FileUtilsTest, TemporaryFilesOfInterruptedWritesAreRemoved) {
    const std::string w = dir.path() + "w/";
    const std::string mark = eng::FileUtils::kTemporaryMark;
    // Both end in the mark plus six letters or digits. The second lies in a subfolder, so the scan
    // has to go below the given folder.
    const std::string orphans[] = {w + "settings.dat" + mark + "AbC123", w + ".checkinRecord/r.json" + mark + "zz09ZZ"};
    // Near misses: no mark at all, a suffix of three characters instead of six, a suffix with a
    // dash in it, and an ordinary file inside a folder whose own name has the temporary form.
    const std::string kept[] = {w + "settings.dat", w + "notes" + mark + "abc", w + "old.tmpAbC123",
                                w + "settings.dat" + mark + "AbC12-", w + "dir" + mark + "AAAAAA/inside"};
    for (const std::string& f : orphans) writeFile(f, "x");
    for (const std::string& f : kept) writeFile(f, "x");
    writeFile(dir.path() + "outside", "x");
    std::filesystem::create_symlink(dir.path() + "outside", w + "link" + mark + "BBBBBB");

    // Exactly the two orphans count. The link has a matching name but is not counted, and the file
    // it points to must survive.
    EXPECT_EQ(fu->removeTemporaryFiles(w), 2);
    for (const std::string& f : orphans) EXPECT_FALSE(std::filesystem::exists(f)) << f;
    for (const std::string& f : kept) EXPECT_TRUE(std::filesystem::exists(f)) << f;
    EXPECT_TRUE(std::filesystem::exists(dir.path() + "outside"));
    EXPECT_EQ(fu->removeTemporaryFiles(dir.path() + "missing"), 0);

    // The writer's own temporary names are of that form.
    fu->setWritablePath(w);
    EXPECT_TRUE(eng::FileUtils::isTemporaryName("settings.dat" + mark + "a1B2c3"));
    // A name that begins with the mark has no target name before it, so it is not recognised.
    EXPECT_FALSE(eng::FileUtils::isTemporaryName(mark + "a1B2c3"));
}

class UserDefaultTest : public FileUtilsTest {
protected:
    void SetUp() override {
        FileUtilsTest::SetUp();
        // The path must be set before the purge, so that the next getInstance() works with the
        // settings file in this folder.
        fu->setWritablePath(dir.path() + "w");
        eng::UserDefault::purge();
    }
    void TearDown() override {
        // Drops the instance while the temporary path is still set, so it does not carry this
        // test's values into the next.
        eng::UserDefault::purge();
        FileUtilsTest::TearDown();
    }
};

TEST_F(UserDefaultTest, TypedValuesWithDefaultsRoundTripThroughTheFile) {
    auto* ud = eng::UserDefault::getInstance();
    EXPECT_EQ(ud->getIntegerForKey("norle_run_count", 7), 7);
    EXPECT_FLOAT_EQ(ud->getFloatForKey("background_vol", 0.5f), 0.5f);
    EXPECT_EQ(ud->getStringForKey("area.name", "none"), "none");
    EXPECT_TRUE(ud->getBoolForKey("flag", true));

    ud->setIntegerForKey("norle_run_count", -42);
    ud->setFloatForKey("background_vol", 0.3f);
    ud->setDoubleForKey("d", 0.1);
    ud->setBoolForKey("tagsTaskMoveDeposit", true);
    // Tab separates key from value and each entry takes one line, so a tab, a newline and a
    // closing backslash inside a value must be escaped to come back intact.
    ud->setStringForKey("area.name", "\xe6\xb9\x96\tline\nnext\\");
    ud->setStringForKey("key with\ttab", "");
    ASSERT_TRUE(ud->flush());

    eng::UserDefault::purge();
    ud = eng::UserDefault::getInstance();
    EXPECT_EQ(ud->getIntegerForKey("norle_run_count", 0), -42);
    // Compared exactly, not approximately: the text form must hold enough digits to restore the
    // same float, and likewise the double below.
    EXPECT_EQ(ud->getFloatForKey("background_vol", 0), 0.3f);
    EXPECT_EQ(ud->getDoubleForKey("d", 0), 0.1);
    EXPECT_TRUE(ud->getBoolForKey("tagsTaskMoveDeposit", false));
    EXPECT_EQ(ud->getStringForKey("area.name"), "\xe6\xb9\x96\tline\nnext\\");
    EXPECT_TRUE(ud->hasKey("key with\ttab"));
    // A stored empty string is a value, so the default is not used.
    EXPECT_EQ(ud->getStringForKey("key with\ttab", "def"), "");
    // A value of another type gives the default.
    EXPECT_EQ(ud->getIntegerForKey("area.name", 5), 5);
}

TEST_F(UserDefaultTest, CrashBetweenFlushesKeepsTheLastFlushedValues) {
    auto* ud = eng::UserDefault::getInstance();
    ud->setIntegerForKey("screen_bright", 100);
    ud->setStringForKey("checkinkeylast", "20240101");
    ASSERT_TRUE(ud->flush());
    ud->setIntegerForKey("screen_bright", 200);
    ud->setStringForKey("remindupdate", "1");
    // The process dies here: no flush, and a half written temporary file.
    writeFile(ud->getFilePath() + eng::FileUtils::kTemporaryMark + "AbC123", "#settings 1\nscreen_bri");
    // purge() drops the unflushed changes without writing them. The next instance therefore reads
    // 100, not 200, and ignores the half written file next to the real one.
    eng::UserDefault::purge();

    ud = eng::UserDefault::getInstance();
    EXPECT_EQ(ud->getIntegerForKey("screen_bright", 0), 100);
    EXPECT_EQ(ud->getStringForKey("checkinkeylast"), "20240101");
    EXPECT_FALSE(ud->hasKey("remindupdate"));
}

TEST_F(UserDefaultTest, ASettingsFileThatCannotBeWrittenIsLoggedOnce) {
    auto* ud = eng::UserDefault::getInstance();
    // A folder in the file's place: the rename over it fails.
    std::filesystem::create_directories(ud->getFilePath() + "/blocked");
    std::vector<std::string> lines;
    const eng::LogSink previous = eng::setLogSink([&](const std::string& l) { lines.push_back(l); });
    ud->setIntegerForKey("screen_bright", 1);
    EXPECT_FALSE(ud->flush());
    // The same failure again adds no second line to the log.
    EXPECT_FALSE(ud->flush());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(ud->getFilePath()), std::string::npos) << lines[0];
    // After a good flush a new failure is told again.
    std::filesystem::remove_all(ud->getFilePath());
    EXPECT_TRUE(ud->flush());
    // The good file has to go first, so that a folder can take its name.
    std::filesystem::remove(ud->getFilePath());
    std::filesystem::create_directories(ud->getFilePath() + "/blocked");
    EXPECT_FALSE(ud->flush());
    eng::setLogSink(previous);
    // One line for each run of failures: the successful flush in between made the store report
    // again.
    EXPECT_EQ(lines.size(), 2u);
}

TEST_F(UserDefaultTest, DamagedOrForeignFileStartsEmptyWithoutCrashing) {
    const std::string path = fu->getWritablePath() + eng::UserDefault::fileName();
    // The first text lacks the header line. The second has it, followed by a line without a tab, a
    // key with an unknown escape, one good entry and a key that ends in a lone backslash.
    const std::string contents[] = {
        std::string("garbage\0\xff", 9),
        "#settings 1\nno tab here\nbad\\qescape\tx\ngood\t1\ntrailing\\\t2",
    };
    writeFile(path, contents[0]);
    eng::UserDefault::purge();
    EXPECT_FALSE(eng::UserDefault::getInstance()->hasKey("garbage"));

    writeFile(path, contents[1]);
    // reload() reads the file again into the existing instance, so no purge is needed here.
    eng::UserDefault::getInstance()->reload();
    auto* ud = eng::UserDefault::getInstance();
    // Bad lines are skipped one at a time: the good entry is kept although damaged lines stand
    // before and after it.
    EXPECT_EQ(ud->getIntegerForKey("good", 0), 1);
    EXPECT_FALSE(ud->hasKey("no tab here"));
    EXPECT_FALSE(ud->hasKey("trailing"));
}

}  // namespace
