#include "framework/BaseGame.h"

#include <string>

#include "core/Charset.h"
#include "core/TwoPhase.h"
#include "core/HallInterface.h"
#include "core/InfoDialog.h"
#include "core/StringUtils.h"
#include "core/TextFormat.h"
#include "core/Toast.h"
#include "engine/Director.h"
#include "engine/Objects.h"
#include "framework/GameConnect.h"
#include "framework/GameProtocol.h"
#include "framework/GameWinApp.h"
#include "hall_ui/MoneyBoxPlane.h"

namespace {

eng::Scheduler* scheduler() { return eng::Director::getInstance()->getScheduler(); }

}  // namespace

BaseGame::BaseGame() = default;

BaseGame::~BaseGame() {
    scheduler()->unscheduleAllForTarget(this);
    delete connect;
}

bool BaseGame::init() { return eng::Layer::init(); }

void BaseGame::setConnect(CGameConnect* pConnect) {
    if (pConnect == connect) return;
    delete connect;
    connect = pConnect;
    if (connect) connect->setScene(this);
}

void BaseGame::clearPending() {
    if (CGameWinApp* app = GetGameWinApp()) app->ClearPending();
}

// ---- background and foreground ----

void BaseGame::pause() {
    if (connect) connect->pause();
}

void BaseGame::resume() {
    if (connect) connect->resume();
    resyncPending = true;
    scheduler()->scheduleOnce(schedule_selector(BaseGame::getTableInfo), this, kResyncDelay);
}

// ---- entering ----

void BaseGame::onEnterGameOk() {
    resyncPending = false;
    scheduler()->schedule(schedule_selector(BaseGame::sendPluse), this, kPulseInterval, false);
}

void BaseGame::OnEnterGameDXXW() { BaseGame::onEnterGameOk(); }

void BaseGame::OnEnterGameIDLE() { BaseGame::onEnterGameOk(); }

void BaseGame::enterGameFailed() {
    disconnect();
    stopUnexpectionAni();
    CGameWinApp* app = GetGameWinApp();
    const bool playing = app && app->IsGameRunning();
    showDialog(StringUtils::getStringById(playing ? "G_ENTERGAME_FAILED_PLAYING" : "G_ENTERGAME_FAILED"),
               GameStartedErrorListener::create(this), nullptr);
}

void BaseGame::onUserPosition(_tagUser_Position* pPosition) {
    stopUnexpectionAni();
    if (!pPosition) return;
    Toast::show(formatTextId("G_CHANGETABLE_OK", {pPosition->nTableNO + 1}).c_str(), Toast::kShort, this);
}

// ---- leaving ----

void BaseGame::leaveGame() {
    CGameWinApp* app = GetGameWinApp();
    if (!connect || !app) return;
    std::string ignored;
    connect->GC_LeaveGameEx(ignored, app->GetUserID(), app->GetChairNO());
}

void BaseGame::leaveGameOk() {
    stopUnexpectionAni();
    HallInterface::startRoomScene();
}

void BaseGame::leaveGameTooFast(int nSeconds) {
    showDialog(formatTextId("G_NEED_WAIT_FOR_RANDOM", {nSeconds}).c_str(), OnPositiveClickListener::create(), nullptr);
}

// ---- connection state ----

void BaseGame::socketConnect() {
    resyncPending = false;
    clearPending();
    stopUnexpectionAni();
}

void BaseGame::socketError() {
    scheduler()->unschedule(schedule_selector(BaseGame::getTableInfo), this);
    unexpectionAni();
}

void BaseGame::reconnectionFailed() {
    stopUnexpectionAni();
    showDialog(StringUtils::getStringById("G_RECONNECTION_FAIELD"), SocketGracefullyErrorListener::create(this),
               nullptr);
}

void BaseGame::backToRoom() {
    showDialog(StringUtils::getStringById("G_DISCONNECTION_NOPLAYING"), GameStartedErrorListener::create(this),
               nullptr);
}

void BaseGame::backToLoginScene() {
    stopUnexpectionAni();
    scheduler()->unschedule(schedule_selector(BaseGame::getTableInfo), this);
    showDialog(StringUtils::getStringById("G_DISCONNECTION_SERVER"), SocketGracefullyErrorListener::create(this),
               nullptr);
}

void BaseGame::getTableInfoFailed() {
    showDialog(StringUtils::getStringById("G_NETWORKSPEED_SLOW"), GameStartedErrorListener::create(this), nullptr);
}

void BaseGame::disconnect() {
    if (connect) connect->disconnect();
}

// ---- the request spinner ----

void BaseGame::unexpectCallback(float) {
    CGameWinApp* app = GetGameWinApp();
    if (app && app->GetPendingOp() != gamemsg::kOpNone) unexpectionAni();
}

void BaseGame::unexpectionAni() {
    if (spinnerShown) scheduler()->unschedule(schedule_selector(BaseGame::unexpectTimeOver), this);
    spinnerShown = true;
    scheduler()->scheduleOnce(schedule_selector(BaseGame::unexpectTimeOver), this, kSpinnerTimeout);
}

void BaseGame::stopUnexpectionAni() {
    scheduler()->unschedule(schedule_selector(BaseGame::unexpectTimeOver), this);
    scheduler()->unschedule(schedule_selector(BaseGame::unexpectCallback), this);
    spinnerShown = false;
}

void BaseGame::unexpectTimeOver(float) {
    stopUnexpectionAni();
    disconnect();
    showDialog(StringUtils::getStringById("G_NETWORKSPEED_SLOW"), GameStartedErrorListener::create(this), nullptr);
}

// ---- safe box ----

void BaseGame::onNotify(REQUEST*, int nOperation) {
    if (nOperation >= gamemsg::kOpLookSafeDeposit && nOperation <= gamemsg::kOpTakeRndKey) clearPending();
}

void BaseGame::safeBoxFailed(unsigned int, void*) {}

// ---- timers ----

void BaseGame::sendPluse(float) {
    if (connect) connect->GC_SendGamePulse();
}

void BaseGame::getTableInfo(float) {
    if (connect) connect->GC_GetTableInfo();
}

// ---- dialogs and toasts ----

void BaseGame::showDialog(const char* text, OnPositiveClickListener* positive, OnNegativeClickListener* negative) {
    removeChildByTag(kTagDialog);
    if (InfoDialog* dialog = InfoDialog::create(text, positive, negative))
        addChild(dialog, kDialogZOrder, kTagDialog);
}

void BaseGame::ShowDialogInfo_UTF8(const char* gbText) {
    if (!gbText) return;
    std::string text = Charset::convertToString(Charset::kGbkToUtf8, gbText, static_cast<long>(strlen(gbText)));
    showDialog(text.c_str(), OnPositiveClickListener::create(), nullptr);
}

void BaseGame::ShowToast_UTF8(const char* gbText, int nLen, int nSeconds) {
    if (!gbText || nLen < 0) return;
    std::string text = Charset::convertToString(Charset::kGbkToUtf8, gbText, nLen);
    Toast::show(text.c_str(), nSeconds, this);
}

// ---- listener targets ----

void BaseGame::onGameStartedErrorPositiveClick() { HallInterface::startRoomScene(); }

void BaseGame::onSocketGracefullyErrorPositiveClick() { HallInterface::startLoginScene(); }

GameStartedErrorListener* GameStartedErrorListener::create(BaseGame* scene) {
    return createInited<GameStartedErrorListener>(scene);
}

void GameStartedErrorListener::onPositiveClick() {
    if (m_pScene) m_pScene->onGameStartedErrorPositiveClick();
}

SocketGracefullyErrorListener* SocketGracefullyErrorListener::create(BaseGame* scene) {
    return createInited<SocketGracefullyErrorListener>(scene);
}

void SocketGracefullyErrorListener::onPositiveClick() {
    if (m_pScene) m_pScene->onSocketGracefullyErrorPositiveClick();
}

GameDepositLimitDaily* GameDepositLimitDaily::create(BaseGame* scene, int amount) {
    return createInited<GameDepositLimitDaily>(scene, amount);
}

void GameDepositLimitDaily::onPositiveClick() {
    if (m_pScene) m_pScene->onDepositLimitPositiveClick(m_nAmount);
}

void BaseGame::onKickedOffPositiveClick() { HallInterface::startLoginScene(); }

void BaseGame::updatePlaneSalary(int salary) {
    if (auto* box = dynamic_cast<MoneyBoxPlane*>(getChildByTag(kTagSafeBox))) box->updatePlaneSalary(salary);
}

GameKickedOff* GameKickedOff::create(BaseGame* scene) { return createInited<GameKickedOff>(scene); }

void GameKickedOff::onPositiveClick() {
    if (m_pScene) m_pScene->onKickedOffPositiveClick();
}
