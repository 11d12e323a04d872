// Stand-in for the host's push-service helper class: answers its static
// methods in the host bridge and keeps what they were asked to do.
#pragma once

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "host/HostBridge.h"

namespace eng {

class HostPush {
public:
    static HostPush* getInstance();

    // Installs enableDebug, registerPush (both forms), unregisterPush, setTag
    // and deleteTag of the push helper class into the bridge.
    void install(HostBridge* bridge);
    void reset();

    bool isRegistered() const;
    // The account of the last registration ("" for a device-only one or an
    // empty account).
    std::string account() const;
    std::set<std::string> tags() const;
    bool isDebug() const;
    int registrations() const;
    // Every call so far, in order, as registerPush() (the device),
    // registerPush("ACCOUNT"), unregisterPush(), enableDebug(0|1),
    // setTag("TAG") and deleteTag("TAG").
    std::vector<std::string> calls() const;

private:
    HostPush() = default;
    mutable std::mutex mutex_;
    bool registered_ = false;
    bool debug_ = false;
    int registrations_ = 0;
    std::string account_;
    std::set<std::string> tags_;
    std::vector<std::string> calls_;
};

}  // namespace eng
