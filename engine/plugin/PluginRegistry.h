// Loads and unloads plug-ins by name. Names beginning with "IAP" are payment
// plug-ins, "Analytics" analytics plug-ins and "User" user-account plug-ins;
// any other name loads nothing. Main thread.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "engine/plugin/PluginKinds.h"

namespace eng {

class PluginRegistry {
public:
    static PluginRegistry* getInstance();

    // The plug-in of that name (the loaded one when it is loaded already), or
    // null when no such plug-in is available.
    Plugin* loadPlugin(const std::string& name);
    void unloadPlugin(const std::string& name);
    void unloadAll();
    Plugin* getPlugin(const std::string& name) const;
    bool isLoaded(const std::string& name) const;

    // Test and desktop host: makes a plug-in unavailable (loadPlugin then
    // answers null) or available again.
    void setAvailable(const std::string& name, bool available);
    // Every name loaded since the last reset, in order (repeats included).
    std::vector<std::string> loadHistory() const;
    // Unloads everything and makes every plug-in available.
    void reset();

private:
    friend class Plugin;
    PluginRegistry() = default;
    // The loaded plug-in of that name and serial, or null.
    Plugin* find(const std::string& name, unsigned serial) const;

    mutable std::mutex mutex_;
    std::map<std::string, std::unique_ptr<Plugin>> loaded_;
    std::set<std::string> unavailable_;
    std::vector<std::string> history_;
    unsigned nextSerial_ = 1;
};

// The typed plug-in, or null when p is null or of another kind.
inline PluginIAP* asIAP(Plugin* p) {
    return p && p->getKind() == Plugin::Kind::IAP ? static_cast<PluginIAP*>(p) : nullptr;
}
inline PluginAnalytics* asAnalytics(Plugin* p) {
    return p && p->getKind() == Plugin::Kind::Analytics ? static_cast<PluginAnalytics*>(p) : nullptr;
}
inline PluginUser* asUser(Plugin* p) {
    return p && p->getKind() == Plugin::Kind::User ? static_cast<PluginUser*>(p) : nullptr;
}

}  // namespace eng
