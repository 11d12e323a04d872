// The pay centre's client of the pay proxy: creates the trades (orders) of
// every pay channel, charges prepaid game cards and fetches verify-code
// pictures. Each request is a GET under the pay-proxy base address, most of
// them signed; each reply fills the pay parameters of the channel's plug-in
// and reports to the owner through ITradesBackDelegate. An engine node that
// the pay centre adds as its child; main thread only.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/Node.h"
#include "engine/gl/Image.h"
#include "engine/http/HttpRequest.h"
#include "pay/MyPurchase.h"
#include "pay/PayConfig.h"
#include "pay/UrlGenerator.h"

namespace eng {
class HttpClient;
class HttpResponse;
}  // namespace eng
namespace Json {
class Value;
}
class IGameData;

using PayParams = std::map<std::string, std::string>;

// A decoded verify-code picture handed to the owner (autoreleased).
class VerifyCodeImage : public eng::Ref {
public:
    static VerifyCodeImage* create(const eng::Image& image);
    const eng::Image& getImage() const { return m_image; }

private:
    eng::Image m_image;
};

// The states of a payment's result report, as the pay proxy reads them.
enum MyPayResultState { kPayResultSucceed = 1, kPayResultFailed = 2, kPayResultOther = 3, kPayResultCancelled = 4 };

class ITradesBackDelegate {
public:
    virtual void onCreateSkyPayTradeCompleted(bool ok, int code, const char* msg) = 0;             // 0
    virtual void onCreateAliPayTradeCompleted(bool ok, int code, const char* msg) = 0;             // 1
    virtual void onCreateUnionPayTradeCompleted(bool ok, int code, const char* msg) = 0;           // 2
    virtual void onGetVerifyCodeCompleted(bool ok, VerifyCodeImage* image) = 0;                    // 3
    virtual void onCreate360PayTradeCompleted(bool ok, int code, const char* msg) = 0;             // 4
    virtual void onCreateNd91PayTradeCompleted(bool ok, int code, const char* msg) = 0;            // 5
    virtual void onCreateBaiduPayTradeCompleted(bool ok, int code, const char* msg) = 0;           // 6
    virtual void onCreateSDKPayTradeCompleted(bool ok, int code, const char* msg) = 0;             // 7
    virtual void onCreateSilverShellPayTradeCompleted(bool ok, int code, const char* msg) = 0;     // 8
    virtual void onCreateWeChatPayTradeCompleted(bool ok, int code, const char* msg) = 0;          // 9
    virtual void onCreateMobileCarriersPayTradeCompleted(bool ok, int code, const char* msg) = 0;  // 10
    virtual void onPayCardFailed() = 0;                                                            // 11
    virtual void onPayCardSucceed(bool ok, int code, const char* msg) = 0;                         // 12
    virtual void onPayResult(eng::Ref* result) = 0;                                                // 13
    virtual void requestFinish(int code) = 0;                                                      // 14
    virtual void requestStart(int code) = 0;                                                       // 15
    // Whether the owner still wants verify-code and card replies.
    virtual bool isOnTradingBack() { return true; }  // 16
    // The selected pay-mode entry (4: prepaid card).
    virtual int getPayModeCard() const = 0;  // 17
    // The pay-proxy base address, ending in "/".
    virtual std::string getPayBaseUrl() = 0;                                                  // 18
    virtual void logEvent(const char* name, std::map<std::string, std::string>* params) = 0;  // 19
    virtual IGameData* getSharedGameDataForPay() = 0;                                         // 20
    virtual void payByMode(std::map<std::string, std::string> params, MyPayMode mode) = 0;    // 21
    virtual int getExchange() = 0;                                                            // 22
    virtual int getUsingSDKNameID() = 0;                                                      // 23
    virtual int getGameID() = 0;                                                              // 24
    virtual std::string getUsingSDKPayProxyName() = 0;                                        // 25
    virtual std::map<std::string, std::string> getSDKParaPairs() = 0;                         // 26
    virtual std::string getPayNotificationMethod() = 0;                                       // 27

protected:
    ~ITradesBackDelegate() = default;
};

class PayTrades : public eng::Node {
public:
    // Request codes of requestStart / requestFinish.
    enum RequestCode {
        kReqAlipay = 0,
        kReqUnionPay = 1,
        kReqSkyPay = 2,
        kReqSilverShell = 3,
        kReqVerifyCode = 6,
        kReqPayCard = 7,
        kReq360 = 8,
        kReqNd91 = 9,
        kReqBaidu = 10,
        kReqSDK = 17,
        kReqWeChat = 19,
        kReqMobileCarriers = 20,
    };
    static constexpr int kTokenTimeout1 = 101023;
    static constexpr int kTokenTimeout2 = 101024;

    ENG_CREATE_FUNC(PayTrades)
    bool init() override;

    virtual bool getSendPayResultRecord() const { return m_bSendPayResultRecord; }
    virtual void setSendPayResultRecord(bool on) { m_bSendPayResultRecord = on; }

    void setPayMain(ITradesBackDelegate* owner) { m_pOwner = owner; }
    void setClientId(const char* id) { m_strClientId = id ? id : ""; }
    void setUserId(int id) { m_nUserId = id; }
    int getUserId() const { return m_nUserId; }
    void setUserName(const char* name) { m_strUserName = name ? name : ""; }
    const std::string& getUserName() const { return m_strUserName; }
    void setPayValue(PayValue* value) { m_pPayValue = value ? value : &m_payValue; }
    PayValue* getPayValue() const { return m_pPayValue; }
    void initPayValue() { m_pPayValue = &m_payValue; }
    void setPayPrice(int price) { m_pPayValue->price = price; }
    void setWealth(int wealth) { m_nWealth = wealth; }
    int getWealth() const { return m_nWealth; }
    int getPayWeayID() const { return m_nPayWayId; }
    const std::string& getOrderNo() const { return m_strOrderNo; }
    const PayParams& getPayParams() const { return m_payParams; }
    void logEvent(const char* name);
    std::string getPayBaseUrl();

    void createAliPayTrade(int exchangeId);
    void createUnionPayTrade(int exchangeId);
    void createSkyPayTrade(int exchangeId);
    void createSilvershellPayTrade(int exchangeId);
    void createWeChatPayTrade(int exchangeId);
    void createMobileCarriersPayTrade(int unused);
    void create360PayTrade(PayValue* value);
    void createBaiduPayTrade(PayValue* value);
    void createNd91PayTrade(PayValue* value);
    void createSDKPayTrade(PayValue* value);
    void getVerifyCode();
    void payCard(int exchangeId, const char* cardNo, const char* cardPwd, const char* verifyCode);
    void addExtTradeQuestPara(const std::string& key, const std::string& value) { m_extQuery[key] = value; }
    void addExtTradePara(const std::string& key, const std::string& value) { m_extTrade[key] = value; }
    void startPayMode(MyPayMode mode);
    void SendResultRecord(NotificationResult* result, MyPayResultState state);

    // The Sky SMS pay point of a price: 2 -> 5, 6 -> 6, 10 -> 7, else 0.
    static int payPointOf(int price);
    // The signed form of a query: query + "&sign=" + MD5(MD5(canonical + key)).
    std::string signQuery(const std::string& query);

    // Reply handlers.
    void onAliPayReply(eng::HttpClient*, eng::HttpResponse* r);
    void onUnionPayReply(eng::HttpClient*, eng::HttpResponse* r);
    void onSkyPayReply(eng::HttpClient*, eng::HttpResponse* r);
    void onSilverShellReply(eng::HttpClient*, eng::HttpResponse* r);
    void onWeChatReply(eng::HttpClient*, eng::HttpResponse* r);
    void onMobileCarriersReply(eng::HttpClient*, eng::HttpResponse* r);
    void on360Reply(eng::HttpClient*, eng::HttpResponse* r);
    void onBaiduReply(eng::HttpClient*, eng::HttpResponse* r);
    void onNd91Reply(eng::HttpClient*, eng::HttpResponse* r);
    void onSDKReply(eng::HttpClient*, eng::HttpResponse* r);
    void onVerifyCodeReply(eng::HttpClient*, eng::HttpResponse* r);
    void onPayCardReply(eng::HttpClient*, eng::HttpResponse* r);

private:
    IGameData* data();
    std::string commonQuery(int exchangeId, bool withGame);
    std::string deviceQuery();
    void send(const std::string& url, const char* tag, eng::SEL_HttpResponse handler, int code);
    // Steps 1-3 of every trade reply: the parsed "data" member, or null after
    // reporting (false, 0) through report.
    struct Outcome {
        bool understood = false;
        int code = 0;
        Json::Value* data = nullptr;
    };
    void replyOf(eng::HttpResponse* r, const char* failEvent, const char* timeoutEvent, Json::Value& doc, Outcome& out);
    std::string nameForTrade(const char* format, const std::string& name) const;
    // One channel's reply: request code and analytics events.
    struct TradeChannel {
        int code;
        const char* success;
        const char* fail;        // no response (and refusal, unless refused is set)
        const char* timeout;     // response without success
        bool emptyFirst;         // the pay parameters are emptied before requestFinish
        bool tokenText = false;  // 101023/101024 report the token time-out text
        const char* refused = nullptr;
    };
    using Report = void (ITradesBackDelegate::*)(bool, int, const char*);
    using Fill = std::function<void(const Json::Value& reply, const Json::Value& ext)>;
    void handleTrade(eng::HttpResponse* r, const TradeChannel& channel, Report report, const Fill& fill);
    void startMode(MyPayMode mode);
    // The Baidu and 91 trades: unsigned, with the login token and a partner id.
    void createPartnerTokenTrade(PayValue* value, const char* path, int exchangeId, const std::string& partner,
                                 const char* tag, const char* event, eng::SEL_HttpResponse handler, int code);
    std::string productName();

    ITradesBackDelegate* m_pOwner = nullptr;
    PayValue* m_pPayValue = nullptr;
    PayValue m_payValue;
    int m_nUserId = 0;
    std::string m_strUserName;
    int m_nPayWayId = 0;
    int m_nWealth = 0;
    std::string m_strClientId;
    std::string m_strVerifyKey;
    std::string m_strOrderNo;
    PayParams m_payParams;
    PayParams m_extQuery;
    PayParams m_extTrade;
    UrlGenerator m_urls;
    bool m_bSendPayResultRecord = false;
    std::string m_strCarrierWay;
};
