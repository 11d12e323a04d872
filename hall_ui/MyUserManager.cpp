/*
 * Routes login, logout and account switching by mode number to the plug-in named in that mode's
 * slot, and turns login results into notifications. Slots must be named before loadPlugin runs,
 * since it skips empty ones. The plug-ins it loads share one listener, which the manager owns.
 */
#include "hall_ui/MyUserManager.h"

#include "engine/NotificationCenter.h"
#include "engine/Objects.h"
#include "engine/plugin/PluginRegistry.h"
#include "hall/HallCore.h"

namespace {

MyUserManager* s_manager = nullptr;

// This must pass before a mode is used as an index: mode 3 reads slot 1, while mode 5 would fall
// outside the array.
bool isMode(int mode) {
    return mode >= MyUserManager::kFirstMode && mode < MyUserManager::kFirstMode + MyUserManager::kModes;
}

}  // namespace

void MyUserActionResult::onActionResult(eng::PluginUser* plugin, eng::UserActionResultCode code, const char*) {
    eng::NotificationCenter* centre = eng::NotificationCenter::getInstance();
    switch (code) {
    case eng::kLoginSucceed:
        // Without a plug-in the observers still get a String, an empty one.
        centre->postNotification(kOnLoginSucceed, eng::String::create(plugin ? plugin->getSessionID() : std::string()));
        break;
    case eng::kLoginFailed: centre->postNotification(kOnLoginFailed); break;
    case eng::kLoginCanceled: centre->postNotification(kOnLoginCanceled); break;
    default: break;
    }
}

MyUserManager* MyUserManager::getInstance() {
    if (!s_manager) s_manager = new MyUserManager();
    return s_manager;
}

// The next getInstance makes a new manager, with empty slots and no listener.
void MyUserManager::purgeManager() {
    delete s_manager;
    s_manager = nullptr;
}

MyUserManager::~MyUserManager() {
    // The listener is detached before it is deleted, so no plug-in found here keeps a dangling
    // pointer; one that was given another listener keeps that.
    for (int mode = kFirstMode; mode < kFirstMode + kModes; ++mode)
        if (eng::PluginUser* plugin = pluginOf(mode))
            if (plugin->getActionListener() == m_pListener) plugin->setActionListener(nullptr);
    delete m_pListener;
}

void MyUserManager::setPluginName(int mode, const std::string& name) {
    if (isMode(mode)) m_names[mode - kFirstMode] = name;
}

void MyUserManager::loadPlugin() {
    if (!m_pListener) m_pListener = new MyUserActionResult();
    for (const std::string& name : m_names) {
        if (name.empty()) continue;
        if (eng::PluginUser* plugin = eng::asUser(eng::PluginRegistry::getInstance()->loadPlugin(name)))
            plugin->setActionListener(m_pListener);
    }
}

eng::PluginUser* MyUserManager::pluginOf(int mode) const {
    if (!isMode(mode) || m_names[mode - kFirstMode].empty()) return nullptr;
    return eng::asUser(eng::PluginRegistry::getInstance()->getPlugin(m_names[mode - kFirstMode]));
}

void MyUserManager::switchByMode(int mode) {
    if (eng::PluginUser* plugin = pluginOf(mode)) {
        // Marked before the call, so a result reported from inside switchUser already finds the
        // hall logging in.
        HallCore::sharedHallCore()->setIsLogining(true);
        plugin->switchUser();
    }
}

bool MyUserManager::isLoginedByMode(int mode) {
    eng::PluginUser* plugin = pluginOf(mode);
    return plugin && plugin->isLogined();
}

void MyUserManager::loginByMode(int mode) {
    if (eng::PluginUser* plugin = pluginOf(mode)) {
        HallCore::sharedHallCore()->setIsLogining(true);
        plugin->login();
    }
}

void MyUserManager::logoutByMode(int mode) {
    if (eng::PluginUser* plugin = pluginOf(mode)) plugin->logout();
}
