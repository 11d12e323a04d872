// The engine's plug-in layer: native faces of the platform SDKs (payment,
// analytics, user accounts), loaded by name through the PluginRegistry.
// Headless stand-ins: every call is recorded, and the results an SDK would
// report are fired by tests (from any thread); listeners hear them on the
// main thread at the next frame.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace eng {

using PluginParams = std::map<std::string, std::string>;

struct PluginCall {
    std::string method;
    PluginParams args;
};

class Plugin {
public:
    enum class Kind { IAP, Analytics, User };

    virtual ~Plugin() = default;
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    Kind getKind() const { return kind_; }
    const std::string& getPluginName() const { return name_; }
    std::string getPluginVersion() const { return "1.0"; }
    std::string getSDKVersion() const { return "stand-in"; }

    void setDebugMode(bool on);
    bool isDebugMode() const;
    void configDeveloperInfo(const PluginParams& info);
    PluginParams getDeveloperInfo() const;

    std::vector<PluginCall> calls() const;
    std::size_t callCount(const std::string& method) const;
    void clearCalls();

protected:
    Plugin(Kind kind, std::string name, unsigned serial) : kind_(kind), name_(std::move(name)), serial_(serial) {}
    void record(const std::string& method, PluginParams args = {});
    // Runs fn on the main thread at the next frame, unless this plug-in has
    // been unloaded by then.
    template <typename Fn>
    void onMainThread(Fn fn) const;

    mutable std::mutex mutex_;

private:
    friend class PluginRegistry;
    static void post(const std::string& name, unsigned serial, std::function<void(Plugin*)> fn);

    Kind kind_;
    std::string name_;
    unsigned serial_;
    bool debug_ = false;
    PluginParams developerInfo_;
    std::vector<PluginCall> calls_;
};

template <typename Fn>
void Plugin::onMainThread(Fn fn) const {
    post(name_, serial_, std::function<void(Plugin*)>(std::move(fn)));
}

}  // namespace eng
