// The pay library's facade: initialised once at start-up, asked for a pay
// centre by every screen that sells currency or membership, released at
// shutdown. The facade object is also the library's host-data source.
#pragma once

#include "pay/GameDataForPay.h"

namespace eng {
class Layer;
}
class MobilePayListener;

class OqaMobilePay : public GameDataForPay {
public:
    // Created on the first call, never freed.
    static OqaMobilePay* sharedOqaMobilePay();

    // Start-up, after the configuration is loaded.
    void payInit();
    // Shutdown: unloads the pay plug-ins.
    void payRelease();
    // A new pay centre for the user (autoreleased, not yet added), or null
    // when it cannot be made. tabs: bit 0 deposit, bit 1 membership (-1
    // both); wantedTab: the tab to open first, negative for the first one.
    eng::Layer* payLayer(int userId, int bouts, const char* clientId, MobilePayListener* listener, int tabs,
                         int wantedTab);

    // The tabs the configuration offers (bit 0 deposit, bit 1 membership),
    // as the lobby and the pay scene open the pay centre.
    static int configuredTabs();

    // The error code of a payment that no pay channel exists for yet.
    static constexpr int kNoPayChannel = -1001;
    // The child tag of a pay centre opened by startQuickPay.
    static constexpr int kTagQuickPay = 19;
    // A table's quick purchase of that price: the pay centre opens over the
    // listener (a layer) at the price card of that price, or its deposit tab.
    // False, and the listener hears onError(kNoPayChannel, the text of
    // "G_PAY_NO_CHANNEL"), when no pay centre can be shown.
    bool startQuickPay(int amount, MobilePayListener* listener);

    bool isInitialised() const { return m_bInitialised; }

    static OqaMobilePay* s_Instance;

private:
    OqaMobilePay() = default;
    bool m_bInitialised = false;
};
