/*
 * Builds the help page as a lobby scene with two ways out, where going back replaces it with a new
 * lobby scene while a failed connection only logs out, and passes the host's feedback signal on as
 * a resume notification.
 */
#include "hall_ui/HelpScene.h"

#include "core/TwoPhase.h"
#include "engine/Director.h"
#include "engine/NotificationCenter.h"
#include "engine/ui/WebView.h"
#include "hall/HallCore.h"
#include "hall_ui/RoomScene.h"
#include "host/HostEntryPoints.h"

HelpScene* HelpScene::create(int page) {
    return createInited<HelpScene>([&](HelpScene* scene) { return scene->init(page, nullptr); });
}

eng::Scene* HelpScene::scene(int page) {
    eng::Scene* scene = eng::Scene::create();
    if (HelpScene* layer = create(page)) scene->addChild(layer);
    return scene;
}

void HelpScene::goBack() { eng::Director::getInstance()->replaceScene(RoomScene::scene(false)); }

void HelpScene::processConnectError() {
    GameHelpScene::processConnectError();
    HallCore::sharedHallCore()->logout();
}

// Posted through the scheduler, because a JNI call can arrive on a thread other than the main one.
extern "C" void Java_com_ruvex_mobile_common_CommonActivity_nativeFeedBackNotify(JNIEnv*, jobject) {
    eng::Director::getInstance()->getScheduler()->performFunctionInMainThread(
        [] { eng::NotificationCenter::getInstance()->postNotification(GameHelpScene::kResumeNotification); });
}
