#include "pay/OqaMobilePay.h"

#include "core/StringUtils.h"
#include "pay/MobilePayListener.h"
#include "pay/MyPurchase.h"
#include "pay/PayConfig.h"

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

eng::Layer* OqaMobilePay::payLayer(int, int, const char*, MobilePayListener*, int, int) {
    PayConfig* config = PayConfig::sharedPayConfig();
    config->reopenForReading();
    // The pay centre screens are not part of this build yet: nothing to show.
    eng::Layer* layer = nullptr;
    config->requestPayConfig();
    return layer;
}

bool OqaMobilePay::startQuickPay(int, MobilePayListener* listener) {
    // No pay channel takes a table's quick payment yet: say so.
    if (listener) listener->onError(kNoPayChannel, StringUtils::getStringById("G_PAY_NO_CHANNEL"));
    return false;
}
