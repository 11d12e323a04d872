/*
 * Carries calls from the engine to static methods of the host application and turns the host's
 * events into engine notifications. A wrapper gives a method name, a JNI signature and arguments,
 * and one of the call helpers at the top passes them to the bridge and supplies the fallback.
 * Events go the other way: the Java_ entry points copy their data and queue a function for the
 * main thread, which builds an info object and posts it. The state kept here is the pay-page flag,
 * raised by some of the calls and cleared by JniUtils_hideBrowser.
 */
#include "core/JniUtils.h"

#include <atomic>
#include <cstring>
#include <string>

#include "core/Charset.h"
#include "core/GameConfig.h"
#include "engine/Director.h"
#include "engine/NotificationCenter.h"
#include "engine/Objects.h"
#include "host/HostBridge.h"
#include "host/HostClasses.h"

namespace {

using eng::HostArgs;
using eng::HostValue;

// JNI signatures list the argument types in parentheses and then the result:
// (Ljava/lang/String;I)Z takes a string and an int and gives a boolean. Each wrapper's arguments
// must match its signature in order and type.
constexpr const char* kStringResult = "()Ljava/lang/String;";

// Raised by makePayParams, MD5 and uppay before they call the host, so it says that a page may be
// open, not that one is.
std::atomic<bool> g_payPage{false};

eng::HostBridge* bridge() { return eng::HostBridge::getInstance(); }
const char* mainClass() { return GameConfig::getMainClassName(); }

HostValue str(const char* s) { return s ? HostValue::ofString(s) : HostValue::null(); }

// A text valid until the end of the current frame.
const char* frameText(const std::string& s) { return eng::String::create(s)->getCString(); }

void callVoid(const char* method, const char* sig, const HostArgs& args = {}) {
    bridge()->callVoid(mainClass(), method, sig, args);
}
// An answer of 0 is ambiguous under the default fallback: the host may have said 0 or may lack the
// method. The same holds for false from callBool.
int callInt(const char* method, const char* sig = "()I", const HostArgs& args = {}, int missing = 0) {
    return bridge()->callInt(mainClass(), method, sig, args, missing);
}
bool callBool(const char* method, const char* sig = "()Z", const HostArgs& args = {}) {
    return bridge()->callBool(mainClass(), method, sig, args, false);
}
float callFloat(const char* method, const char* sig, const HostArgs& args) {
    return bridge()->callFloat(mainClass(), method, sig, args, 0.0f);
}
// The host's answer is a temporary that dies with this statement, so it is copied into an engine
// string. The fallback takes the same path and has the same short life; a caller that keeps the
// text must copy it.
const char* callText(const char* method, const char* sig = kStringResult, const HostArgs& args = {},
                     const char* missing = "") {
    return frameText(bridge()->callString(mainClass(), method, sig, args, missing));
}

// The identifier getters: at most 31 bytes and a NUL into the caller's
// buffer; the buffer stays as it was when the host lacks the method or
// answers with something other than a text.
void callIdentifier(const char* method, char* buffer) {
    if (!buffer) return;
    HostValue result;
    if (!bridge()->call(mainClass(), method, kStringResult, {}, &result)) return;
    if (result.kind != HostValue::Kind::String && result.kind != HostValue::Kind::Null) return;
    // One byte is kept for the NUL: a 40-byte answer gives 31 bytes and a NUL at index 31, a
    // 15-byte one a NUL at index 15. The cut counts bytes, not characters.
    const std::size_t n = result.s.size() < kJniIdBufferSize - 1 ? result.s.size() : kJniIdBufferSize - 1;
    std::memcpy(buffer, result.s.data(), n);
    buffer[n] = '\0';
}

// Runs on the main thread at the next frame: the host calls the entry points
// on threads of its own, and observers touch engine objects.
void onMainThread(std::function<void()> fn) {
    eng::Director::getInstance()->getScheduler()->performFunctionInMainThread(std::move(fn));
}

}  // namespace

int JniUtils_getScreenBrightness() { return callInt("getScreenBrightness"); }
void JniUtils_setScreenBrightness(int value) { callVoid("setScreenBrightness", "(I)V", {HostValue::ofInt(value)}); }
void JniUtils_updateApk(const char* url, int type, const char* version, int size) {
    callVoid("updateApk", "(Ljava/lang/String;ILjava/lang/String;I)V",
             {str(url), HostValue::ofInt(type), str(version), HostValue::ofInt(size)});
}
bool JniUtils_ifUpdate(const char* version, int type) {
    return callBool("ifUpdate", "(Ljava/lang/String;I)Z", {str(version), HostValue::ofInt(type)});
}
// Host methods are looked up by these texts, and some differ from the wrapper's name, as getWifi
// does here, so renaming a wrapper must leave the text alone.
void JniUtils_getWifiId(char* buffer) { callIdentifier("getWifi", buffer); }
void JniUtils_getImei(char* buffer) { callIdentifier("getImei", buffer); }
void JniUtils_getImsi(char* buffer) { callIdentifier("getImsi", buffer); }
void JniUtils_getSimSerialNumber(char* buffer) { callIdentifier("getSimSerialNumber", buffer); }
void JniUtils_getSystemId(char* buffer) { callIdentifier("getSystemId", buffer); }
void JniUtils_getHallUniqueID(char* buffer) { callIdentifier("getHallUniqueID", buffer); }
int JniUtils_getSysVer() { return callInt("getSysVersion"); }
const char* JniUtils_getPhoneModel() { return callText("getPhoneModel"); }
const char* JniUtils_getPhoneBrand() { return callText("getPhoneBrand"); }
int JniUtils_getRecommenderID() { return callInt("getRecommenderID"); }
int JniUtils_getVersionCode() { return callInt("getVersionCode"); }

void JniUtils_hideBrowser() {
    // The exchange reads and clears the flag in one step, so a second call in a row, or one with
    // no pay call before it, does not reach the host.
    if (!g_payPage.exchange(false)) return;
    callVoid("hideBrowser", "()V");
}

void JniUtils_exitTip() { callVoid("exitTip", "()V"); }
void JniUtils_waitingForExit() { callVoid("waitingForExit", "()V"); }
void JniUtils_notifySignup() { callVoid("notifySignup", "()V"); }
void JniUtils_showToolBar() { callVoid("showToolBar", "()V"); }
void JniUtils_hideToolBar() { callVoid("hideToolBar", "()V"); }
void JniUtils_exitNd91() { callVoid("exitNd91", "()V"); }
void JniUtils_exitPaySDK() { callVoid("exitPaySDK", "()V"); }
void JniUtils_EgamesMoreGame() { callVoid("EgamesMoreGame", "()V"); }
void JniUtils_exitBD1Tip() { callVoid("exitBD1", "()V"); }
void JniUtils_terminateProcess() { callVoid("terminateProcess", "()V"); }
bool JniUtils_supportExit() { return callBool("supportExit"); }
const char* JniUtils_getPayExtraInfo() { return callText("getPayExtraInfo"); }
const char* JniUtils_getVersionName() { return callText("getVersionName"); }
const char* JniUtils_getMD5UUID() { return callText("getMD5UUID"); }

const char* JniUtils_makePayParams(const char* text) {
    // Set before the call, so the flag is up even if the host lacks the method and the result is
    // an empty text.
    g_payPage = true;
    return callText("makePayParams", "(Ljava/lang/String;)Ljava/lang/String;", {str(text)});
}

const char* JniUtils_MD5(const char* text) {
    // This call raises the pay-page flag too, so the next JniUtils_hideBrowser reaches the host
    // even if no other pay call was made.
    g_payPage = true;
    return callText("MD5", "(Ljava/lang/String;)Ljava/lang/String;", {str(text)});
}

const char* JniUtils_getClientChannelId() { return callText("getClientChannelId", kStringResult, {}, "100001"); }

void JniUtils_uppay(const char* text) {
    g_payPage = true;
    callVoid("uppay", "(Ljava/lang/String;)V", {str(text)});
}

void JniUtils_skypay(const char* text) { callVoid("skyPay", "(Ljava/lang/String;)V", {str(text)}); }

void JniUtils_share(std::map<std::string, std::string>* content, int platform, bool flag) {
    // Both branches of the conditional give a temporary map, so a copy is sent and the caller's
    // map is not touched.
    callVoid("share", "(Ljava/util/Hashtable;IZ)V",
             {HostValue::ofTable(content ? *content : std::map<std::string, std::string>()), HostValue::ofInt(platform),
              HostValue::ofBool(flag)});
}

void JniUtils_share(std::map<std::string, std::string>& content, int platform, bool flag) {
    JniUtils_share(&content, platform, flag);
}

const char* JniUtils_authorizedName(int platform) {
    return callText("authorizedName", "(I)Ljava/lang/String;", {HostValue::ofInt(platform)});
}
bool JniUtils_isAuthorized(int platform) { return callBool("isAuthorized", "(I)Z", {HostValue::ofInt(platform)}); }
void JniUtils_authorize(int platform) { callVoid("authorize", "(I)V", {HostValue::ofInt(platform)}); }
void JniUtils_unauthorize(int platform) { callVoid("unauthorize", "(I)V", {HostValue::ofInt(platform)}); }
bool JniUtils_isSimCardSupported() { return callBool("isSimCardSupported"); }
bool JniUtils_isSdCardSupported() { return callBool("isSdCardSupported"); }
bool JniUtils_isNetworkConnected() { return callBool("isNetworkConnected"); }
bool JniUtils_isSimulator() { return callBool("isSimulator"); }
bool JniUtils_IsMusicEnabled() { return callBool("isMusicEnabled"); }
bool JniUtils_supportWeChat() { return callBool("isWeChatInstalled"); }
bool JniUtils_isInstalled(const char* package) {
    return callBool("isInstalled", "(Ljava/lang/String;)Z", {str(package)});
}
const char* JniUtils_getTempDir() { return callText("getTempDir"); }
const char* JniUtils_insideName() { return callText("insideName"); }
const char* JniUtils_insidePwd() { return callText("insidePwd"); }
const char* JniUtils_getCommonFilePath() { return callText("getCommonFilePath"); }
const char* JniUtils_getCommonUslPath() { return callText("getCommonUslPath"); }
const char* JniUtils_getPackageName() { return callText("getCurrentPackageName"); }
void JniUtils_OpenApk(const char* path) { callVoid("openApk", "(Ljava/lang/String;)V", {str(path)}); }
void JniUtils_openBrowser(const char* url) { callVoid("openBrowser", "(Ljava/lang/String;)V", {str(url)}); }
void JniUtils_OpenApkInside(const char* a, const char* b, const char* c) {
    callVoid("openApkInside", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {str(a), str(b), str(c)});
}
float JniUtils_getTextWidth(const char* text, const char* font, int size, float width) {
    return callFloat("getTextWidth", "(Ljava/lang/String;Ljava/lang/String;IF)F",
                     {str(text), str(font), HostValue::ofInt(size), HostValue::ofFloat(width)});
}
float JniUtils_measureText(const char* text, const char* font, int size) {
    return callFloat("measureText", "(Ljava/lang/String;Ljava/lang/String;I)F",
                     {str(text), str(font), HostValue::ofInt(size)});
}
void JniUtils_startGameCenter(int a, int b) {
    callVoid("startGameCenter", "(II)V", {HostValue::ofInt(a), HostValue::ofInt(b)});
}
int JniUtils_getNetWorkType() { return callInt("getNetWorkType"); }
const char* JniUtils_getPluginUsingSDKName() {
    return callText("getPluginUsingSDKName", kStringResult, {}, "commonsdk");
}
bool JniUtils_onCopyOldPackage(const char* path) {
    return callBool("onCopyOldPackage", "(Ljava/lang/String;)Z", {str(path)});
}
// Gives no result here. Patch results come in through onPatchFinishedNotify below, which posts
// kHallUtilsPatch.
void JniUtils_patch(const char* oldPackage, const char* newPackage, const char* patchFile) {
    callVoid("patch", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
             {str(oldPackage), str(newPackage), str(patchFile)});
}
bool JniUtils_initallApk(const char* path) { return callBool("initallApk", "(Ljava/lang/String;)Z", {str(path)}); }
bool JniUtils_rename(const char* from, const char* to) {
    return callBool("rename", "(Ljava/lang/String;Ljava/lang/String;)Z", {str(from), str(to)});
}
// A float holds whole numbers exactly only up to 16777216, so a larger value may come back
// rounded.
float JniUtils_getAvailableExternalMemorySize() { return callFloat("getAvailableExternalMemorySize", "()F", {}); }
int JniUtils_getUpdateType() { return callInt("getUpdateType"); }
void JniUtils_pluginFunction(int which) { callVoid("pluginFunction", "(I)V", {HostValue::ofInt(which)}); }
int JniUtils_getMobileCarriersID() { return callInt("getMobileCarriersID"); }
// This call and the next go to the class named by kHostCarrierLogin, not to the main class.
void JniUtils_CmGameLogin() { bridge()->callVoid(eng::kHostCarrierLogin, "TryLogin", "()V"); }
void JniUtils_CmEndLogin() { bridge()->callVoid(eng::kHostCarrierLogin, "EndProgressDialog", "()V"); }

void JniUtils_getVersionInfo(int& major, int& minor, int& build) {
    // The result type is the configured class: the name a/b/Info would give the signature
    // ()La/b/Info;.
    const std::string sig = std::string("()L") + GameConfig::getVersionInfoClassName() + ";";
    HostValue result;
    if (!bridge()->call(mainClass(), "getVersionInfo", sig, {}, &result)) return;
    if (result.kind != HostValue::Kind::Object) return;
    // Each output is set on its own, so a missing field leaves the caller's value there while the
    // others change. Callers should preset all three.
    auto field = [&](const char* name, int& out) {
        auto it = result.fields.find(name);
        if (it != result.fields.end()) out = static_cast<int>(it->second);
    };
    field("MajorVer", major);
    field("MinorVer", minor);
    field("BuildNO", build);
}

bool JniUtils_payPageFlag() { return g_payPage; }

// ---- host events -----------------------------------------------------------------

PatchResultInfo* PatchResultInfo::create(int code, const char* message) {
    PatchResultInfo* info = new PatchResultInfo();
    info->code = code;
    if (message) {
        // Do not cut a UTF-8 character in two.
        const std::size_t n = MyCharset::utf8CutLength(message, strnlen(message, kMessageSize), kMessageSize - 1);
        // The scan stops at 260 bytes and n is at most 259, which leaves room for the NUL. With
        // 258 plain letters followed by a three-byte character, 258 bytes are copied.
        std::memcpy(info->message, message, n);
        info->message[n] = '\0';
    }
    info->autorelease();
    return info;
}

extern "C" {

// By JNI's naming rule the host finds this function through its name, built from the package,
// class and method, so renaming any part breaks the link.
void Java_com_ruvex_mobile_common_CommonActivity_batteryChangeNotify(JNIEnv*, jobject, jint a, jint b) {
    onMainThread([a, b] {
        // Created here and not on the host's thread, because create puts the object in the
        // engine's autorelease pool and it must live until the observers have run.
        eng::NotificationCenter::getInstance()->postNotification(kHallUtilsBattery, BatteryChangedInfo::create(a, b));
    });
}

void Java_com_ruvex_mobile_common_CommonActivity_wifiChangeNotify(JNIEnv*, jobject, jint a, jint b) {
    onMainThread([a, b] {
        eng::NotificationCenter::getInstance()->postNotification(kHallUtilsWifi, WifiChangedInfo::create(a, b));
    });
}

void Java_com_ruvex_mobile_common_CommonActivity_onPatchFinishedNotify(JNIEnv*, jobject, jint code, jstring message) {
    // Copy the host's text now: the host string lives only for this call.
    std::string text = eng::hostStringChars(message);
    // The lambda holds its own copy of text, since it runs after this function has returned.
    // PatchResultInfo::create copies it again into the info object, so c_str is needed only during
    // that call.
    onMainThread([code, text] {
        eng::NotificationCenter::getInstance()->postNotification(kHallUtilsPatch,
                                                                 PatchResultInfo::create(code, text.c_str()));
    });
}

}  // extern "C"
