/*
 * Ties the pay library together for the host: start-up, shutdown, and opening the pay centre as a
 * layer or as a quick purchase over a table. payInit comes first, since it supplies the host data
 * and loads the configuration and plug-ins the pay centre relies on.
 */
#include "pay/OqaMobilePay.h"

#include "core/GameConfig.h"
#include "core/GameData.h"
#include "core/MobilePayListener.h"
#include "core/StringUtils.h"
#include "hall/HallObjects.h"
#include "hall/ICore.h"
#include "pay/MyPurchase.h"
#include "pay/PayConfig.h"
#include "pay/PayMain.h"

OqaMobilePay* OqaMobilePay::s_Instance = nullptr;

OqaMobilePay* OqaMobilePay::sharedOqaMobilePay() {
    if (!s_Instance) s_Instance = new OqaMobilePay();
    return s_Instance;
}

void OqaMobilePay::payInit() {
    PayConfig* config = PayConfig::sharedPayConfig();
    // Set before any request, because requestPayConfig takes the application name for its address
    // from this object.
    config->setGameData(this);
    config->preRequestPayConfig();
    config->loadPayConfig();
    MyPurchase::sharedPurchase()->loadIAPPlugin();
    ConfigLoader::s_Opened = true;
    m_bInitialised = true;
}

void OqaMobilePay::payRelease() {
    MyPurchase::purgePurchase();
    m_bInitialised = false;
}

eng::Layer* OqaMobilePay::payLayer(int userId, int bouts, const char* clientId, MobilePayListener* listener, int tabs,
                                   int wantedTab) {
    PayConfig* config = PayConfig::sharedPayConfig();
    // Swaps in a newly loaded configuration before the layer is created; the request below can
    // only serve a later opening.
    config->reopenForReading();
    PayMain* layer = PayMain::create(userId, bouts, clientId, listener, tabs, wantedTab);
    config->requestPayConfig();
    return layer;
}

int OqaMobilePay::configuredTabs() {
    GameConfig* config = GameData::sharedGameData()->getGameConfig();
    // With both supported this is 1 + 2 = 3.
    return (config->isDepositSupport() ? 1 : 0) + (config->isMemberSupport() ? 2 : 0);
}

bool OqaMobilePay::startQuickPay(int amount, MobilePayListener* listener) {
    auto* host = dynamic_cast<eng::Layer*>(listener);
    GameConfig* config = GameData::sharedGameData()->getGameConfig();
    const int tabs = configuredTabs();
    PayMain* pay = nullptr;
    // Quick pay needs the deposit bit, so a membership-only configuration (2) ends in onError.
    if (host && (tabs & 1)) {
        ICore* core = ICore::sharedCore();
        IUserGameInfo* info = core->getUserGameInfo();
        pay = dynamic_cast<PayMain*>(
            payLayer(core->getUserId(), info ? info->getBout() : 0, config->getAppClientId(), listener, tabs, 1));
    }
    if (!pay) {
        if (listener) listener->onError(kNoPayChannel, StringUtils::getStringById("G_PAY_NO_CHANNEL"));
        return false;
    }
    // Done before addChild, while the tag can only find an earlier quick-pay centre.
    if (eng::Node* old = host->getChildByTag(kTagQuickPay)) old->removeFromParentAndCleanup(true);
    pay->setPosition(0, 0);
    host->addChild(pay, 1000, kTagQuickPay);
    pay->setTouchPriority(-129);
    host->setKeypadEnabled(false);
    pay->openPriceCard(amount);
    return true;
}
