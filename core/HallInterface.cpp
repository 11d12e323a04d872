#include "core/HallInterface.h"

#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/plugin/PluginRegistry.h"
#include "framework/GameDelegate.h"
#include "hall/HallCore.h"
#include "hall_ui/RoomScene.h"

std::string HallInterface::s_strAppKey;
eng::PluginAnalytics* HallInterface::g_pAnalytics = nullptr;

void HallInterface::startLoginScene() {
    eng::Scene* scene = RoomScene::scene(true);
    if (scene) eng::Director::getInstance()->replaceScene(scene);
}

void HallInterface::loadAnalyticsPlugin() {
    s_strAppKey.clear();
    g_pAnalytics = eng::asAnalytics(eng::PluginRegistry::getInstance()->loadPlugin("AnalyticsUmeng"));
}

void HallInterface::logEvent(const char* name, std::map<std::string, std::string>* params) {
    if (!g_pAnalytics || !name) return;
    g_pAnalytics->logEvent(name, params);
}

void HallInterface::recordHallEvent(int eventId) {
    if (GameDelegate* delegate = HallCore::sharedHallCore()->getGameDelegate()) delegate->recordHallEvent(eventId);
}
