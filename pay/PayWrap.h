// The bridge through which the pay centre asks the hall for the user's
// wealth, exchanges it for game deposit and refreshes the member state. The
// hall controller sends the answers to the result listener, while one is set.
#pragma once

#include "engine/Ref.h"

namespace eng {
class HttpClient;
class HttpResponse;
}  // namespace eng

class PayWrapResultListener {
public:
    virtual void onQueryWealthResultSucceed(double wealth) = 0;
    virtual void onQueryWealthResultFailed(int code, const char* text) = 0;
    virtual void onExchangeWealthResultSucceed() = 0;
    virtual void onExchangeWealthResultFailed(int code, const char* text) = 0;
    virtual void onBuyVipResultSucceed() = 0;
    virtual void onBuyVipResultFailed() = 0;

protected:
    ~PayWrapResultListener() = default;
};

class PayWrap : public eng::Ref {
public:
    // Autoreleased, with no result listener.
    static PayWrap* create();

    // Not owned; the pay centre sets itself while it is on screen.
    PayWrapResultListener* getResultListener() const { return m_pListener; }
    void setResultListener(PayWrapResultListener* listener) { m_pListener = listener; }

    // The wealth query of the logged-on user.
    void queryWealth();
    // Exchanges that much wealth for game deposit.
    void exchangeWealth(double amount);
    // Refreshes the member state after a membership purchase.
    void updateMemberInfo();
    // Reports a purchase to the activity server (nothing calls it).
    void notifyPayActivity(const char* orderId, int payWayId);
    void onNotifyActivityCompleted(eng::HttpClient*, eng::HttpResponse*) {}

private:
    PayWrap() = default;
    PayWrapResultListener* m_pListener = nullptr;
};
