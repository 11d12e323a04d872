#include "hall_ui/ResetPwdScene.h"

#include "core/DialogListeners.h"
#include "core/HallEvents.h"
#include "core/HallInterface.h"
#include "core/TwoPhase.h"
#include "engine/Director.h"
#include "engine/Layer.h"

ResetPwdScene* ResetPwdScene::create(const char* name) { return createInited<ResetPwdScene>(name); }

ResetPwdSucceed* ResetPwdSucceed::create(ResetPwdScene* scene) { return createInited<ResetPwdSucceed>(scene); }

void ResetPwdSucceed::onPositiveClick() {
    if (m_pScene) m_pScene->onResetPwdSucceed();
}

eng::Scene* ResetPwdScene::scene(const char* name) {
    eng::Scene* scene = eng::Scene::create();
    if (!scene) return nullptr;
    if (ResetPwdScene* layer = ResetPwdScene::create(name)) scene->addChild(layer);
    return scene;
}

bool ResetPwdScene::init(const char* name) {
    if (!BaseScene::init()) return false;
    setKeypadEnabled(true);
    m_strName = name ? name : "";
    return true;
}

void ResetPwdScene::onResetPwdSucceed() {
    HallInterface::recordHallEvent(kHallEventPasswordResetDone);
    eng::Director::getInstance()->popScene();
}
