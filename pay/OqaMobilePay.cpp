#include "pay/OqaMobilePay.h"

#include "core/StringUtils.h"
#include "pay/MobilePayListener.h"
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

eng::Layer* OqaMobilePay::payLayer(int userId, int bouts, const char* clientId, MobilePayListener* listener,
                                   int tabs, int wantedTab) {
    PayConfig* config = PayConfig::sharedPayConfig();
    config->reopenForReading();
    PayMain* layer = PayMain::create(userId, bouts, clientId, listener, tabs, wantedTab);
    config->requestPayConfig();
    return layer;
}

bool OqaMobilePay::startQuickPay(int, MobilePayListener* listener) {
    // No pay channel takes a table's quick payment yet: say so.
    if (listener) listener->onError(kNoPayChannel, StringUtils::getStringById("G_PAY_NO_CHANNEL"));
    return false;
}
