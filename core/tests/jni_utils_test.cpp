/*
 * Drives the JniUtils functions against a HostBridge that plays the Java side. A test installs
 * answers by class, method and signature, calls the bridge functions, then compares the results
 * and the calls the host recorded; without an answer the functions must give their fallbacks.
 * Traffic the other way goes through the exported Java_ functions, whose events wait until
 * Director::mainLoop runs a frame on the main thread. The host is one shared object, so the
 * fixture resets it around each test, while the pay-page flag is state that carries over from one
 * JniUtils call to the next.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "core/JniUtils.h"
#include "engine/Director.h"
#include "engine/NotificationCenter.h"
#include "host/HostBridge.h"
#include "host/HostCatalogue.h"
#include "host/HostClasses.h"

namespace {

using eng::HostBridge;
using eng::HostValue;

const char* const kMain = eng::kHostCommonActivity;

// The bridge is shared by all tests, so it is reset on both sides of a test: a leftover answer
// would break the checks that expect a method to be missing.
class JniUtilsTest : public ::testing::Test {
protected:
    void SetUp() override { HostBridge::getInstance()->reset(); }
    void TearDown() override {
        HostBridge::getInstance()->reset();
        eng::Director::getInstance()->mainLoop();  // drain the frame's texts
    }
    // setResult must accept the class, method and signature, or the test would go on to measure a
    // fallback. ASSERT_TRUE only leaves this helper, not the calling test, which still runs on
    // after a failure.
    static void set(const char* method, const char* sig, HostValue v, const char* cls = kMain) {
        ASSERT_TRUE(HostBridge::getInstance()->setResult(cls, method, sig, std::move(v))) << method;
    }
    static std::size_t calls(const char* method, const char* sig, const char* cls = kMain) {
        return HostBridge::getInstance()->callCount(cls, method, sig);
    }
};

// One getter that returns text: the host method it should ask, the call itself, and in missing the
// fallback it must give when the host has no usable answer.
struct TextCase {
    const char* method;
    std::function<std::string()> call;
    const char* missing;
};

TEST_F(JniUtilsTest, TextGettersFallBackAndPassTheHostsText) {
    // Wrapping each result in std::string compares by content and lets the getters share one
    // table. Two fallbacks are not empty: 100001 for the channel id and commonsdk for the plugin
    // SDK.
    const TextCase cases[] = {
        {"getPhoneModel", [] { return std::string(JniUtils_getPhoneModel()); }, ""},
        {"getPhoneBrand", [] { return std::string(JniUtils_getPhoneBrand()); }, ""},
        {"getPayExtraInfo", [] { return std::string(JniUtils_getPayExtraInfo()); }, ""},
        {"getVersionName", [] { return std::string(JniUtils_getVersionName()); }, ""},
        {"getMD5UUID", [] { return std::string(JniUtils_getMD5UUID()); }, ""},
        {"getClientChannelId", [] { return std::string(JniUtils_getClientChannelId()); }, "100001"},
        {"getTempDir", [] { return std::string(JniUtils_getTempDir()); }, ""},
        {"insideName", [] { return std::string(JniUtils_insideName()); }, ""},
        {"insidePwd", [] { return std::string(JniUtils_insidePwd()); }, ""},
        {"getCommonFilePath", [] { return std::string(JniUtils_getCommonFilePath()); }, ""},
        {"getCommonUslPath", [] { return std::string(JniUtils_getCommonUslPath()); }, ""},
        {"getCurrentPackageName", [] { return std::string(JniUtils_getPackageName()); }, ""},
        {"getPluginUsingSDKName", [] { return std::string(JniUtils_getPluginUsingSDKName()); }, "commonsdk"},
    };
    // Each row takes the same method through three states: missing, answering v- plus the method
    // name, and answering with the wrong type. The distinct texts show that a getter asks its own
    // method and not a neighbour's.
    for (const TextCase& c : cases) {
        EXPECT_EQ(c.call(), c.missing) << c.method;
        set(c.method, "()Ljava/lang/String;", HostValue::ofString(std::string("v-") + c.method));
        EXPECT_EQ(c.call(), std::string("v-") + c.method) << c.method;
        // A host answer of the wrong kind is a failed call: the fallback again.
        HostBridge::getInstance()->setMethod(kMain, c.method, "()Ljava/lang/String;",
                                             [](const eng::HostArgs&) { return HostValue::ofInt(3); });
        EXPECT_EQ(c.call(), c.missing) << c.method;
    }
    // Texts taking an argument pass it on.
    set("authorizedName", "(I)Ljava/lang/String;", HostValue::ofString("weibo-user"));
    EXPECT_STREQ(JniUtils_authorizedName(1), "weibo-user");
    EXPECT_EQ(HostBridge::getInstance()->callsOf(kMain, "authorizedName", "(I)Ljava/lang/String;")[0].args[0],
              HostValue::ofInt(1));
}

// Int, float and bool getters share this row type, since the values used convert to double without
// loss: 200 stays 200, true becomes 1, and 512.5 is exact in binary.
struct NumberCase {
    const char* method;
    const char* sig;
    HostValue value;
    std::function<double()> call;
};

TEST_F(JniUtilsTest, NumberAndSwitchGettersFallBackToZero) {
    const NumberCase cases[] = {
        {"getScreenBrightness", "()I", HostValue::ofInt(200), [] { return JniUtils_getScreenBrightness(); }},
        {"getSysVersion", "()I", HostValue::ofInt(19), [] { return JniUtils_getSysVer(); }},
        {"getRecommenderID", "()I", HostValue::ofInt(4321), [] { return JniUtils_getRecommenderID(); }},
        {"getVersionCode", "()I", HostValue::ofInt(12), [] { return JniUtils_getVersionCode(); }},
        {"getNetWorkType", "()I", HostValue::ofInt(2), [] { return JniUtils_getNetWorkType(); }},
        {"getUpdateType", "()I", HostValue::ofInt(3), [] { return JniUtils_getUpdateType(); }},
        {"getMobileCarriersID", "()I", HostValue::ofInt(1), [] { return JniUtils_getMobileCarriersID(); }},
        {"getAvailableExternalMemorySize", "()F", HostValue::ofFloat(512.5f),
         [] { return JniUtils_getAvailableExternalMemorySize(); }},
        {"getTextWidth", "(Ljava/lang/String;Ljava/lang/String;IF)F", HostValue::ofFloat(42.0f),
         [] { return JniUtils_getTextWidth("t", "Arial", 20, 100.0f); }},
        {"measureText", "(Ljava/lang/String;Ljava/lang/String;I)F", HostValue::ofFloat(7.0f),
         [] { return JniUtils_measureText("t", "Arial", 20); }},
        {"supportExit", "()Z", HostValue::ofBool(true), [] { return JniUtils_supportExit(); }},
        {"isSimCardSupported", "()Z", HostValue::ofBool(true), [] { return JniUtils_isSimCardSupported(); }},
        {"isSdCardSupported", "()Z", HostValue::ofBool(true), [] { return JniUtils_isSdCardSupported(); }},
        {"isNetworkConnected", "()Z", HostValue::ofBool(true), [] { return JniUtils_isNetworkConnected(); }},
        {"isSimulator", "()Z", HostValue::ofBool(true), [] { return JniUtils_isSimulator(); }},
        {"isMusicEnabled", "()Z", HostValue::ofBool(true), [] { return JniUtils_IsMusicEnabled(); }},
        {"isWeChatInstalled", "()Z", HostValue::ofBool(true), [] { return JniUtils_supportWeChat(); }},
        {"isInstalled", "(Ljava/lang/String;)Z", HostValue::ofBool(true), [] { return JniUtils_isInstalled("p"); }},
        {"ifUpdate", "(Ljava/lang/String;I)Z", HostValue::ofBool(true), [] { return JniUtils_ifUpdate("1.0", 1); }},
        {"isAuthorized", "(I)Z", HostValue::ofBool(true), [] { return JniUtils_isAuthorized(2); }},
        {"onCopyOldPackage", "(Ljava/lang/String;)Z", HostValue::ofBool(true),
         [] { return JniUtils_onCopyOldPackage("/old.apk"); }},
        {"initallApk", "(Ljava/lang/String;)Z", HostValue::ofBool(true), [] { return JniUtils_initallApk("/a"); }},
        {"rename", "(Ljava/lang/String;Ljava/lang/String;)Z", HostValue::ofBool(true),
         [] { return JniUtils_rename("/a", "/b"); }},
    };
    for (const NumberCase& c : cases) {
        EXPECT_EQ(c.call(), 0) << c.method;
        // Every method the bridge calls is one the host catalogue knows.
        EXPECT_NE(eng::findHostMethod(kMain, c.method, c.sig), nullptr) << c.method;
        set(c.method, c.sig, c.value);
        const double expected = c.value.kind == HostValue::Kind::Bool  ? (c.value.b ? 1 : 0)
                                : c.value.kind == HostValue::Kind::Int ? static_cast<double>(c.value.i)
                                                                       : c.value.d;
        EXPECT_DOUBLE_EQ(c.call(), expected) << c.method;
    }
}

TEST_F(JniUtilsTest, IdentifierGettersAlwaysTerminateAndLeaveTheBufferWhenMissing) {
    // These getters share one shape, so plain function pointers are enough. They return nothing,
    // so a caller can learn that an id is missing only from its buffer being unchanged.
    struct Case {
        const char* method;
        void (*call)(char*);
    } cases[] = {{"getWifi", JniUtils_getWifiId},       {"getImei", JniUtils_getImei},
                 {"getImsi", JniUtils_getImsi},         {"getSimSerialNumber", JniUtils_getSimSerialNumber},
                 {"getSystemId", JniUtils_getSystemId}, {"getHallUniqueID", JniUtils_getHallUniqueID}};
    for (const Case& c : cases) {
        char buf[kJniIdBufferSize];
        std::memset(buf, 'q', sizeof buf);
        c.call(buf);  // missing: untouched
        // Compared over its full size because there is no NUL to stop at. A caller must therefore
        // fill its buffer beforehand if it wants to read it as a string after a missing answer.
        EXPECT_EQ(std::string(buf, sizeof buf), std::string(sizeof buf, 'q')) << c.method;

        set(c.method, "()Ljava/lang/String;", HostValue::ofString(std::string(40, '7')));
        c.call(buf);  // a 40-character answer: 31 characters and a NUL
        EXPECT_EQ(std::string(buf), std::string(31, '7')) << c.method;

        // Refilling removes the NUL that the long answer left at index 31, so the next check
        // proves that the short answer brings its own, right after the t.
        std::memset(buf, 'q', sizeof buf);
        set(c.method, "()Ljava/lang/String;", HostValue::ofString("short"));
        c.call(buf);
        EXPECT_STREQ(buf, "short") << c.method;
        c.call(nullptr);  // no buffer: nothing happens
    }
}

TEST_F(JniUtilsTest, VoidCallsReachTheHostWithTheirArguments) {
    JniUtils_setScreenBrightness(30);  // missing: nothing happens
    set("setScreenBrightness", "(I)V", HostValue::null());
    set("openBrowser", "(Ljava/lang/String;)V", HostValue::null());
    set("patch", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", HostValue::null());
    set("share", "(Ljava/util/Hashtable;IZ)V", HostValue::null());
    set("TryLogin", "()V", HostValue::null(), eng::kHostCarrierLogin);
    // The methods are now installed, so this call is recorded; the earlier one reached no method
    // and left no entry, which makes this the one found at index 0 below.
    JniUtils_setScreenBrightness(30);
    JniUtils_openBrowser("http://127.0.0.1/x");
    JniUtils_patch("/old.apk", "/new.apk", "/d.patch");
    std::map<std::string, std::string> content = {{"title", "t"}, {"url", "u"}};
    JniUtils_share(content, 22, true);
    // Null content is allowed and reaches the host as an empty table, not as a null argument; the
    // 23 goes along unchanged.
    JniUtils_share(nullptr, 23, false);
    // TryLogin belongs to the carrier login class, so its answer and its count name that class
    // instead of the default one.
    JniUtils_CmGameLogin();
    HostBridge* b = HostBridge::getInstance();
    EXPECT_EQ(b->callsOf(kMain, "setScreenBrightness", "(I)V")[0].args[0], HostValue::ofInt(30));
    EXPECT_EQ(b->callsOf(kMain, "openBrowser", "(Ljava/lang/String;)V")[0].args[0],
              HostValue::ofString("http://127.0.0.1/x"));
    auto patch = b->callsOf(kMain, "patch", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V");
    ASSERT_EQ(patch.size(), 1u);
    EXPECT_EQ(patch[0].args[2], HostValue::ofString("/d.patch"));
    auto shares = b->callsOf(kMain, "share", "(Ljava/util/Hashtable;IZ)V");
    ASSERT_EQ(shares.size(), 2u);
    EXPECT_EQ(shares[0].args[0], HostValue::ofTable(content));
    EXPECT_EQ(shares[1].args[0], HostValue::ofTable({}));
    EXPECT_EQ(shares[1].args[1], HostValue::ofInt(23));
    EXPECT_EQ(calls("TryLogin", "()V", eng::kHostCarrierLogin), 1u);
    EXPECT_EQ(b->mismatchCount(), 0u);
}

TEST_F(JniUtilsTest, HideBrowserOnlyWhileAPayPageMayBeOpen) {
    set("hideBrowser", "()V", HostValue::null());
    // The pay-page flag must be off on entry. With no pay call made yet, hideBrowser stops inside
    // JniUtils and the host sees nothing, although the method is installed.
    JniUtils_hideBrowser();
    EXPECT_EQ(calls("hideBrowser", "()V"), 0u);
    JniUtils_MD5("text");  // the host lacks MD5: "" and still a pay page
    EXPECT_TRUE(JniUtils_payPageFlag());
    JniUtils_hideBrowser();
    EXPECT_EQ(calls("hideBrowser", "()V"), 1u);
    // The hideBrowser before this one used up the flag, so a repeat without a new pay call sends
    // nothing.
    JniUtils_hideBrowser();
    EXPECT_EQ(calls("hideBrowser", "()V"), 1u);
    // The unary plus turns each lambda into a plain function pointer; two lambdas have different
    // types, and the braced list needs one. Each pass sets the flag and spends it, taking the
    // count from 1 to 3.
    for (auto payCall : {+[] { JniUtils_uppay("x"); }, +[] { JniUtils_makePayParams("x"); }}) {
        payCall();
        JniUtils_hideBrowser();
    }
    EXPECT_EQ(calls("hideBrowser", "()V"), 3u);
    JniUtils_skypay("x");  // not a pay page
    JniUtils_hideBrowser();
    EXPECT_EQ(calls("hideBrowser", "()V"), 3u);
}

TEST_F(JniUtilsTest, VersionInfoReadsTheHostObject) {
    // The three outputs are passed by reference and keep their values unless the host supplies new
    // ones. Packed as hundreds, tens and ones, 123 shows in a single check that none of them
    // changed.
    int a = 1, b = 2, c = 3;
    JniUtils_getVersionInfo(a, b, c);
    EXPECT_EQ(a * 100 + b * 10 + c, 123);  // missing: unchanged
    set("getVersionInfo", "()Lcom/ruvex/mobile/common/VersionInfo;",
        HostValue::ofObject({{"MajorVer", 2}, {"MinorVer", 5}, {"BuildNO", 31}}));
    JniUtils_getVersionInfo(a, b, c);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 5);
    EXPECT_EQ(c, 31);
    set("getVersionInfo", "()Lcom/ruvex/mobile/common/VersionInfo;", HostValue::ofObject({{"MajorVer", 9}}));
    JniUtils_getVersionInfo(a, b, c);
    // Fields are read one by one: MajorVer alone is present, so 9 replaces 2 while 31 remains from
    // the previous answer.
    EXPECT_EQ(a, 9);
    EXPECT_EQ(c, 31);  // a missing field leaves its output
}

// Host events raised on a host thread reach their observers on the main
// thread at the next frame.
TEST_F(JniUtilsTest, HostEventsReachObserversOnTheMainThread) {
    // Acts as the key for the registrations. The callbacks capture this function's locals by
    // reference, so they must be removed under this key before the function returns.
    eng::Ref observer;
    std::thread::id ranOn;
    int battery[2] = {0, 0};
    int wifi[2] = {0, 0};
    std::string patchMessage;
    // Starts at -1 because 0 is a code that the test sends; a start of 0 would hide a lost event.
    int patchCode = -1;
    eng::NotificationCenter* nc = eng::NotificationCenter::getInstance();
    nc->addObserver(
        &observer,
        [&](void* o) {
            // The payload arrives as void*, and the name registered with the callback decides its
            // type: battery, wifi and patch events each carry a struct of their own. The cast must
            // match the name.
            auto* info = static_cast<BatteryChangedInfo*>(o);
            battery[0] = info->first;
            battery[1] = info->second;
            ranOn = std::this_thread::get_id();
        },
        kHallUtilsBattery);
    nc->addObserver(
        &observer,
        [&](void* o) {
            auto* info = static_cast<WifiChangedInfo*>(o);
            wifi[0] = info->first;
            wifi[1] = info->second;
        },
        kHallUtilsWifi);
    nc->addObserver(
        &observer,
        [&](void* o) {
            auto* info = static_cast<PatchResultInfo*>(o);
            patchCode = info->code;
            // Copied here, so the checks after the frame do not depend on how long the payload
            // lives.
            patchMessage = info->message;
        },
        kHallUtilsPatch);

    // Runs the exported functions off the main thread. message is destroyed when this lambda ends,
    // before the frame below runs, so the event must hold its own copy of the text.
    std::thread host([] {
        Java_com_ruvex_mobile_common_CommonActivity_batteryChangeNotify(nullptr, nullptr, 80, 1);
        Java_com_ruvex_mobile_common_CommonActivity_wifiChangeNotify(nullptr, nullptr, 3, 4);
        HostJniString message{std::string(300, 'm')};
        Java_com_ruvex_mobile_common_CommonActivity_onPatchFinishedNotify(nullptr, nullptr, 0, &message);
    });
    // Joining first makes sure that all three events have been raised before the frame below, so
    // the outcome does not depend on timing.
    host.join();
    EXPECT_EQ(battery[0], 0);  // nothing before a frame
    eng::Director::getInstance()->mainLoop();
    // ranOn was taken inside the battery callback; its equality with the test's own thread shows
    // that the observer did not run on the host thread.
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(battery[0], 80);
    EXPECT_EQ(battery[1], 1);
    EXPECT_EQ(wifi[0], 3);
    EXPECT_EQ(wifi[1], 4);
    EXPECT_EQ(patchCode, 0);
    EXPECT_EQ(patchMessage, std::string(259, 'm'));

    // A null host string gives an empty message.
    Java_com_ruvex_mobile_common_CommonActivity_onPatchFinishedNotify(nullptr, nullptr, 6, nullptr);
    eng::Director::getInstance()->mainLoop();
    EXPECT_EQ(patchCode, 6);
    EXPECT_EQ(patchMessage, "");
    nc->removeAllObservers(&observer);
}

TEST_F(JniUtilsTest, PatchResultCut) {
    std::string cn;
    for (int i = 0; i < 100; ++i) cn += "\xE4\xB8\xAD";
    PatchResultInfo* info = PatchResultInfo::create(5, cn.c_str());
    // The 100 characters take 3 bytes each, 300 in all. The cut at 259 bytes seen in the test
    // above would leave 1 byte over after 86 characters, and that byte is dropped rather than kept
    // as a broken character: 86 * 3 = 258.
    EXPECT_EQ(std::strlen(info->message), 258u);  // 86 whole characters
    EXPECT_EQ(std::string(info->message), cn.substr(0, 258));
    EXPECT_STREQ(PatchResultInfo::create(0, nullptr)->message, "");
}

}  // namespace

namespace {

// Every bridge function against a host that lacks everything, then against a
// host that has every catalogued method: each reaches exactly its method.
TEST_F(JniUtilsTest, EveryFunctionReachesItsOwnHostMethod) {
    // cls is part of the row because the two carrier calls live on a class of their own. Results
    // are discarded; what matters is which host method was reached.
    struct Case {
        const char* cls;
        const char* method;
        const char* sig;
        std::function<void()> call;
    };
    // Some rows capture these by reference, so they must stay alive as long as cases is in use.
    char buf[kJniIdBufferSize] = {};
    int a = 0, b = 0, c = 0;
    std::map<std::string, std::string> m;
    // The rows keep S.c_str(), a bare pointer, so S must outlive cases and must not change once
    // they are built.
    const std::string S = "(Ljava/lang/String;)V";
    const Case cases[] = {
        {kMain, "getScreenBrightness", "()I", [] { JniUtils_getScreenBrightness(); }},
        {kMain, "setScreenBrightness", "(I)V", [] { JniUtils_setScreenBrightness(1); }},
        {kMain, "updateApk", "(Ljava/lang/String;ILjava/lang/String;I)V", [] { JniUtils_updateApk("u", 1, "v", 2); }},
        {kMain, "ifUpdate", "(Ljava/lang/String;I)Z", [] { JniUtils_ifUpdate("v", 1); }},
        {kMain, "getWifi", "()Ljava/lang/String;", [&] { JniUtils_getWifiId(buf); }},
        {kMain, "getImei", "()Ljava/lang/String;", [&] { JniUtils_getImei(buf); }},
        {kMain, "getImsi", "()Ljava/lang/String;", [&] { JniUtils_getImsi(buf); }},
        {kMain, "getSimSerialNumber", "()Ljava/lang/String;", [&] { JniUtils_getSimSerialNumber(buf); }},
        {kMain, "getSystemId", "()Ljava/lang/String;", [&] { JniUtils_getSystemId(buf); }},
        {kMain, "getHallUniqueID", "()Ljava/lang/String;", [&] { JniUtils_getHallUniqueID(buf); }},
        {kMain, "getSysVersion", "()I", [] { JniUtils_getSysVer(); }},
        {kMain, "getPhoneModel", "()Ljava/lang/String;", [] { JniUtils_getPhoneModel(); }},
        {kMain, "getPhoneBrand", "()Ljava/lang/String;", [] { JniUtils_getPhoneBrand(); }},
        {kMain, "getRecommenderID", "()I", [] { JniUtils_getRecommenderID(); }},
        {kMain, "getVersionCode", "()I", [] { JniUtils_getVersionCode(); }},
        {kMain, "hideBrowser", "()V",
         [] {
             // hideBrowser reaches the host only while the pay-page flag is set, so uppay goes
             // first. Its own call is recorded under uppay and does not disturb the count of 1 for
             // this row.
             JniUtils_uppay("x");
             JniUtils_hideBrowser();
         }},
        {kMain, "exitTip", "()V", [] { JniUtils_exitTip(); }},
        {kMain, "waitingForExit", "()V", [] { JniUtils_waitingForExit(); }},
        {kMain, "notifySignup", "()V", [] { JniUtils_notifySignup(); }},
        {kMain, "showToolBar", "()V", [] { JniUtils_showToolBar(); }},
        {kMain, "hideToolBar", "()V", [] { JniUtils_hideToolBar(); }},
        {kMain, "exitNd91", "()V", [] { JniUtils_exitNd91(); }},
        {kMain, "exitPaySDK", "()V", [] { JniUtils_exitPaySDK(); }},
        {kMain, "EgamesMoreGame", "()V", [] { JniUtils_EgamesMoreGame(); }},
        {kMain, "exitBD1", "()V", [] { JniUtils_exitBD1Tip(); }},
        {kMain, "terminateProcess", "()V", [] { JniUtils_terminateProcess(); }},
        {kMain, "supportExit", "()Z", [] { JniUtils_supportExit(); }},
        {kMain, "getPayExtraInfo", "()Ljava/lang/String;", [] { JniUtils_getPayExtraInfo(); }},
        {kMain, "getVersionName", "()Ljava/lang/String;", [] { JniUtils_getVersionName(); }},
        {kMain, "getMD5UUID", "()Ljava/lang/String;", [] { JniUtils_getMD5UUID(); }},
        {kMain, "makePayParams", "(Ljava/lang/String;)Ljava/lang/String;", [] { JniUtils_makePayParams("p"); }},
        {kMain, "MD5", "(Ljava/lang/String;)Ljava/lang/String;", [] { JniUtils_MD5("p"); }},
        {kMain, "getClientChannelId", "()Ljava/lang/String;", [] { JniUtils_getClientChannelId(); }},
        {kMain, "uppay", S.c_str(), [] { JniUtils_uppay("p"); }},
        {kMain, "skyPay", S.c_str(), [] { JniUtils_skypay("p"); }},
        {kMain, "share", "(Ljava/util/Hashtable;IZ)V", [&] { JniUtils_share(m, 1, true); }},
        {kMain, "authorizedName", "(I)Ljava/lang/String;", [] { JniUtils_authorizedName(1); }},
        {kMain, "isAuthorized", "(I)Z", [] { JniUtils_isAuthorized(1); }},
        {kMain, "authorize", "(I)V", [] { JniUtils_authorize(1); }},
        {kMain, "unauthorize", "(I)V", [] { JniUtils_unauthorize(1); }},
        {kMain, "isSimCardSupported", "()Z", [] { JniUtils_isSimCardSupported(); }},
        {kMain, "isSdCardSupported", "()Z", [] { JniUtils_isSdCardSupported(); }},
        {kMain, "isNetworkConnected", "()Z", [] { JniUtils_isNetworkConnected(); }},
        {kMain, "isSimulator", "()Z", [] { JniUtils_isSimulator(); }},
        {kMain, "isMusicEnabled", "()Z", [] { JniUtils_IsMusicEnabled(); }},
        {kMain, "isWeChatInstalled", "()Z", [] { JniUtils_supportWeChat(); }},
        {kMain, "isInstalled", "(Ljava/lang/String;)Z", [] { JniUtils_isInstalled("p"); }},
        {kMain, "getTempDir", "()Ljava/lang/String;", [] { JniUtils_getTempDir(); }},
        {kMain, "insideName", "()Ljava/lang/String;", [] { JniUtils_insideName(); }},
        {kMain, "insidePwd", "()Ljava/lang/String;", [] { JniUtils_insidePwd(); }},
        {kMain, "getCommonFilePath", "()Ljava/lang/String;", [] { JniUtils_getCommonFilePath(); }},
        {kMain, "getCommonUslPath", "()Ljava/lang/String;", [] { JniUtils_getCommonUslPath(); }},
        {kMain, "getCurrentPackageName", "()Ljava/lang/String;", [] { JniUtils_getPackageName(); }},
        {kMain, "openApk", S.c_str(), [] { JniUtils_OpenApk("/a"); }},
        {kMain, "openBrowser", S.c_str(), [] { JniUtils_openBrowser("u"); }},
        {kMain, "openApkInside", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
         [] { JniUtils_OpenApkInside("a", "b", "c"); }},
        {kMain, "getTextWidth", "(Ljava/lang/String;Ljava/lang/String;IF)F",
         [] { JniUtils_getTextWidth("t", "f", 1, 2.0f); }},
        {kMain, "measureText", "(Ljava/lang/String;Ljava/lang/String;I)F", [] { JniUtils_measureText("t", "f", 1); }},
        {kMain, "startGameCenter", "(II)V", [] { JniUtils_startGameCenter(1, 2); }},
        {kMain, "getNetWorkType", "()I", [] { JniUtils_getNetWorkType(); }},
        {kMain, "getPluginUsingSDKName", "()Ljava/lang/String;", [] { JniUtils_getPluginUsingSDKName(); }},
        {kMain, "onCopyOldPackage", "(Ljava/lang/String;)Z", [] { JniUtils_onCopyOldPackage("/a"); }},
        {kMain, "patch", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
         [] { JniUtils_patch("a", "b", "c"); }},
        {kMain, "initallApk", "(Ljava/lang/String;)Z", [] { JniUtils_initallApk("/a"); }},
        {kMain, "rename", "(Ljava/lang/String;Ljava/lang/String;)Z", [] { JniUtils_rename("a", "b"); }},
        {kMain, "getAvailableExternalMemorySize", "()F", [] { JniUtils_getAvailableExternalMemorySize(); }},
        {kMain, "getUpdateType", "()I", [] { JniUtils_getUpdateType(); }},
        {kMain, "pluginFunction", "(I)V", [] { JniUtils_pluginFunction(3); }},
        {kMain, "getMobileCarriersID", "()I", [] { JniUtils_getMobileCarriersID(); }},
        {eng::kHostCarrierLogin, "TryLogin", "()V", [] { JniUtils_CmGameLogin(); }},
        {eng::kHostCarrierLogin, "EndProgressDialog", "()V", [] { JniUtils_CmEndLogin(); }},
        {kMain, "getVersionInfo", "()Lcom/ruvex/mobile/common/VersionInfo;", [&] { JniUtils_getVersionInfo(a, b, c); }},
    };
    HostBridge* bridge = HostBridge::getInstance();
    for (const Case& k : cases) k.call();  // a host without methods: fallbacks only
    EXPECT_TRUE(bridge->calls().empty());
    // All answers are installed before a row is counted, because a row may need more than its own
    // method, as hideBrowser does with uppay.
    for (const Case& k : cases) {
        const eng::HostMethodInfo* info = eng::findHostMethod(k.cls, k.method, k.sig);
        ASSERT_NE(info, nullptr) << k.method;
        // Starts from the value the catalogue lists for a missing method, which serves the number,
        // switch and void rows; text and object returns get a real value below.
        HostValue answer = info->missing;
        // A signature ending in a semicolon returns an object or a string, and VersionInfo in it
        // picks out getVersionInfo. One field is enough for the answer, as this test looks at the
        // call and not at the result.
        if (std::string(k.sig).back() == ';' && std::string(k.sig).find("VersionInfo") != std::string::npos) {
            answer = HostValue::ofObject({{"MajorVer", 1}});
        } else if (std::string(k.sig).find(")Ljava/lang/String;") != std::string::npos) {
            // The closing bracket in the search text ties the match to the return type; without
            // it, methods that merely take a string, such as openBrowser, would match too.
            answer = HostValue::ofString("x");
        }
        ASSERT_TRUE(bridge->setResult(k.cls, k.method, k.sig, answer)) << k.method;
    }
    for (const Case& k : cases) {
        // Clearing before each row is what makes a count of exactly 1 meaningful: otherwise the
        // uppay made for hideBrowser would be added to the count of the uppay row later on.
        bridge->clearCalls();
        k.call();
        EXPECT_EQ(bridge->callCount(k.cls, k.method, k.sig), 1u) << k.method;
    }
    EXPECT_EQ(bridge->mismatchCount(), 0u);
}

}  // namespace
