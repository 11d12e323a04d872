// The hall entry API: the static door through which the application, the
// card-game framework and the table scenes reach the hall side (start-up,
// pause and resume, going back to the lobby, analytics and hall events, the
// game server's version verdict, the self-update clean-up).
#pragma once

#include <map>
#include <string>

namespace eng {
class PluginAnalytics;
class Scene;
}  // namespace eng
class GameDelegate;
struct _tagASSIST_SERVER;
struct _tagINTERNAL_VERSION;

class HallInterface {
public:
    HallInterface() = delete;

    // The hall start-up with the game's delegate (the flag is not read).
    static void applicationDidFinishLaunching(GameDelegate* delegate, bool flag);
    // Applies the stored audio and screen settings, opens the hall
    // connection and returns the first scene.
    static eng::Scene* start();
    static void onPause();
    static void onResume();

    // Replaces the running scene with a new lobby.
    static void startLoginScene();
    // The same, then hands the game server's version verdict to the hall.
    static void startLoginSceneWithVersion(_tagINTERNAL_VERSION* version);
    // Back to the lobby (through the login when the hall connection failed).
    static void startRoomScene();
    static void startChargeScene() {}

    // Loads the analytics plug-in "AnalyticsUmeng" (kept when it is one).
    static void loadAnalyticsPlugin();
    // Unloads the pay plug-ins.
    static void pugePurchase();
    // Logs a named analytics event (params may be null); nothing without the
    // analytics plug-in.
    static void logEvent(const char* name, std::map<std::string, std::string>* params);
    // Hands a numbered hall event to the game delegate, when one is set.
    static void recordHallEvent(int eventId);
    static void getFinished();
    static void cleanupDownloadPath();
    static bool needCheckBuildNO();
    // The game delegate's colour, "" without one.
    static const char* getActivityBGColor();
    static void getAssistSvr();
    static void onGetAssistSvrOK(int count, _tagASSIST_SERVER* servers);

    // The analytics application key (a deployment setting; empty here).
    static std::string s_strAppKey;
    static eng::PluginAnalytics* g_pAnalytics;
};
