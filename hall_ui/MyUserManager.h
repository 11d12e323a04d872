// A switchboard over the user-account plug-ins of the plug-in layer: one
// slot per login mode (2, 3 and 4), each naming the plug-in that serves it.
// No slot is filled in this program; the slots are looked up by name at each
// call, so a plug-in the registry unloaded is never reached.
#pragma once

#include <string>

#include "engine/plugin/PluginKinds.h"

// Posts the result of a plug-in's login as an engine notification:
// kOnLoginSucceed with the session id (an engine String), kOnLoginFailed and
// kOnLoginCanceled without an object.
class MyUserActionResult : public eng::UserActionListener {
public:
    static constexpr const char* kOnLoginSucceed = "MyUserActionResult::onLoginSucceed";
    static constexpr const char* kOnLoginFailed = "MyUserActionResult::onLoginFailed";
    static constexpr const char* kOnLoginCanceled = "MyUserActionResult::onLoginCanceled";

    void onActionResult(eng::PluginUser* plugin, eng::UserActionResultCode code, const char* msg) override;
};

class MyUserManager {
public:
    static constexpr int kFirstMode = 2;
    static constexpr int kModes = 3;

    static MyUserManager* getInstance();
    static void purgeManager();

    // Makes the result listener (once) and loads the plug-ins the slots name.
    void loadPlugin();
    void unloadPlugin() {}

    // Each does nothing (false) for a mode other than 2, 3 and 4 or a slot
    // whose plug-in is not loaded. Switching and logging in first mark the
    // hall as logging in.
    void switchByMode(int mode);
    bool isLoginedByMode(int mode);
    void loginByMode(int mode);
    void logoutByMode(int mode);

    // The plug-in name of a mode's slot ("" for none).
    void setPluginName(int mode, const std::string& name);
    MyUserActionResult* getListener() const { return m_pListener; }

    ~MyUserManager();

private:
    MyUserManager() = default;
    // The loaded plug-in of the mode's slot, or null.
    eng::PluginUser* pluginOf(int mode) const;

    std::string m_names[kModes];
    MyUserActionResult* m_pListener = nullptr;
};
