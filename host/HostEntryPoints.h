// The library's exported entry points that the host application calls, and
// the host-side helpers that raise them. The library defines the entry
// points. A helper calls its entry point at once on the calling (host)
// thread, as the host application does; each entry point hands its work to
// the engine's main thread (Scheduler::performFunctionInMainThread), so
// engine objects see the event at the next frame. The raised events are
// recorded by HostActivity.
#pragma once

#include <string>
#include <utility>

#include "host/HostActivity.h"
#include "host/JniTypes.h"

extern "C" {
void Java_com_ruvex_mobile_common_CommonActivity_batteryChangeNotify(JNIEnv* env, jobject thiz, jint a, jint b);
void Java_com_ruvex_mobile_common_CommonActivity_wifiChangeNotify(JNIEnv* env, jobject thiz, jint a, jint b);
void Java_com_ruvex_mobile_common_CommonActivity_onPatchFinishedNotify(JNIEnv* env, jobject thiz, jint code,
                                                                       jstring message);
void Java_com_ruvex_mobile_common_CommonActivity_nativeFeedBackNotify(JNIEnv* env, jobject thiz);
void Java_com_ruvex_mobile_common_CommonActivity_setVolumeEnable(JNIEnv* env, jobject thiz, jboolean enable);
void Java_com_ruvex_mobile_common_CommonActivity_nativeGoBack(JNIEnv* env, jobject thiz);
void Java_com_ruvex_mobile_common_CommonActivity_nativeGoPayLayer(JNIEnv* env, jobject thiz);
void Java_com_ruvex_mobile_zelt_MainActivity_batteryChangeNotify(JNIEnv* env, jclass cls, jint level, jint state);
void Java_com_ruvex_mobile_zelt_MainActivity_wifiChangeNotify(JNIEnv* env, jclass cls, jint level, jint state);
}

namespace eng {
namespace hostevents {

inline void batteryChange(jint a, jint b) {
    HostActivity::getInstance()->raise("CommonActivity.batteryChangeNotify");
    Java_com_ruvex_mobile_common_CommonActivity_batteryChangeNotify(nullptr, nullptr, a, b);
}

inline void wifiChange(jint a, jint b) {
    HostActivity::getInstance()->raise("CommonActivity.wifiChangeNotify");
    Java_com_ruvex_mobile_common_CommonActivity_wifiChangeNotify(nullptr, nullptr, a, b);
}

// The host string lives only for the call, as a real one does.
inline void patchFinished(jint code, std::string message) {
    HostActivity::getInstance()->raise("CommonActivity.onPatchFinishedNotify");
    HostJniString s{std::move(message)};
    Java_com_ruvex_mobile_common_CommonActivity_onPatchFinishedNotify(nullptr, nullptr, code, &s);
}

inline void feedBackNotify() {
    HostActivity::getInstance()->raise("CommonActivity.nativeFeedBackNotify");
    Java_com_ruvex_mobile_common_CommonActivity_nativeFeedBackNotify(nullptr, nullptr);
}

inline void volumeEnable(bool enable) {
    HostActivity::getInstance()->raise("CommonActivity.setVolumeEnable");
    Java_com_ruvex_mobile_common_CommonActivity_setVolumeEnable(nullptr, nullptr, enable ? 1 : 0);
}

inline void goBack() {
    HostActivity::getInstance()->raise("CommonActivity.nativeGoBack");
    Java_com_ruvex_mobile_common_CommonActivity_nativeGoBack(nullptr, nullptr);
}

inline void goPayLayer() {
    HostActivity::getInstance()->raise("CommonActivity.nativeGoPayLayer");
    Java_com_ruvex_mobile_common_CommonActivity_nativeGoPayLayer(nullptr, nullptr);
}

inline void gameBatteryChange(jint level, jint state) {
    HostActivity::getInstance()->raise("MainActivity.batteryChangeNotify");
    Java_com_ruvex_mobile_zelt_MainActivity_batteryChangeNotify(nullptr, nullptr, level, state);
}

inline void gameWifiChange(jint level, jint state) {
    HostActivity::getInstance()->raise("MainActivity.wifiChangeNotify");
    Java_com_ruvex_mobile_zelt_MainActivity_wifiChangeNotify(nullptr, nullptr, level, state);
}

}  // namespace hostevents
}  // namespace eng
