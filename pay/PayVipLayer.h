// The VIP shop of the pay centre: three membership offers, the privilege
// list button, and the dialog that buys an offer by Alipay or UnionPay.
#pragma once

#include <string>

#include "engine/Layer.h"
#include "engine/Menu.h"

class PayTrades;
struct PayValue;
namespace eng {
class HttpClient;
class HttpResponse;
}  // namespace eng

// What the VIP dialog asks of the pay centre.
class OnPayForVipTradeDelegate {
public:
    virtual void createAliPayTrade(int exchangeId) = 0;
    virtual void createUnionPayTrade(int exchangeId) = 0;
    virtual void create360PayTrade(PayValue* value) = 0;
    virtual void createBaiduPayTrade(PayValue* value) = 0;
    virtual void createSDKPayTrade(PayValue* value) = 0;
    // May return null; PayForVipTradeLayer::setPrice checks for it and then sets no price.
    virtual PayTrades* getPayTrades() = 0;

protected:
    // Protected and not virtual, so nobody can delete the pay centre through this interface.
    ~OnPayForVipTradeDelegate() = default;
};

// The offer of a card.
enum PayType { kPayTypeMonth = 0, kPayTypeQuarter = 1, kPayTypeYear = 2 };

class PayVipLayer : public eng::Layer {
public:
    // Holds the time of the last list that was checked and saved, not of the last attempt.
    static constexpr const char* kUpdateTimeKey = "privilege_config_update_time";
    static constexpr int kTagDialog = 30;

    static PayVipLayer* create(int touchPriority);
    using eng::Layer::init;
    virtual bool init(int touchPriority);
    // Must be set before an offer is tapped. The dialog takes its own copy on opening, so a later
    // change does not reach a dialog already open.
    void setDelegate(OnPayForVipTradeDelegate* delegate) { m_pDelegate = delegate; }
    OnPayForVipTradeDelegate* getDelegate() const { return m_pDelegate; }

    void requestPrivilege();
    void onPrivilegeCompleted(eng::HttpClient* client, eng::HttpResponse* response);
    // 0 with exactly three price cards in the pay configuration, 2 otherwise.
    int getVipBoardType() const;
    void onPrivilegeClicked(eng::Ref*);
    void keyBackClicked() override;

private:
    // Not owned: it must outlive the shop and any open dialog, or be reset in both.
    OnPayForVipTradeDelegate* m_pDelegate = nullptr;
};

// One offer. It works only as a direct child of a PayVipLayer; under another parent, a tap on buy
// opens nothing.
class VipPayCard : public eng::Layer {
public:
    static VipPayCard* create(int touchPriority, PayType type);
    using eng::Layer::init;
    virtual bool init(int touchPriority, PayType type);
    int getPrice() const { return m_nPrice; }
    const std::string& getTitle() const { return m_strTitle; }
    const std::string& getPriceText() const { return m_strPriceText; }
    OnPayForVipTradeDelegate* getDelegate() const;
    void onBuyClicked(eng::Ref*);
    void createPayLayer();

private:
    // The number sent to the trade client; m_strPriceText is only shown.
    int m_nPrice = 0;
    std::string m_strTitle;
    std::string m_strPriceText;
    int m_nTouchPriority = 0;
};

// A modal dialog for one purchase. Choosing a channel closes it, so each purchase opens a new one.
class PayForVipTradeLayer : public eng::LayerColor {
public:
    static constexpr int kTagAlipay = 0;
    static constexpr int kTagUnionPay = 1;

    static PayForVipTradeLayer* create(int touchPriority, const char* title, const char* priceText);
    using eng::LayerColor::init;
    virtual bool init(int touchPriority, const char* title, const char* priceText);
    void setDelegate(OnPayForVipTradeDelegate* delegate) { m_pDelegate = delegate; }
    // Hands the price to the trade client.
    void setPrice(int price);
    void onAlipay(eng::Ref*);
    void onUnionPay(eng::Ref*);
    void onGoBack(eng::Ref*);
    void keyBackClicked() override { onGoBack(nullptr); }
    // Claims every touch offered to it, so that taps beside the buttons do not reach the layers
    // behind.
    bool onTouchBegan(eng::Touch*, eng::Event*) override { return true; }
    void onExit() override;
    eng::Menu* getChannelMenu() const { return m_pChannelMenu; }

private:
    OnPayForVipTradeDelegate* m_pDelegate = nullptr;
    // Null when the close pictures are missing, unlike m_pChannelMenu, which init always creates.
    eng::Menu* m_pCloseMenu = nullptr;
    eng::Menu* m_pChannelMenu = nullptr;
};
