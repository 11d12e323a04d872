/*
 * Tests how native code calls into a scriptable host, where a method is found by class, name and
 * JNI signature. A test installs a constant or a handler, calls it through the typed call
 * functions, then reads back the value, the call record or the mismatch count. The signature
 * parser and the method catalogue are checked on their own, and the push test installs a set of
 * handlers that keep state. The activity test covers the other direction, an event raised on a
 * host thread and run by the main loop. The bridge, activity and push objects are singletons, so
 * state has to be cleared around each use.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/Director.h"
#include "host/HostActivity.h"
#include "host/HostBridge.h"
#include "host/HostCatalogue.h"
#include "host/HostClasses.h"
#include "host/HostPush.h"

namespace {

using eng::HostArgs;
using eng::HostBridge;
using eng::HostValue;

const char* const kMain = eng::kHostCommonActivity;

// The bridge is shared by the whole process, so it is reset on both sides of a test: before, to
// drop what others installed, and after, because handlers may capture locals of the test that has
// ended.
class HostBridgeTest : public ::testing::Test {
protected:
    void SetUp() override { bridge()->reset(); }
    void TearDown() override { bridge()->reset(); }
    static HostBridge* bridge() { return HostBridge::getInstance(); }
};

// Makes the same five calls twice, before and after results are installed. The fallbacks differ
// from the installed values, so each answer shows which path it came from.
TEST_F(HostBridgeTest, AbsentMethodGivesTheFallbackAndASetOneItsValue) {
    HostBridge* b = bridge();
    EXPECT_EQ(b->callString(kMain, "getClientChannelId", "()Ljava/lang/String;", {}, "100001"), "100001");
    EXPECT_EQ(b->callInt(kMain, "getNetWorkType", "()I", {}, 0), 0);
    EXPECT_FALSE(b->callBool(kMain, "isNetworkConnected", "()Z", {}, false));
    EXPECT_EQ(b->callFloat(kMain, "getAvailableExternalMemorySize", "()F", {}, 0.0f), 0.0f);
    EXPECT_FALSE(b->callVoid(kMain, "terminateProcess", "()V"));
    // A call that finds no method leaves no record, which is why the count further down is 5 and
    // not 10.
    EXPECT_TRUE(b->calls().empty());

    ASSERT_TRUE(b->setResult(kMain, "getClientChannelId", "()Ljava/lang/String;", HostValue::ofString("300042")));
    ASSERT_TRUE(b->setResult(kMain, "getNetWorkType", "()I", HostValue::ofInt(2)));
    ASSERT_TRUE(b->setResult(kMain, "isNetworkConnected", "()Z", HostValue::ofBool(true)));
    ASSERT_TRUE(b->setResult(kMain, "getAvailableExternalMemorySize", "()F", HostValue::ofFloat(812.5f)));
    // A void method has no value to return, so it is installed with null; callVoid then reports
    // true to say that the method was found.
    ASSERT_TRUE(b->setResult(kMain, "terminateProcess", "()V", HostValue::null()));

    EXPECT_EQ(b->callString(kMain, "getClientChannelId", "()Ljava/lang/String;", {}, "100001"), "300042");
    EXPECT_EQ(b->callInt(kMain, "getNetWorkType", "()I", {}, 0), 2);
    EXPECT_TRUE(b->callBool(kMain, "isNetworkConnected", "()Z", {}, false));
    EXPECT_EQ(b->callFloat(kMain, "getAvailableExternalMemorySize", "()F", {}, 0.0f), 812.5f);
    EXPECT_TRUE(b->callVoid(kMain, "terminateProcess", "()V"));
    EXPECT_EQ(b->calls().size(), 5u);
    EXPECT_EQ(b->callCount(kMain, "terminateProcess", "()V"), 1u);
}

// Only the one-argument overload on the push class is installed. The same name with another
// signature, or on another class, must not reach it.
TEST_F(HostBridgeTest, MethodsAreKeyedBySignatureAsWellAsName) {
    HostBridge* b = bridge();
    ASSERT_TRUE(b->setResult(eng::kHostPushUtils, "registerPush", "(Ljava/lang/String;)V", HostValue::null()));
    EXPECT_FALSE(b->callVoid(eng::kHostPushUtils, "registerPush", "()V"));
    EXPECT_TRUE(b->callVoid(eng::kHostPushUtils, "registerPush", "(Ljava/lang/String;)V", {HostValue::ofString("7")}));
    EXPECT_FALSE(
        b->callVoid(eng::kHostGameActivity, "registerPush", "(Ljava/lang/String;)V", {HostValue::ofString("7")}));
}

TEST_F(HostBridgeTest, HandlerSeesTheArgumentsAndCallsAreRecordedInOrder) {
    HostBridge* b = bridge();
    // The handler indexes its first argument without a size check. It can do so because the bridge
    // compares the arguments with the signature before it runs a handler.
    b->setMethod(kMain, "MD5", "(Ljava/lang/String;)Ljava/lang/String;",
                 [](const HostArgs& a) { return HostValue::ofString("md5:" + a[0].s); });
    b->setMethod(kMain, "share", "(Ljava/util/Hashtable;IZ)V", [](const HostArgs&) { return HostValue::null(); });

    EXPECT_EQ(b->callString(kMain, "MD5", "(Ljava/lang/String;)Ljava/lang/String;", {HostValue::ofString("abc")}, ""),
              "md5:abc");
    // Kept in a variable so that the recorded arguments can be compared with exactly what was
    // passed, table contents included.
    HostArgs shareArgs = {HostValue::ofTable({{"title", "t"}, {"url", "u"}}), HostValue::ofInt(23),
                          HostValue::ofBool(true)};
    EXPECT_TRUE(b->callVoid(kMain, "share", "(Ljava/util/Hashtable;IZ)V", shareArgs));
    // A null table is a valid reference argument.
    EXPECT_TRUE(b->callVoid(kMain, "share", "(Ljava/util/Hashtable;IZ)V",
                            {HostValue::null(), HostValue::ofInt(1), HostValue::ofBool(false)}));

    auto calls = b->calls();
    // The record holds calls in the order they were made: MD5, then share with a table, then share
    // with null.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].method, "MD5");
    EXPECT_EQ(calls[0].args[0].s, "abc");
    EXPECT_EQ(calls[1].args, shareArgs);
    EXPECT_EQ(calls[2].args[0].kind, HostValue::Kind::Null);
    // Clears the record and not the installed methods, unlike a reset.
    b->clearCalls();
    EXPECT_TRUE(b->calls().empty());
}

// Covers three places where kinds are checked: when a constant is installed, when a call passes
// its arguments, and when a handler returns.
TEST_F(HostBridgeTest, ArgumentsOrResultsThatDoNotFitTheSignatureAreRefused) {
    HostBridge* b = bridge();
    // A constant of the wrong kind is not installed.
    EXPECT_FALSE(b->setResult(kMain, "getNetWorkType", "()I", HostValue::ofString("2")));
    // The refused constant must leave nothing behind, or later calls would find a method that
    // cannot answer.
    EXPECT_FALSE(b->hasMethod(kMain, "getNetWorkType", "()I"));
    // This signature has no closing parenthesis and no result type, so it does not parse and
    // nothing can be installed under it.
    EXPECT_FALSE(b->setResult(kMain, "broken", "(I", HostValue::null()));

    // The installed answer is true and the fallback is false, so a false below proves that the
    // call was refused.
    b->setResult(kMain, "isInstalled", "(Ljava/lang/String;)Z", HostValue::ofBool(true));
    EXPECT_FALSE(b->callBool(kMain, "isInstalled", "(Ljava/lang/String;)Z", {HostValue::ofInt(3)}, false));
    // Too few arguments are refused just like an argument of the wrong kind.
    EXPECT_FALSE(b->callBool(kMain, "isInstalled", "(Ljava/lang/String;)Z", {}, false));
    // A handler answering the wrong kind gives the fallback as well.
    b->setMethod(kMain, "getUpdateType", "()I", [](const HostArgs&) { return HostValue::ofBool(true); });
    EXPECT_EQ(b->callInt(kMain, "getUpdateType", "()I", {}, -7), -7);
    // Counts the two calls with unsuitable arguments and the one unsuitable handler result. The
    // two refused setResult calls are not part of it: 2 + 1 = 3.
    EXPECT_EQ(b->mismatchCount(), 3u);
}

// The outer handler asks the bridge for 19 and adds 1, giving 20. This would hang if the bridge
// held a non-recursive lock while running a handler.
TEST_F(HostBridgeTest, AHandlerMayCallTheBridgeAgain) {
    HostBridge* b = bridge();
    b->setResult(kMain, "getSysVersion", "()I", HostValue::ofInt(19));
    b->setMethod(kMain, "getVersionCode", "()I", [b](const HostArgs&) {
        return HostValue::ofInt(b->callInt(kMain, "getSysVersion", "()I", {}, 0) + 1);
    });
    EXPECT_EQ(b->callInt(kMain, "getVersionCode", "()I", {}, 0), 20);
}

TEST(HostSignature, ParsesArgumentAndResultKinds) {
    using K = HostValue::Kind;
    // One row of the parser table. When valid is false the remaining expectations are placeholders
    // and are not compared.
    struct Case {
        const char* sig;
        bool valid;
        std::vector<K> args;
        K result;
        bool isVoid;
    };
    // Rows cover primitives, strings, the string table and other references. An array counts as
    // one Object whatever its element type, so "([BD)[I" has two arguments, Object and Double. The
    // invalid rows include a missing result, void as an argument, an empty class name, a class
    // name without its semicolon, text after the result and an unknown letter.
    const Case cases[] = {
        {"()V", true, {}, K::Null, true},
        {"(IIIII)V", true, {K::Int, K::Int, K::Int, K::Int, K::Int}, K::Null, true},
        {"(Ljava/lang/String;Ljava/lang/String;IF)F", true, {K::String, K::String, K::Int, K::Float}, K::Float, false},
        {"(Ljava/util/Hashtable;IZ)V", true, {K::StringTable, K::Int, K::Bool}, K::Null, true},
        {"(J)V", true, {K::Long}, K::Null, true},
        {"()Lcom/ruvex/mobile/common/VersionInfo;", true, {}, K::Object, false},
        {"([BD)[I", true, {K::Object, K::Double}, K::Object, false},
        {"", false, {}, K::Null, true},
        {"()", false, {}, K::Null, true},
        {"(V)V", false, {}, K::Null, true},
        {"(L;)V", false, {}, K::Null, true},
        {"(Ljava/lang/String)V", false, {}, K::Null, true},
        {"()VV", false, {}, K::Null, true},
        {"(Q)V", false, {}, K::Null, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sig);
        auto s = eng::HostSignature::parse(c.sig);
        EXPECT_EQ(s.valid, c.valid);
        // The loop goes on to the next row here, since the fields of a failed parse carry no
        // promise.
        if (!c.valid) continue;
        EXPECT_EQ(s.args, c.args);
        EXPECT_EQ(s.result, c.result);
        EXPECT_EQ(s.returnsVoid, c.isVoid);
    }
}

// Guards the catalogue as data: a mistyped signature or a repeated entry fails here, with the
// entry named by the trace.
TEST(HostCatalogue, EveryEntryIsWellFormedAndUnique) {
    const auto& list = eng::hostCatalogue();
    EXPECT_GE(list.size(), 70u);
    std::set<std::string> keys;
    for (const auto& m : list) {
        SCOPED_TRACE(std::string(m.cls) + "." + m.method + m.sig);
        auto sig = eng::HostSignature::parse(m.sig);
        ASSERT_TRUE(sig.valid);
        // The value given for a missing method must fit the declared result. Null is also
        // accepted, even where the result is a primitive.
        EXPECT_TRUE(sig.acceptsResult(m.missing) || m.missing.kind == HostValue::Kind::Null);
        // insert reports false in second when the key is already there, so a duplicate of class,
        // name and signature fails. Overloads differ in signature and pass.
        EXPECT_TRUE(keys.insert(std::string(m.cls) + "|" + m.method + "|" + m.sig).second);
    }
    const auto* channel = eng::findHostMethod(kMain, "getClientChannelId", "()Ljava/lang/String;");
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->missing.s, "100001");
    const auto* sdk = eng::findHostMethod(kMain, "getPluginUsingSDKName", "()Ljava/lang/String;");
    ASSERT_NE(sdk, nullptr);
    EXPECT_EQ(sdk->missing.s, "commonsdk");
    EXPECT_NE(eng::findHostMethod(eng::kHostWebViewHelper, "setWebViewRect", "(IIIII)V"), nullptr);
    // A lookup with a signature that is not listed gives null and does not settle for a match on
    // the name.
    EXPECT_EQ(eng::findHostMethod(kMain, "getImei", "()I"), nullptr);
}

TEST(HostActivity, EventsRaisedOnAHostThreadRunOnTheMainThreadAtTheNextFrame) {
    auto* activity = eng::HostActivity::getInstance();
    activity->clearEvents();
    const auto mainThread = std::this_thread::get_id();
    // Atomic because the callback would run on the host thread if the activity failed to queue it.
    std::atomic<int> ran{0};
    std::thread::id ranOn;

    std::thread host([&] {
        activity->deliver("battery", [&] {
            ranOn = std::this_thread::get_id();
            ++ran;
        });
    });
    // Joining first makes sure the event has been raised, so a count of 0 means that it is waiting
    // and not that the thread has yet to start.
    host.join();
    EXPECT_EQ(ran.load(), 0);
    EXPECT_EQ(activity->raisedEvents(), std::vector<std::string>{"battery"});
    EXPECT_TRUE(activity->deliveredEvents().empty());

    // One pass of the main loop stands for the next frame. It runs the queued callback on this
    // thread and moves the event into the delivered list.
    eng::Director::getInstance()->mainLoop();
    EXPECT_EQ(ran.load(), 1);
    EXPECT_EQ(ranOn, mainThread);
    EXPECT_EQ(activity->deliveredEvents(), std::vector<std::string>{"battery"});
    activity->clearEvents();
}

TEST_F(HostBridgeTest, PushStandInKeepsRegistrationAccountAndTags) {
    auto* push = eng::HostPush::getInstance();
    // Push state lives in its own singleton, which the fixture does not reset.
    push->reset();
    HostBridge* b = bridge();
    const char* cls = eng::kHostPushUtils;
    // Without the stand-in the calls find nothing.
    EXPECT_FALSE(b->callVoid(cls, "registerPush", "()V"));

    // Installs the push handlers on the bridge; from here on the same registerPush call succeeds.
    push->install(b);
    EXPECT_TRUE(b->callVoid(cls, "registerPush", "()V"));
    EXPECT_TRUE(push->isRegistered());
    EXPECT_EQ(push->account(), "");
    b->callVoid(cls, "registerPush", "(Ljava/lang/String;)V", {HostValue::ofString("10086")});
    EXPECT_EQ(push->account(), "10086");
    b->callVoid(cls, "setTag", "(Ljava/lang/String;)V", {HostValue::ofString("vip")});
    b->callVoid(cls, "setTag", "(Ljava/lang/String;)V", {HostValue::ofString("huzi")});
    b->callVoid(cls, "deleteTag", "(Ljava/lang/String;)V", {HostValue::ofString("vip")});
    // Two tags were added and one deleted, so only the second remains.
    EXPECT_EQ(push->tags(), std::set<std::string>{"huzi"});
    b->callVoid(cls, "enableDebug", "(Z)V", {HostValue::ofBool(true)});
    EXPECT_TRUE(push->isDebug());
    b->callVoid(cls, "unregisterPush", "()V");
    EXPECT_FALSE(push->isRegistered());
    // Counts registerPush calls, one without and one with an account. Unregistering does not lower
    // it.
    EXPECT_EQ(push->registrations(), 2);
    push->reset();
}

}  // namespace
