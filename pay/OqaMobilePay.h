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

    bool isInitialised() const { return m_bInitialised; }

    static OqaMobilePay* s_Instance;

private:
    OqaMobilePay() = default;
    bool m_bInitialised = false;
};
