/*
 * Implements the plug-ins and the registry that owns them. Calls such as payForProduct are stored
 * in the plug-in's call list under its own mutex. Results travel the other way: a fire method
 * wraps the result in a function, post queues it on the scheduler, and when it runs the registry
 * looks the plug-in up again before the listener is called. Neither the plug-in's nor the
 * registry's mutex is held while a listener runs.
 */
#include <algorithm>

#include "engine/Director.h"
#include "engine/plugin/PluginRegistry.h"

namespace eng {

// ---- Plugin ----

void Plugin::record(const std::string& method, PluginParams args) {
    // Takes mutex_ itself, and std::mutex is not recursive, so callers must have left their own
    // locked block first.
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(PluginCall{method, std::move(args)});
}

void Plugin::setDebugMode(bool on) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        debug_ = on;
    }
    record("setDebugMode", {{"debug", on ? "1" : "0"}});
}

bool Plugin::isDebugMode() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return debug_;
}

void Plugin::configDeveloperInfo(const PluginParams& info) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        developerInfo_ = info;
    }
    record("configDeveloperInfo", info);
}

PluginParams Plugin::getDeveloperInfo() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return developerInfo_;
}

std::vector<PluginCall> Plugin::calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // A copy made under the lock, so the caller can walk it while other threads go on recording.
    return calls_;
}

std::size_t Plugin::callCount(const std::string& method) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<std::size_t>(
        std::count_if(calls_.begin(), calls_.end(), [&](const PluginCall& c) { return c.method == method; }));
}

void Plugin::clearCalls() {
    std::lock_guard<std::mutex> lock(mutex_);
    // The events_ list of an analytics plug-in is separate, so loggedEvents keeps its names after
    // this.
    calls_.clear();
}

void Plugin::post(const std::string& name, unsigned serial, std::function<void(Plugin*)> fn) {
    // Captures name and serial instead of a pointer, which could dangle by the time this runs. If
    // a plug-in with serial 1 posts, is unloaded and is loaded again as serial 2, find answers
    // null and fn is dropped. find has released the registry lock when fn runs, so a listener may
    // load plug-ins.
    Director::getInstance()->getScheduler()->performFunctionInMainThread([name, serial, fn = std::move(fn)] {
        if (Plugin* p = PluginRegistry::getInstance()->find(name, serial)) fn(p);
    });
}

// ---- PluginIAP ----

void PluginIAP::setResultListener(PayResultListener* l) {
    std::lock_guard<std::mutex> lock(mutex_);
    listener_ = l;
}

PayResultListener* PluginIAP::getResultListener() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return listener_;
}

void PluginIAP::payForProduct(const PluginParams& info) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        lastProduct_ = info;
    }
    record("payForProduct", info);
}

PluginParams PluginIAP::lastProductInfo() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lastProduct_;
}

void PluginIAP::firePayResult(PayResultCode code, const std::string& msg) {
    // lastProductInfo copies the map now, so a payment started before delivery does not change
    // what this result reports.
    firePayResult(code, msg, lastProductInfo());
}

void PluginIAP::firePayResult(PayResultCode code, const std::string& msg, const PluginParams& info) {
    onMainThread([code, msg, info](Plugin* p) {
        // The serial matched, so p is the plug-in that posted this and the cast holds. The
        // listener is read at delivery: one set after firing still gets the result, and null drops
        // it.
        auto* iap = static_cast<PluginIAP*>(p);
        if (PayResultListener* l = iap->getResultListener()) l->onPayResult(code, msg.c_str(), info);
    });
}

// ---- PluginAnalytics ----

void PluginAnalytics::startSession(const std::string& appKey) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        session_ = true;
    }
    record("startSession", {{"appKey", appKey}});
}

void PluginAnalytics::stopSession() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        session_ = false;
    }
    record("stopSession");
}

bool PluginAnalytics::isSessionActive() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return session_;
}

void PluginAnalytics::setSessionContinueMillis(long millis) {
    record("setSessionContinueMillis", {{"millis", std::to_string(millis)}});
}

void PluginAnalytics::setCaptureExceptions(bool on) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        capture_ = on;
    }
    record("setCaptureExceptions", {{"capture", on ? "1" : "0"}});
}

bool PluginAnalytics::isCapturingExceptions() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return capture_;
}

void PluginAnalytics::logError(const std::string& errorId, const std::string& message) {
    record("logError", {{"errorId", errorId}, {"message", message}});
}

void PluginAnalytics::logEvent(const std::string& eventId, const PluginParams* params) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(eventId);
    }
    // A copy, since the event name is added to it and the caller's map is const. Null params give
    // a map with just that name.
    PluginParams args = params ? *params : PluginParams();
    // The event name under a key no parameter map of the callers uses.
    args["$event"] = eventId;
    record("logEvent", std::move(args));
}

void PluginAnalytics::logTimedEventBegin(const std::string& eventId) {
    record("logTimedEventBegin", {{"$event", eventId}});
}

void PluginAnalytics::logTimedEventEnd(const std::string& eventId) {
    record("logTimedEventEnd", {{"$event", eventId}});
}

std::vector<std::string> PluginAnalytics::loggedEvents() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
}

// ---- PluginUser ----

void PluginUser::setActionListener(UserActionListener* l) {
    std::lock_guard<std::mutex> lock(mutex_);
    listener_ = l;
}

UserActionListener* PluginUser::getActionListener() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return listener_;
}

// These three only record the request; logined_ changes when fireActionResult delivers a result.
void PluginUser::login() { record("login"); }
void PluginUser::logout() { record("logout"); }
void PluginUser::switchUser() { record("switchUser"); }

bool PluginUser::isLogined() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return logined_;
}

std::string PluginUser::getSessionID() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return session_;
}

std::string PluginUser::getLoginUin() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return uin_;
}

std::string PluginUser::getLoginNickName() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return nick_;
}

void PluginUser::setAccount(const std::string& sessionId, const std::string& uin, const std::string& nickName) {
    std::lock_guard<std::mutex> lock(mutex_);
    session_ = sessionId;
    uin_ = uin;
    nick_ = nickName;
}

void PluginUser::fireActionResult(UserActionResultCode code, const std::string& msg) {
    onMainThread([code, msg](Plugin* p) {
        auto* user = static_cast<PluginUser*>(p);
        UserActionListener* l;
        {
            std::lock_guard<std::mutex> lock(user->mutex_);
            // Changes at delivery, not at firing, and before the listener is called, so isLogined
            // already agrees with the code it receives. Failed and cancelled logins leave the
            // state as it was.
            if (code == kLoginSucceed) user->logined_ = true;
            else if (code == kLogoutSucceed) user->logined_ = false;
            // Copied out so the listener runs unlocked and may call locking methods such as
            // isLogined.
            l = user->listener_;
        }
        if (l) l->onActionResult(user, code, msg.c_str());
    });
}

// ---- PluginRegistry ----

PluginRegistry* PluginRegistry::getInstance() {
    static PluginRegistry* instance = new PluginRegistry();
    return instance;
}

Plugin* PluginRegistry::loadPlugin(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Noted before any check, so repeats and refused names appear in the history as well.
    history_.push_back(name);
    auto it = loaded_.find(name);
    // Comes ahead of the availability check: a loaded plug-in is still returned after
    // setAvailable(name, false).
    if (it != loaded_.end()) return it->second.get();
    if (unavailable_.count(name)) return nullptr;
    // rfind limited to position 0 tests for a prefix, case included: "IAPShop" matches "IAP",
    // "MyIAP" does not.
    auto starts = [&](const char* prefix) { return name.rfind(prefix, 0) == 0; };
    std::unique_ptr<Plugin> p;
    const unsigned serial = nextSerial_++;
    if (starts("IAP")) p.reset(new PluginIAP(name, serial));
    else if (starts("Analytics")) p.reset(new PluginAnalytics(name, serial));
    else if (starts("User")) p.reset(new PluginUser(name, serial));
    else return nullptr;
    Plugin* raw = p.get();
    loaded_[name] = std::move(p);
    return raw;
}

void PluginRegistry::unloadPlugin(const std::string& name) {
    // Declared outside the locked block so the plug-in is destroyed after mutex_ is released.
    std::unique_ptr<Plugin> gone;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = loaded_.find(name);
        if (it == loaded_.end()) return;
        gone = std::move(it->second);
        loaded_.erase(it);
    }
}

void PluginRegistry::unloadAll() {
    // Locals are destroyed in reverse order, so declaring gone before lock frees the plug-ins with
    // mutex_ already released.
    std::map<std::string, std::unique_ptr<Plugin>> gone;
    std::lock_guard<std::mutex> lock(mutex_);
    gone.swap(loaded_);
}

Plugin* PluginRegistry::getPlugin(const std::string& name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = loaded_.find(name);
    return it == loaded_.end() ? nullptr : it->second.get();
}

bool PluginRegistry::isLoaded(const std::string& name) const { return getPlugin(name) != nullptr; }

void PluginRegistry::setAvailable(const std::string& name, bool available) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (available) unavailable_.erase(name);
    else unavailable_.insert(name);
}

std::vector<std::string> PluginRegistry::loadHistory() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return history_;
}

void PluginRegistry::reset() {
    // Called before locking because unloadAll takes the same mutex. nextSerial_ is left running,
    // so results posted before the reset do not match a plug-in loaded after it.
    unloadAll();
    std::lock_guard<std::mutex> lock(mutex_);
    unavailable_.clear();
    history_.clear();
}

Plugin* PluginRegistry::find(const std::string& name, unsigned serial) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = loaded_.find(name);
    if (it == loaded_.end() || it->second->serial_ != serial) return nullptr;
    return it->second.get();
}

}  // namespace eng
