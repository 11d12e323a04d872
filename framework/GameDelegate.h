// What the hall needs of the card game it hosts: which scene to start for a
// room, the offline scene, the settings dialog, help texts, level titles, the
// quick-start room, analytics names, and the hall events that arrive while
// the player sits at a table. The game gives one implementation to the hall
// entry API at start-up.
#pragma once

namespace eng {
class Array;
class Layer;
class Scene;
}  // namespace eng
struct _tagASSIST_SERVER;

class GameDelegate {
public:
    virtual void onNotifyKickedOffAgainLogin() {}
    virtual void onNotifyKickedOffByAdmin() {}
    virtual void onNotifyAdminMsgToRoom(const char* text) = 0;
    virtual void onPause() {}
    virtual void onResume() {}
    virtual void onCreate() {}
    virtual void onStart() {}
    virtual void onStart(const char* /*gamePort*/) {}
    virtual void onNotifyQuerySalary(int /*salary*/) {}
    virtual void onNotifyTakeSalary(int /*value*/) {}
    virtual void onNotifyTakeGiftFailed(const char* /*text*/) {}
    virtual void onNotifyTakeGiftSucceed(int /*value*/) {}
    virtual void onNotifyTakeSalaryFailed(const char* /*text*/) {}
    virtual eng::Layer* getSettingLayer() = 0;
    virtual bool isNewerTrainSupported() { return false; }
    virtual eng::Layer* getNewerTrainDialog() { return nullptr; }
    virtual void startNewerTrain() {}
    virtual eng::Scene* getOfflineScene() { return nullptr; }
    virtual const char* getHelpRuleContent() { return nullptr; }
    virtual const char* getHelpQuestionContent() { return nullptr; }
    virtual const char* getHelpIntroductionContent() { return nullptr; }
    virtual const char* getSnsTitle() { return ""; }
    virtual const char* getSnsContent() { return ""; }
    virtual const char* getSnsUrl() { return ""; }
    virtual const char* getPointLevel(int points) = 0;
    virtual const char* getDepositLevel(int silver) = 0;
    virtual int GetQuickStartRoomID(eng::Array* rooms) = 0;
    virtual eng::Scene* getTaskScene() { return nullptr; }
    virtual eng::Scene* getRankListScene() { return nullptr; }
    virtual const char* getActivityBGColor() { return "aa8177"; }
    // Logs the analytics event named by the text of "HALL_RECORD_EVENT_<n>".
    virtual void recordHallEvent(int eventId);
    virtual void onGetAssistSvrOK(int /*count*/, _tagASSIST_SERVER* /*servers*/) {}

protected:
    ~GameDelegate() = default;
};
