// The host bridge: each JniUtils_ function calls one static method of the
// host application (through eng::HostBridge) and converts the result. A
// method the host lacks, or a call the host refuses, gives the function's
// fixed fallback. Called on the engine's main thread.
//
// Texts come back either into a caller buffer of 32 bytes (the identifier
// getters: at most 31 bytes and always a terminating NUL; the buffer is
// untouched when the host lacks the method) or as a pointer into an
// autoreleased engine string, valid until the end of the current frame.
#pragma once

#include <map>
#include <string>

#include "engine/Ref.h"
#include "host/JniTypes.h"

// Size of the buffers the identifier getters fill.
constexpr int kJniIdBufferSize = 32;

int JniUtils_getScreenBrightness();
void JniUtils_setScreenBrightness(int value);
void JniUtils_updateApk(const char* url, int type, const char* version, int size);
bool JniUtils_ifUpdate(const char* version, int type);
void JniUtils_getWifiId(char* buffer);
void JniUtils_getImei(char* buffer);
void JniUtils_getImsi(char* buffer);
void JniUtils_getSimSerialNumber(char* buffer);
void JniUtils_getSystemId(char* buffer);
void JniUtils_getHallUniqueID(char* buffer);
int JniUtils_getSysVer();
const char* JniUtils_getPhoneModel();
const char* JniUtils_getPhoneBrand();
int JniUtils_getRecommenderID();
int JniUtils_getVersionCode();
void JniUtils_hideBrowser();
void JniUtils_exitTip();
void JniUtils_waitingForExit();
void JniUtils_notifySignup();
void JniUtils_showToolBar();
void JniUtils_hideToolBar();
void JniUtils_exitNd91();
void JniUtils_exitPaySDK();
void JniUtils_EgamesMoreGame();
void JniUtils_exitBD1Tip();
void JniUtils_terminateProcess();
bool JniUtils_supportExit();
const char* JniUtils_getPayExtraInfo();
const char* JniUtils_getVersionName();
const char* JniUtils_getMD5UUID();
const char* JniUtils_makePayParams(const char* text);
const char* JniUtils_MD5(const char* text);
const char* JniUtils_getClientChannelId();
void JniUtils_uppay(const char* text);
void JniUtils_skypay(const char* text);
// A null map sends an empty table.
void JniUtils_share(std::map<std::string, std::string>* content, int platform, bool flag);
void JniUtils_share(std::map<std::string, std::string>& content, int platform, bool flag);
const char* JniUtils_authorizedName(int platform);
bool JniUtils_isAuthorized(int platform);
void JniUtils_authorize(int platform);
void JniUtils_unauthorize(int platform);
bool JniUtils_isSimCardSupported();
bool JniUtils_isSdCardSupported();
bool JniUtils_isNetworkConnected();
bool JniUtils_isSimulator();
bool JniUtils_IsMusicEnabled();
bool JniUtils_supportWeChat();
bool JniUtils_isInstalled(const char* package);
const char* JniUtils_getTempDir();
const char* JniUtils_insideName();
const char* JniUtils_insidePwd();
const char* JniUtils_getCommonFilePath();
const char* JniUtils_getCommonUslPath();
const char* JniUtils_getPackageName();
void JniUtils_OpenApk(const char* path);
void JniUtils_openBrowser(const char* url);
void JniUtils_OpenApkInside(const char* a, const char* b, const char* c);
float JniUtils_getTextWidth(const char* text, const char* font, int size, float width);
float JniUtils_measureText(const char* text, const char* font, int size);
void JniUtils_startGameCenter(int a, int b);
int JniUtils_getNetWorkType();
const char* JniUtils_getPluginUsingSDKName();
bool JniUtils_onCopyOldPackage(const char* path);
void JniUtils_patch(const char* oldPackage, const char* newPackage, const char* patchFile);
bool JniUtils_initallApk(const char* path);
bool JniUtils_rename(const char* from, const char* to);
float JniUtils_getAvailableExternalMemorySize();
int JniUtils_getUpdateType();
void JniUtils_pluginFunction(int which);
int JniUtils_getMobileCarriersID();
void JniUtils_CmGameLogin();
void JniUtils_CmEndLogin();
// Outputs unchanged when the host lacks the method (or a field).
void JniUtils_getVersionInfo(int& major, int& minor, int& build);

// Whether a host pay page may be open (set by the pay calls, cleared by
// JniUtils_hideBrowser).
bool JniUtils_payPageFlag();

// Objects posted with the host's events: the host's two integers in the order
// given.
template <typename Self>
class HostPairInfo : public eng::Ref {
public:
    static Self* create(int first, int second) {
        Self* info = new Self();
        info->first = first;
        info->second = second;
        info->autorelease();
        return info;
    }
    int first = 0;
    int second = 0;
};

class BatteryChangedInfo : public HostPairInfo<BatteryChangedInfo> {};
class WifiChangedInfo : public HostPairInfo<WifiChangedInfo> {};

class PatchResultInfo : public eng::Ref {
public:
    static constexpr int kMessageSize = 260;
    // The message is cut to 259 bytes (never inside a UTF-8 character).
    static PatchResultInfo* create(int code, const char* message);
    int code = 0;
    char message[kMessageSize] = {};
};

// Engine notifications of the host events.
constexpr const char* kHallUtilsBattery = "HallUtils_Battery";
constexpr const char* kHallUtilsWifi = "HallUtils_Wifi";
constexpr const char* kHallUtilsPatch = "HallUtils_Patch";

// The host calls these on a thread of its own; the notifications reach their
// observers on the engine's main thread at the next frame.
extern "C" {
void Java_com_ruvex_mobile_common_CommonActivity_batteryChangeNotify(JNIEnv* env, jobject thiz, jint a, jint b);
void Java_com_ruvex_mobile_common_CommonActivity_wifiChangeNotify(JNIEnv* env, jobject thiz, jint a, jint b);
void Java_com_ruvex_mobile_common_CommonActivity_onPatchFinishedNotify(JNIEnv* env, jobject thiz, jint code,
                                                                       jstring message);
}
