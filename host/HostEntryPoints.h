// The library's exported entry points that the host application calls, and
// the host-side helpers that raise them. The library defines the entry
// points; a helper may be called on any host thread and the entry point then
// runs on the engine's main thread at the next frame (see HostActivity).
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
    HostActivity::getInstance()->deliver("CommonActivity.batteryChangeNotify", [a, b] {
        Java_com_ruvex_mobile_common_CommonActivity_batteryChangeNotify(nullptr, nullptr, a, b);
    });
}

inline void wifiChange(jint a, jint b) {
    HostActivity::getInstance()->deliver("CommonActivity.wifiChangeNotify", [a, b] {
        Java_com_ruvex_mobile_common_CommonActivity_wifiChangeNotify(nullptr, nullptr, a, b);
    });
}

inline void patchFinished(jint code, std::string message) {
    HostActivity::getInstance()->deliver("CommonActivity.onPatchFinishedNotify",
                                         [code, s = HostJniString{std::move(message)}]() mutable {
        Java_com_ruvex_mobile_common_CommonActivity_onPatchFinishedNotify(nullptr, nullptr, code, &s);
    });
}

inline void feedBackNotify() {
    HostActivity::getInstance()->deliver("CommonActivity.nativeFeedBackNotify", [] {
        Java_com_ruvex_mobile_common_CommonActivity_nativeFeedBackNotify(nullptr, nullptr);
    });
}

inline void volumeEnable(bool enable) {
    HostActivity::getInstance()->deliver("CommonActivity.setVolumeEnable", [enable] {
        Java_com_ruvex_mobile_common_CommonActivity_setVolumeEnable(nullptr, nullptr, enable ? 1 : 0);
    });
}

inline void goBack() {
    HostActivity::getInstance()->deliver("CommonActivity.nativeGoBack", [] {
        Java_com_ruvex_mobile_common_CommonActivity_nativeGoBack(nullptr, nullptr);
    });
}

inline void goPayLayer() {
    HostActivity::getInstance()->deliver("CommonActivity.nativeGoPayLayer", [] {
        Java_com_ruvex_mobile_common_CommonActivity_nativeGoPayLayer(nullptr, nullptr);
    });
}

inline void gameBatteryChange(jint level, jint state) {
    HostActivity::getInstance()->deliver("MainActivity.batteryChangeNotify", [level, state] {
        Java_com_ruvex_mobile_zelt_MainActivity_batteryChangeNotify(nullptr, nullptr, level, state);
    });
}

inline void gameWifiChange(jint level, jint state) {
    HostActivity::getInstance()->deliver("MainActivity.wifiChangeNotify", [level, state] {
        Java_com_ruvex_mobile_zelt_MainActivity_wifiChangeNotify(nullptr, nullptr, level, state);
    });
}

}  // namespace hostevents
}  // namespace eng
