/*
 * Saves text and JSON through the static file helpers, reads them back, and checks which of two
 * places a bare name is read from. FileEnv sets up the folders and must exist before a helper
 * touches a file, since the helpers take no folder argument. The parsing and string helpers need
 * no folders and run without one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/Charset.h"
#include "tests/support/FileEnv.h"

namespace {

TEST(SimpleFileOperatorTest, SaveAndLoadTextAndJson) {
    testsupport::FileEnv env;
    // The length 3 keeps the embedded NUL; from the bare literal the string would end after the a,
    // and the test would not show that binary text survives.
    ASSERT_TRUE(SimpleFileOperator::saveToFile("note.txt", std::string("a\0b", 3)));
    EXPECT_EQ(testsupport::FileEnv::read(env.writable() + "note.txt"), std::string("a\0b", 3));
    EXPECT_EQ(SimpleFileOperator::loadFromFile("note.txt"), std::string("a\0b", 3));

    Json::Value v;
    v["uid"] = 42;
    v["list"].append("x");
    ASSERT_TRUE(SimpleFileOperator::saveToFile("record.json", v));
    const Json::Value back = SimpleFileOperator::loadJsonFromFile("record.json");
    EXPECT_EQ(back["uid"].asInt(), 42);
    EXPECT_EQ(back["list"][0].asString(), "x");
    // Saving again replaces the file whole, leaving no temporary file.
    ASSERT_TRUE(SimpleFileOperator::saveToFile("record.json", std::string("[]")));
    EXPECT_TRUE(SimpleFileOperator::loadJsonFromFile("record.json").isArray());
    int files = 0;
    // directory_iterator does not descend, and each regular file adds 1, so 2 stands for note.txt
    // and record.json.
    for (const auto& e : std::filesystem::directory_iterator(env.writable())) files += e.is_regular_file();
    EXPECT_EQ(files, 2);
    EXPECT_FALSE(SimpleFileOperator::saveToFile("", "x"));
    EXPECT_FALSE(SimpleFileOperator::saveToFile("missing-dir/x.txt", "x"));
}

TEST(SimpleFileOperatorTest, PackedFilesComeFirstThenTheWritableFolder) {
    testsupport::FileEnv env;
    env.resource("norle/both.txt", "packed");
    env.writableFile("both.txt", "written");
    env.writableFile("only.txt", "written only");
    EXPECT_EQ(SimpleFileOperator::loadFromFile("both.txt"), "packed");
    EXPECT_EQ(SimpleFileOperator::loadFromFile("only.txt"), "written only");
    EXPECT_EQ(SimpleFileOperator::loadFromFile("absent.txt"), "");
    EXPECT_EQ(SimpleFileOperator::loadFromFile(nullptr), "");
}

TEST(SimpleFileOperatorTest, JsonFromText) {
    // Objects and arrays are kept; a bare 42 or a quoted string is valid JSON yet comes back null,
    // just like broken text.
    struct Case {
        const char* text;
        bool isNull;
    } cases[] = {{"{\"a\": 1}", false}, {"[1, 2]", false}, {"42", true}, {"\"text\"", true}, {"", true},
                 {"{broken", true},     {"null", true}};
    for (const Case& c : cases) {
        EXPECT_EQ(SimpleFileOperator::loadJsonFromString(c.text).isNull(), c.isNull) << c.text;
    }
    EXPECT_EQ(SimpleFileOperator::encryptString("plain", "key"), "plain");
    EXPECT_EQ(SimpleFileOperator::decryptString("plain", "key"), "plain");
}

}  // namespace
