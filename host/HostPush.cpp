/*
 * Records what the program asks of the push helper, so that it can be read back later. install()
 * puts the handlers into the bridge; each one changes the state and appends a line to calls_, and
 * the getters hand out copies. One mutex guards all the fields, so handlers and readers may run on
 * different threads.
 */
#include "host/HostPush.h"

#include "host/HostClasses.h"

namespace eng {

HostPush* HostPush::getInstance() {
    // Created on first use and never deleted, so the handlers that install() leaves in the bridge
    // can hold a plain pointer to it.
    static HostPush* instance = new HostPush();
    return instance;
}

void HostPush::install(HostBridge* bridge) {
    const char* cls = kHostPushUtils;
    bridge->setMethod(cls, "enableDebug", "(Z)V", [this](const HostArgs& a) {
        std::lock_guard<std::mutex> lock(mutex_);
        debug_ = a[0].b;
        calls_.push_back(std::string("enableDebug(") + (debug_ ? "1" : "0") + ")");
        return HostValue::null();
    });
    bridge->setMethod(cls, "registerPush", "()V", [this](const HostArgs&) {
        std::lock_guard<std::mutex> lock(mutex_);
        registered_ = true;
        account_.clear();
        ++registrations_;
        calls_.push_back("registerPush()");
        return HostValue::null();
    });
    bridge->setMethod(cls, "registerPush", "(Ljava/lang/String;)V", [this](const HostArgs& a) {
        std::lock_guard<std::mutex> lock(mutex_);
        registered_ = true;
        // An empty account reads the same as a device-only registration in account(), but calls_
        // tells them apart: registerPush("") against registerPush().
        account_ = a[0].s;
        ++registrations_;
        calls_.push_back("registerPush(\"" + account_ + "\")");
        return HostValue::null();
    });
    bridge->setMethod(cls, "unregisterPush", "()V", [this](const HostArgs&) {
        std::lock_guard<std::mutex> lock(mutex_);
        // Tags and the registration count survive this; only reset() sets the count back to 0.
        registered_ = false;
        account_.clear();
        calls_.push_back("unregisterPush()");
        return HostValue::null();
    });
    bridge->setMethod(cls, "setTag", "(Ljava/lang/String;)V", [this](const HostArgs& a) {
        std::lock_guard<std::mutex> lock(mutex_);
        // A tag set twice is held once, while calls_ gets an entry for both calls.
        tags_.insert(a[0].s);
        calls_.push_back("setTag(\"" + a[0].s + "\")");
        return HostValue::null();
    });
    bridge->setMethod(cls, "deleteTag", "(Ljava/lang/String;)V", [this](const HostArgs& a) {
        std::lock_guard<std::mutex> lock(mutex_);
        tags_.erase(a[0].s);
        calls_.push_back("deleteTag(\"" + a[0].s + "\")");
        return HostValue::null();
    });
}

void HostPush::reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Clears the recorded state only; the handlers stay in the bridge and go on recording.
    registered_ = false;
    debug_ = false;
    registrations_ = 0;
    account_.clear();
    tags_.clear();
    calls_.clear();
}

std::vector<std::string> HostPush::calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}

bool HostPush::isRegistered() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return registered_;
}

std::string HostPush::account() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return account_;
}

std::set<std::string> HostPush::tags() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return tags_;
}

bool HostPush::isDebug() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return debug_;
}

int HostPush::registrations() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return registrations_;
}

}  // namespace eng
