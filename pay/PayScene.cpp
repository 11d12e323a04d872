/*
 * Builds a scene around the pay centre layer and acts as that layer's MobilePayListener. init gets
 * the layer from OqaMobilePay and gives up the back key to it; onLayerRemoved takes the key back
 * and detaches the layer. A successful purchase sets off two separate things: a one-second timer
 * that drives m_move until its tick ends, and a task report whose reply is ignored. onEnter and
 * onExit limit the go-back notification to the time the scene is on stage.
 */
#include "pay/PayScene.h"

#include <cstdlib>

#include "core/DepositPackages.h"
#include "core/GameConfig.h"
#include "core/GameData.h"
#include "core/HallInterface.h"
#include "core/TextFormat.h"
#include "core/TwoPhase.h"
#include "engine/Director.h"
#include "engine/NotificationCenter.h"
#include "engine/http/HttpClient.h"
#include "hall/HallCore.h"
#include "hall/ICore.h"
#include "network/DeploymentKeys.h"
#include "network/Qem.h"
#include "pay/OqaMobilePay.h"
#include "pay/PayMain.h"

namespace {

GameConfig* config() { return GameData::sharedGameData()->getGameConfig(); }

// Wealth queries and exchanges run without the waiting display. onRequestStart and onRequestFinish
// share this test so that showing and hiding stay paired.
bool isWealthRequest(int code) { return code == PayMain::kReqQueryWealth || code == PayMain::kReqExchange; }

}  // namespace

PayScene::PayScene() : m_pCore(ICore::sharedCore()), m_pHall(HallCore::sharedHallCore()) {}

eng::Scene* PayScene::scene(int tab) {
    eng::Scene* scene = eng::Scene::create();
    if (PayScene* layer = create(tab)) scene->addChild(layer);
    return scene;
}

PayScene* PayScene::create(int tab) { return createInited<PayScene>(tab); }

bool PayScene::init(int tab) {
    if (!BaseScene::init()) return false;
    setTouchEnabled(true);
    setKeypadEnabled(true);
    GameConfig* cfg = config();
    m_nTabMask = OqaMobilePay::configuredTabs();
    IUserGameInfo* info = m_pCore->getUserGameInfo();
    // Without user info the pay layer is told 0 bouts.
    const int bouts = info ? info->getBout() : 0;
    eng::Layer* pay = OqaMobilePay::sharedOqaMobilePay()->payLayer(m_pCore->getUserId(), bouts, cfg->getAppClientId(),
                                                                   this, m_nTabMask, tab);
    if (pay) {
        pay->setPosition(0, 0);
        addChild(pay, 10, kTagPayCentre);
        pay->setTouchPriority(-129);
        // The pay centre has the back key while it is shown.
        setKeypadEnabled(false);
    }
    HallInterface::logEvent("scene_pay", nullptr);
    return true;
}

PayMain* PayScene::getPayCentre() const { return dynamic_cast<PayMain*>(getChildByTag(kTagPayCentre)); }

void PayScene::goBack(eng::Ref*) {
    eng::Director* director = eng::Director::getInstance();
    // Pops only while this layer's scene is the running one, so a repeated call, or one made with
    // another scene on top, does not pop the wrong scene.
    if (director->getRunningScene() == getParent()) director->popScene();
}

void PayScene::goBackNotified(void*) { goBack(nullptr); }

void PayScene::onEnter() {
    BaseScene::onEnter();
    eng::NotificationCenter::getInstance()->addObserver(this, notification_selector(PayScene::goBackNotified),
                                                        PayMain::kPaySceneGoBack);
}

void PayScene::onExit() {
    eng::NotificationCenter::getInstance()->removeAllObservers(this);
    BaseScene::onExit();
}

void PayScene::onLayerRemoved() {
    setKeypadEnabled(true);
    if (eng::Node* pay = getChildByTag(kTagPayCentre)) pay->removeFromParentAndCleanup(true);
}

void PayScene::onRequestStart(int code) {
    if (!isWealthRequest(code)) showWaitingProcess(1.0f, 30.0f, 0);
}

void PayScene::onRequestFinish(int code) {
    if (!isWealthRequest(code)) hideWaitingProcess();
}

void PayScene::calcSafeDeposit(int price, int& amount) {
    // A silver value of 0 means the price has no package, and amount then keeps the caller's
    // value.
    if (const int silver = depositpackages::silverForPrice(price)) amount = silver;
}

void PayScene::onSuccess(const char* price, bool exchange) {
    // An exchange of Vandel coins into deposit bought no silver to move.
    if (exchange) return;
    // The silver the package of that price placed in the safe box.
    int amount = 0;
    calcSafeDeposit(price ? std::atoi(price) : 0, amount);
    m_move.start(amount);
    schedule(schedule_selector(PayScene::moveSafeDeposit), 1.0f);
    SaveTaskData();
}

void PayScene::moveSafeDeposit(float) {
    if (!m_move.tick()) unschedule(schedule_selector(PayScene::moveSafeDeposit));
}

void PayScene::onMoveSafeDepositSucceed() {
    m_pHall->onUpdateDeposit(m_move.amount(), 0);
    m_move.moved();
}

std::string PayScene::saveTaskUrl(int user) {
    // The signed text repeats the values sent in the URL: user 7 gives the MD5 of "7|26|1",
    // matching uid=7, mgid=26 and task_progress_pay=1. A value changed here must change below too.
    const std::string key = QemMD5Hex(formatText("%d|%d|%d", {user, 26, 1}));
    // Trailing slashes are stripped next because the path added below starts with one.
    std::string base = zq::keys::getSetting(zq::keys::kTaskServer);
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base +
           formatText("/baas/save?uid=%d&mgid=%d&%s=%d&issplit=1&key=%s", {user, 26, "task_progress_pay", 1, key});
}

void PayScene::SaveTaskData() {
    eng::HttpClient::getInstance()->sendGet(saveTaskUrl(m_pCore->getUserId()), "SAVETASKDATA", this,
                                            httpresponse_selector(PayScene::onCheckSaveTaskDataCompleted));
}

void PayScene::onCheckSaveTaskDataCompleted(eng::HttpClient*, eng::HttpResponse*) {}
