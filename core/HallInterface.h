// The hall entry API: the static door through which the application, the
// card-game framework and the table scenes reach the hall side.
#pragma once

#include <map>
#include <string>

namespace eng {
class PluginAnalytics;
}

class HallInterface {
public:
    HallInterface() = delete;

    // Replaces the running scene with a new lobby.
    static void startLoginScene();
    // Loads the analytics plug-in "AnalyticsUmeng" (kept when it is one).
    static void loadAnalyticsPlugin();
    // Logs a named analytics event (params may be null); nothing without the
    // analytics plug-in.
    static void logEvent(const char* name, std::map<std::string, std::string>* params);
    // Hands a numbered hall event to the game delegate, when one is set.
    static void recordHallEvent(int eventId);

    static std::string s_strAppKey;
    static eng::PluginAnalytics* g_pAnalytics;
};
