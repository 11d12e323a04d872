/*
 * Opens payment orders with the pay server and turns its answers into parameters for the payment
 * platforms. A create method clears the old order number, builds a query, signs it for most
 * channels and sends it with a request code. The matching reply handler describes its channel and
 * gives handleTrade a function that fills m_payParams from the reply. That map is the shared
 * state: it goes to the owner's payByMode, and SendResultRecord reads it later to report the
 * outcome. Some channels start paying inside the reply, others leave that to startPayMode. Verify
 * codes and prepaid cards report to the owner directly.
 */
#include "pay/PayTrades.h"

#include <json/json.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <memory>

#include "core/Charset.h"
#include "core/JsonFields.h"
#include "core/TextFormat.h"
#include "engine/http/HttpClient.h"
#include "engine/http/UrlEscape.h"
#include "network/DeploymentKeys.h"
#include "pay/HttpClientDesign.h"
#include "pay/IGameData.h"

namespace {

std::string num(long long v) { return std::to_string(v); }

// A null C string becomes an empty text here, because building a std::string from null is
// undefined. Wrap getters that return char pointers in this before joining them into a query.
std::string copyOf(const char* text) { return text ? std::string(text) : std::string(); }

std::string textOf(const Json::Value& object, const char* name) { return jsonf::textAt(object, name, true); }
int intOf(const Json::Value& object, const char* name) { return jsonf::intAt(object, name); }

// Returns a reference, not a copy, so the result must not outlive object. A missing member, or one
// that is not an object, gives the library's shared null value, and the fill functions can then
// read fields from it without a check of their own.
const Json::Value& memberOf(const Json::Value& object, const char* name) {
    return object.isObject() && object[name].isObject() ? object[name] : Json::Value::nullSingleton();
}

// The order number hidden in an "EXT" text: after the first colon followed
// by a double quote, up to the character before the next closing brace.
std::string orderFromExt(const std::string& ext) {
    // Example: in {"a":"123"} the colon is at 4, so start is 6; the brace is at 10, and 10 - 1 - 6
    // = 3 characters give 123. The 1 drops the closing quote, which must stand right before the
    // brace.
    const std::size_t colon = ext.find(":\"");
    if (colon == std::string::npos) return "";
    const std::size_t start = colon + 2;
    const std::size_t brace = ext.find('}', start);
    // The brace must lie at least two places after start, room for one character and its closing
    // quote. An empty value such as {"a":""} therefore gives no order number.
    if (brace == std::string::npos || brace < start + 2) return "";
    return ext.substr(start, brace - 1 - start);
}

// The three device ids, each read into a zeroed 32-byte buffer.
struct DeviceIds {
    std::string hard, imei, system;
    // Each id is cut to 31 characters by the forced terminator in the last byte. The getters are
    // handed no size, so they have to keep within the 32 bytes themselves.
    explicit DeviceIds(IGameData* d) {
        char buffer[32] = {};
        d->getHardId(buffer);
        buffer[31] = '\0';
        hard = buffer;
        // Wiping the buffer between calls keeps a getter that writes nothing from handing back the
        // previous id as its own.
        std::fill(buffer, buffer + sizeof buffer, '\0');
        d->getImei(buffer);
        buffer[31] = '\0';
        imei = buffer;
        std::fill(buffer, buffer + sizeof buffer, '\0');
        d->getSystemId(buffer);
        buffer[31] = '\0';
        system = buffer;
    }
};

constexpr const char* kCreateTrade = "thirdpay/createtrade.aspx?op=oqa_wap_create_lpzn&input_charset=UTF-8";

}  // namespace

// The picture is autoreleased, so a receiver that wants it beyond the current callback has to
// retain it.
VerifyCodeImage* VerifyCodeImage::create(const eng::Image& image) {
    auto* picture = new VerifyCodeImage();
    picture->m_image = image;
    picture->autorelease();
    return picture;
}

bool PayTrades::init() {
    if (!Node::init()) return false;
    // Points at the node's own value from the start, so the create methods that take no PayValue
    // can read the price through m_pPayValue.
    m_pPayValue = &m_payValue;
    return true;
}

// Without an owner there is no game data. The create methods therefore return early when m_pOwner
// is null, before they reach signQuery, commonQuery or deviceQuery, which use this result
// unchecked.
IGameData* PayTrades::data() { return m_pOwner ? m_pOwner->getSharedGameDataForPay() : nullptr; }

void PayTrades::logEvent(const char* name) {
    if (m_pOwner) m_pOwner->logEvent(name, nullptr);
}

std::string PayTrades::getPayBaseUrl() { return m_pOwner ? m_pOwner->getPayBaseUrl() : std::string(); }

// Three prices have a pay point: 2 gives 5, 6 gives 6 and 10 gives 7. Another price is sent as
// point 0.
int PayTrades::payPointOf(int price) {
    switch (price) {
    case 2: return 5;
    case 6: return 6;
    case 10: return 7;
    default: return 0;
    }
}

// Signs the form of the query that makePayParams returns, joined with the request key, and hashes
// the text of the first MD5 once more. The query itself goes out unchanged with the sign as its
// last field, so a field that should be covered must be added before this call.
std::string PayTrades::signQuery(const std::string& query) {
    IGameData* d = data();
    const std::string canonical = copyOf(d->makePayParams(query.c_str()));
    const std::string once = copyOf(d->MD5((canonical + zq::keys::getKeyText(zq::keys::kPayRequestKey)).c_str()));
    const std::string twice = copyOf(d->MD5(once.c_str()));
    return query + "&sign=" + twice;
}

// The fields shared by most channels. Pass withGame as false where the caller places game_id
// itself, as Alipay and WeChat do, or it would be sent twice; the partner token trades pass false
// and send none. The owner is used unchecked when withGame is true.
std::string PayTrades::commonQuery(int exchangeId, bool withGame) {
    IGameData* d = data();
    std::string q = "&client_channel_id=" + copyOf(d->getClientChannelId()) + "&app_client_id=" + m_strClientId +
                    "&price=" + num(m_pPayValue->price) + "&user_id=" + num(m_nUserId) +
                    "&exchange_id=" + num(exchangeId);
    if (withGame) q += "&game_id=" + num(m_pOwner->getGameID());
    return q;
}

std::string PayTrades::deviceQuery() {
    const DeviceIds ids(data());
    return "&device_no1=" + ids.hard + "&device_no2=" + ids.imei + "&device_no3=" + ids.system;
}

// The code given to requestStart must be the one the reply handler gives to requestFinish, since
// the owner gets nothing else to pair a start with its end.
void PayTrades::send(const std::string& url, const char* tag, eng::SEL_HttpResponse handler, int code) {
    eng::HttpClient::getInstance()->sendGet(url, tag, this, handler);
    m_pOwner->requestStart(code);
}

std::string PayTrades::nameForTrade(const char* format, const std::string& name) const {
    return formatText(format, {name});
}

// ---- creating trades ----

namespace {

// The version and nonce that every signed query carries before its signature.
std::string signingTail(IGameData* d) {
    return "&app_version_no=" + copyOf(d->getVersionName()) + "&nonce_str=" + copyOf(d->getMD5UUID());
}

}  // namespace

// Like the other create methods, this drops the previous order number first, so that an old order
// is not taken for the new one while the reply is pending or after it fails.
void PayTrades::createAliPayTrade(int exchangeId) {
    if (!m_pOwner) return;
    m_strOrderNo.clear();
    logEvent("np_createalipaytrade");
    std::string q = getPayBaseUrl() + kCreateTrade + "&way_op=way_wap_alipay_secure" + commonQuery(exchangeId, false) +
                    "&way_version_no=1.1&game_id=" + num(m_pOwner->getGameID());
    // The version and nonce go in before signQuery so that they are part of what is signed.
    q += signingTail(data());
    send(signQuery(q), "GET createAliPayTrade", httpresponse_selector(PayTrades::onAliPayReply), kReqAlipay);
}

void PayTrades::createUnionPayTrade(int exchangeId) {
    if (!m_pOwner) return;
    m_strOrderNo.clear();
    logEvent("np_createuppaytrade");
    std::string q = getPayBaseUrl() + kCreateTrade + "&way_op=way_wap_unionbank_secure" + commonQuery(exchangeId, true);
    q += signingTail(data());
    send(signQuery(q), "GET createTrade", httpresponse_selector(PayTrades::onUnionPayReply), kReqUnionPay);
}

// Writes its fields out by hand instead of using commonQuery, because the version code, pay point
// and third channel id stand between the shared ones.
void PayTrades::createSkyPayTrade(int exchangeId) {
    if (!m_pOwner) return;
    m_strOrderNo.clear();
    logEvent("np_createskypaytrade");
    IGameData* d = data();
    const SkyPayConfig* sky = PayConfig::sharedPayConfig()->getSkyPay();
    // The recommender id is appended as decimal digits: channel id "ab" and recommender 12 give
    // "ab12". Without a SkyPay configuration the digits stand alone.
    const std::string third = (sky ? sky->channelid : std::string()) + num(d->getRecommenderID());
    std::string q = getPayBaseUrl() + kCreateTrade + "&way_op=way_wap_skysms_secure" +
                    "&client_channel_id=" + copyOf(d->getClientChannelId()) + "&app_client_id=" + m_strClientId +
                    "&price=" + num(m_pPayValue->price) + "&app_version_code=" + num(d->getVersionCode()) +
                    "&pay_point_num=" + num(payPointOf(m_pPayValue->price)) + "&third_channel_id=" + third +
                    "&user_id=" + num(m_nUserId) + "&exchange_id=" + num(exchangeId) +
                    "&game_id=" + num(m_pOwner->getGameID()) + deviceQuery();
    q += signingTail(d);
    send(signQuery(q), "GET createSkyPayTrade", httpresponse_selector(PayTrades::onSkyPayReply), kReqSkyPay);
}

void PayTrades::createSilvershellPayTrade(int exchangeId) {
    if (!m_pOwner) return;
    m_strOrderNo.clear();
    logEvent("np_createskypaytrade");
    std::string q = getPayBaseUrl() + kCreateTrade + "&way_op=way_wap_sshellsms_secure" +
                    commonQuery(exchangeId, true) + deviceQuery();
    q += signingTail(data());
    send(signQuery(q), "GET createSilvershellPayTrade", httpresponse_selector(PayTrades::onSilverShellReply),
         kReqSilverShell);
}

void PayTrades::createWeChatPayTrade(int exchangeId) {
    if (!m_pOwner) return;
    m_strOrderNo.clear();
    logEvent("np_createwechattrade");
    IGameData* d = data();
    // The exchange fields come from commonQuery without the game id, which follows the pay channel
    // id further on.
    std::string q = getPayBaseUrl() + "thirdpay/createtrade.aspx" +
                    "?op=oqa_wap_create_lpzn&way_op=way_wap_weixin_secure&input_charset=UTF-8" +
                    commonQuery(exchangeId, false) + deviceQuery() + "&pay_channel_id=" + d->getWechatPaychannelid() +
                    "&game_id=" + num(m_pOwner->getGameID());
    q += signingTail(d);
    send(signQuery(q), "GET createWeChatPayTrade", httpresponse_selector(PayTrades::onWeChatReply), kReqWeChat);
}

// The exchange id sent is the owner's current one, not the argument. The carrier decides the
// way_op, the partner id and, for carrier 1, extra device fields.
void PayTrades::createMobileCarriersPayTrade(int) {
    if (!m_pOwner) return;
    m_strOrderNo.clear();
    IGameData* d = data();
    const int carrier = d->getMobileCarriersID();
    std::string partner, third;
    switch (carrier) {
    case 1:
        m_strCarrierWay = "way_wap_wostore_secure";
        partner = d->getWostoreAppid();
        third = d->getWostoreThirdchannelid();
        break;
    case 2:
        m_strCarrierWay = "way_wap_aiplay_secure";
        partner = d->getEgamesAppid();
        break;
    case 3:
        m_strCarrierWay = "way_wap_mobilemm_secure";
        partner = d->getMobileMMAppid();
        break;
    // Clearing the way keeps the one from an earlier trade from being reused for a carrier not
    // listed here.
    default: m_strCarrierWay.clear(); break;
    }
    // Logged only now because the event name holds the way: carrier 2 gives
    // np_createway_wap_aiplay_securepaytrade.
    logEvent(nameForTrade("np_create%spaytrade", m_strCarrierWay).c_str());
    std::string q = getPayBaseUrl() + kCreateTrade + "&way_op=" + m_strCarrierWay +
                    commonQuery(m_pOwner->getExchange(), true) + "&partner_app_id=" + partner + signingTail(d) +
                    deviceQuery();
    // Carrier 1 gets the hardware id and IMEI a second time under its own field names, besides
    // device_no1 and device_no2 from deviceQuery. This still comes before signing, so the extra
    // fields are covered.
    if (carrier == 1) {
        const DeviceIds ids(d);
        q += "&third_channel_id=" + third + "&mac_address=" + ids.hard + "&imei=" + ids.imei;
    }
    const std::string tag = nameForTrade("GET create%sPayTrade", m_strCarrierWay);
    send(signQuery(q), tag.c_str(), httpresponse_selector(PayTrades::onMobileCarriersReply), kReqMobileCarriers);
}

void PayTrades::create360PayTrade(PayValue* value) {
    if (!m_pOwner) return;
    // Set before the query is built, which reads the price through m_pPayValue.
    setPayValue(value);
    m_strOrderNo.clear();
    logEvent("np_create360paytrade");
    IGameData* d = data();
    // The login token is escaped so that no character of it can end the field.
    const std::string q =
        getPayBaseUrl() + "/qihoo/wapsecure/createtrade.aspx" + "?op=oqa_wap_create_lpzn&input_charset=UTF-8" +
        "&client_channel_id=" + copyOf(d->getClientChannelId()) + "&app_client_id=" + m_strClientId +
        "&price=" + num(m_pPayValue->price) + "&user_id=" + num(m_nUserId) +
        "&user_key_token=" + eng::urlEscape(d->getLastOperatePwd()) + "&exchange_id=" + num(m_pOwner->getExchange());
    // Sent as built: this request carries no version, nonce or sign field, but identifies the user
    // by the login token. The partner token trades below do the same.
    send(q, "GET create360PayTrade", httpresponse_selector(PayTrades::on360Reply), kReq360);
}

void PayTrades::createPartnerTokenTrade(PayValue* value, const char* path, int exchangeId, const std::string& partner,
                                        const char* tag, const char* event, eng::SEL_HttpResponse handler, int code) {
    // Shared body of the Baidu and Nd91 trades, which differ in path, exchange id, partner id and
    // names. The token is escaped here as in the 360 query, while partner and path are joined as
    // given.
    if (!m_pOwner) return;
    setPayValue(value);
    m_strOrderNo.clear();
    logEvent(event);
    const std::string q =
        getPayBaseUrl() + path + "?op=oqa_wap_create_lpzn&input_charset=UTF-8" + commonQuery(exchangeId, false) +
        "&user_key_token=" + eng::urlEscape(data()->getLastOperatePwd()) + "&partner_app_id=" + partner;
    send(q, tag, handler, code);
}

void PayTrades::createBaiduPayTrade(PayValue* value) {
    if (!m_pOwner) return;
    createPartnerTokenTrade(value, "baidu/wapsecure/createtrade.aspx", m_pOwner->getExchange(), data()->getBD1Appid(),
                            "GET createbaiduPayTrade", "np_createbaidupaytrade",
                            httpresponse_selector(PayTrades::onBaiduReply), kReqBaidu);
}

// The exchange id is fixed at 1 for this channel, whatever the owner's current exchange is.
void PayTrades::createNd91PayTrade(PayValue* value) {
    if (!m_pOwner) return;
    createPartnerTokenTrade(value, "jiuyi/wapsecure/createtrade.aspx", 1, data()->getNd91Appid(),
                            "GET creatend91PayTrade", "np_creatend91paytrade",
                            httpresponse_selector(PayTrades::onNd91Reply), kReqNd91);
}

// One method serves whichever SDK the owner names: the proxy name becomes the way_op and part of
// the event and the tag. With proxy "abc" the event is np_createabcpaytrade and the tag is GET
// createabcPayTrade.
void PayTrades::createSDKPayTrade(PayValue* value) {
    if (!m_pOwner) return;
    setPayValue(value);
    m_strOrderNo.clear();
    IGameData* d = data();
    const std::string proxy = m_pOwner->getUsingSDKPayProxyName();
    logEvent(nameForTrade("np_create%spaytrade", proxy).c_str());
    std::string q = getPayBaseUrl() + kCreateTrade + "&way_op=" + proxy + commonQuery(m_pOwner->getExchange(), true);
    const std::string appId = d->getSDKAppid();
    // Optional ids are left out entirely when empty instead of being sent as empty fields.
    if (!appId.empty()) q += "&partner_app_id=" + appId;
    q += m_urls.generatorUrlPara(m_extQuery, "");
    const std::string third = d->getThirdChannelid();
    if (!third.empty()) {
        const DeviceIds ids(d);
        q += "&third_channel_id=" + third + "&mac_address=" + ids.hard + "&imei=" + ids.imei;
    }
    // SDK 6 also needs the pay point, version code and third channel id, built the same way as in
    // createSkyPayTrade.
    if (d->getSDKNameID() == 6) {
        const SkyPayConfig* sky = PayConfig::sharedPayConfig()->getSkyPay();
        q += "&pay_point_num=" + num(payPointOf(m_pPayValue->price)) + "&app_version_code=" + num(d->getVersionCode()) +
             "&third_channel_id=" + (sky ? sky->channelid : std::string()) + num(d->getRecommenderID());
    }
    q += signingTail(d);
    const std::string tag = nameForTrade("GET create%sPayTrade", proxy);
    send(signQuery(q), tag.c_str(), httpresponse_selector(PayTrades::onSDKReply), kReqSDK);
}

// ---- trade replies ----

void PayTrades::replyOf(eng::HttpResponse* r, const char* failEvent, const char* timeoutEvent, Json::Value& doc,
                        Outcome& out) {
    // Starts from a fresh Outcome so that the early returns leave understood as it is by default.
    // A missing response logs the fail event and an unsuccessful one the timeout event; a body
    // that is not a JSON object logs nothing.
    out = Outcome();
    if (!r) {
        logEvent(failEvent);
        return;
    }
    if (!r->isSucceed()) {
        logEvent(timeoutEvent);
        return;
    }
    const std::vector<char>* body = r->getResponseData();
    doc = SimpleFileOperator::loadJsonFromString(std::string(body->begin(), body->end()));
    if (!doc.isObject()) return;
    out.understood = true;
    // Points into doc, so the caller must keep doc alive and unchanged while it uses out. doc is
    // not const here, so a missing "data" is added as null and the pointer is still valid.
    out.data = &doc["data"];
    out.code = intOf(*out.data, "result_code");
}

// Common path of the trade replies. The owner's report gets one of three shapes: false, 0 and null
// when no usable reply came; true, 1 and null for a created trade; true with the server's code and
// a message for a refusal.
void PayTrades::handleTrade(eng::HttpResponse* r, const TradeChannel& c, Report report, const Fill& fill) {
    // Done before the owner check, so channels with emptyFirst drop their old parameters on any
    // reply. The others keep them until a new trade succeeds.
    if (c.emptyFirst) m_payParams.clear();
    if (!m_pOwner) return;
    // Comes before the reply is judged, so that the owner's request is closed on failures too.
    m_pOwner->requestFinish(c.code);
    Json::Value doc;
    Outcome out;
    replyOf(r, c.fail, c.timeout, doc, out);
    if (!out.understood) {
        (m_pOwner->*report)(false, 0, nullptr);
        return;
    }
    const Json::Value& reply = *out.data;
    // The order matters. m_strOrderNo is set first because the Alipay and SDK fills read it, and
    // the map is emptied again so that no channel mixes in an earlier trade's values. The report
    // comes after fill, so a channel that starts paying in its fill calls payByMode before the
    // owner is told of the trade.
    if (out.code == 1) {
        logEvent(c.success);
        m_strOrderNo = textOf(reply, "order_no");
        m_payParams.clear();
        m_payParams["NotificationResult"] = m_pOwner->getPayNotificationMethod();
        fill(reply, memberOf(reply, "ext_info"));
        (m_pOwner->*report)(true, 1, nullptr);
        return;
    }
    // A channel without its own refused event logs its fail event, the same one as for a missing
    // response.
    logEvent(c.refused ? c.refused : c.fail);
    std::string msg = textOf(reply, "result_msg");
    // Both token timeout codes replace the server's message with the local text, but the owner
    // still receives the original code. The pointer passed on is valid only during the call, so
    // the owner must copy the text to keep it.
    if (c.tokenText && (out.code == kTokenTimeout1 || out.code == kTokenTimeout2))
        msg = copyOf(data()->getStringById("HLS_TOKEN_TIMEOUT"));
    (m_pOwner->*report)(true, out.code, msg.c_str());
}

// Uses the owner unchecked, which holds because it is called from the fill functions, and
// handleTrade runs those only after its own owner check.
void PayTrades::startMode(MyPayMode mode) { m_pOwner->payByMode(m_payParams, mode); }

void PayTrades::onAliPayReply(eng::HttpClient*, eng::HttpResponse* r) {
    const TradeChannel c{kReqAlipay, "np_alipaytradesucceed", "np_alipaytradefail", "np_alipaytradetimeout", true};
    handleTrade(r, c, &ITradesBackDelegate::onCreateAliPayTradeCompleted,
                [this](const Json::Value&, const Json::Value& ext) {
                    m_payParams["PayModeInfo"] = "PAYMODE_ALIPAY";
                    m_payParams["return_url_folder_name"] = "way_wap_alipay_secure";
                    m_payParams["SDKOrderNo"] = m_strOrderNo;
                    // Joins the signed order text: content a=1 with sign S and type RSA gives
                    // a=1&sign="S"&sign_type="RSA". The content arrives escaped and is unescaped
                    // first; the sign and its type are used as they come.
                    m_payParams["AlipayServerTrade"] = eng::urlUnescape(textOf(ext, "res_client_content")) +
                                                       "&sign=\"" + textOf(ext, "res_client_sign") + "\"&sign_type=\"" +
                                                       textOf(ext, "res_client_sign_type") + "\"";
                    // The same version as way_version_no in the request. SendResultRecord sends it
                    // back later from this map.
                    m_payParams["version_no"] = "1.1";
                    m_nPayWayId = 17;
                    startMode(kPayModeAlipay);
                });
}

void PayTrades::onUnionPayReply(eng::HttpClient*, eng::HttpResponse* r) {
    const TradeChannel c{kReqUnionPay, "np_uppaytradesucceed", "np_uppaytradefail", "np_uppaytradetimeout", true};
    handleTrade(r, c, &ITradesBackDelegate::onCreateUnionPayTradeCompleted,
                [this](const Json::Value&, const Json::Value& ext) {
                    m_payParams["PayModeInfo"] = "PAYMODE_UPPAY";
                    m_payParams["return_url_folder_name"] = "way_wap_unionbank_secure";
                    // The platform gets only the trade number from the reply; no order text is
                    // assembled here.
                    m_payParams["UppayServerTrade"] = textOf(ext, "res_client_trade_no");
                    m_nPayWayId = 20;
                    startMode(kPayModeUppay);
                });
}

void PayTrades::onSkyPayReply(eng::HttpClient*, eng::HttpResponse* r) {
    const TradeChannel c{kReqSkyPay, "np_skypaytradesucceed", "np_skypaytradefail", "np_skypaytradetimeout", true};
    handleTrade(r, c, &ITradesBackDelegate::onCreateSkyPayTradeCompleted,
                [this](const Json::Value&, const Json::Value& ext) {
                    m_payParams["PayModeInfo"] = "PAYMODE_SKYPAY";
                    m_payParams["return_url_folder_name"] = "way_wap_skysms_secure";
                    // The order information arrives escaped, and the platform is given the plain
                    // text.
                    m_payParams["SkypayServerTrade"] = eng::urlUnescape(textOf(ext, "res_client_trade_order_info"));
                    m_nPayWayId = 24;
                    startMode(kPayModeSkypay);
                });
}

void PayTrades::onSilverShellReply(eng::HttpClient*, eng::HttpResponse* r) {
    const TradeChannel c{kReqSilverShell, "np_silvershellpaytradesucceed", "np_silvershellpaytradefail",
                         "np_silvershellpaytradetimeout", true};
    handleTrade(r, c, &ITradesBackDelegate::onCreateSilverShellPayTradeCompleted,
                [this](const Json::Value&, const Json::Value& ext) {
                    m_payParams["PayModeInfo"] = "PAYMODE_SSHELLPAY";
                    m_payParams["return_url_folder_name"] = "way_wap_sshellsms_secure";
                    // The order number for the result record is the custom one from ext_info, not
                    // m_strOrderNo. The same value is also copied below under its own key.
                    m_payParams["SDKOrderNo"] = textOf(ext, "res_client_custom_order_no");
                    for (const char* key : {"res_client_app_key", "res_client_product_id", "res_client_product_name",
                                            "res_client_money", "res_client_service_tel", "res_client_game_name",
                                            "res_client_cp_name", "res_client_custom_order_no"})
                        m_payParams[key] = textOf(ext, key);
                    startMode(kPayModeSShell);
                });
}

void PayTrades::onWeChatReply(eng::HttpClient*, eng::HttpResponse* r) {
    const TradeChannel c{kReqWeChat, "np_wechatpaytradesucceed", "np_wechatpaytradefail", "np_wechatpaytradetimeout",
                         true};
    handleTrade(r, c, &ITradesBackDelegate::onCreateWeChatPayTradeCompleted,
                [this](const Json::Value& reply, const Json::Value& ext) {
                    m_payParams["PayModeInfo"] = "PAYMODE_WECHATPAY";
                    m_payParams["return_url_folder_name"] = "weixin";
                    // Taken from the reply itself, while the keys below come from ext_info and
                    // keep their server names in the map.
                    m_payParams["SDKOrderNo"] = textOf(reply, "order_no");
                    for (const char* key :
                         {"res_client_timestamp", "res_client_nonce_str", "res_client_package", "res_client_app_id",
                          "res_client_partner_id", "res_client_prepay_id", "res_client_sign"})
                        m_payParams[key] = textOf(ext, key);
                    startMode(kPayModeWeChat);
                });
}

void PayTrades::onMobileCarriersReply(eng::HttpClient*, eng::HttpResponse* r) {
    const TradeChannel c{kReqMobileCarriers, "np_mobilecarrierspaytradesucceed", "np_mobilecarrierspaytradefail",
                         "np_mobilecarrierspaytradetimeout", true};
    handleTrade(r, c, &ITradesBackDelegate::onCreateMobileCarriersPayTradeCompleted,
                [this](const Json::Value& reply, const Json::Value& ext) {
                    m_payParams["PayModeInfo"] = "PAYMODE_MOBILECARRIERSPAY";
                    m_payParams["return_url_folder_name"] = "mobilecarriers";
                    m_payParams["SDKOrderNo"] = textOf(reply, "order_no");
                    // Copies only the keys the server sent, so an absent one has no entry in the
                    // map. The WeChat fill, in contrast, makes an entry for each of its keys.
                    for (const char* key : {"res_client_pay_code", "res_client_order_count", "res_client_data",
                                            "res_client_price", "res_client_order_no", "res_client_desc",
                                            "res_client_order_id", "res_client_number", "res_client_month_type"})
                        if (ext.isObject() && ext.isMember(key)) m_payParams[key] = textOf(ext, key);
                    startMode(kPayModeMobileCarriers);
                });
}

// Puts product and reward together into one localised name. If the format text is missing, an
// empty format is used.
std::string PayTrades::productName() {
    const char* format = data()->getStringById("HLS_360PAY_PRODUCT_VANDEL");
    return formatText(format ? format : "", {m_pPayValue->product + m_pPayValue->reward});
}

void PayTrades::on360Reply(eng::HttpClient*, eng::HttpResponse* r) {
    const TradeChannel c{kReq360, "np_360paytradesucceed", "np_360paytradefail", "np_360paytradetimeout", false, true};
    // This fill only prepares the map and does not start paying; startPayMode hands the map over
    // later. It sets no return_url_folder_name either, so SendResultRecord sends nothing for this
    // channel. Baidu and Nd91 work the same way.
    handleTrade(r, c, &ITradesBackDelegate::onCreate360PayTradeCompleted,
                [this](const Json::Value&, const Json::Value& ext) {
                    m_payParams["PayModeInfo"] = "PAYMODE_360PAY";
                    const std::pair<const char*, const char*> keys[] = {
                        {"QHAccessToken", "res_client_access_token"}, {"QHUserId", "res_client_qihoo_user_id"},
                        {"productPrice", "res_client_amount"},        {"QHExchangeRate", "res_client_rate"},
                        {"QHProductID", "res_client_product_id"},     {"QHNotifyUri", "res_client_notify_uri"},
                        {"QHUserName", "res_client_app_user_name"},   {"QHAppUserID", "res_client_app_user_id"},
                        {"QHAppOrderID", "res_client_app_order_id"}};
                    for (const auto& k : keys) m_payParams[k.first] = textOf(ext, k.second);
                    m_payParams["productName"] = productName();
                    m_payParams["QHAppName"] = copyOf(data()->getAppName());
                    m_nPayWayId = 28;
                });
}

void PayTrades::onBaiduReply(eng::HttpClient*, eng::HttpResponse* r) {
    const TradeChannel c{kReqBaidu, "np_bd1paytradesucceed", "np_baidupaytradefail", "np_baidupaytradetimeout", false,
                         true};
    handleTrade(
        r, c, &ITradesBackDelegate::onCreateBaiduPayTradeCompleted, [this](const Json::Value&, const Json::Value& ext) {
            m_payParams["PayModeInfo"] = "PAYMODE_BAIDUPAY";
            // Left is the key in the map, right the field in ext_info it is read from. A new
            // parameter needs just another pair.
            const std::pair<const char*, const char*> keys[] = {{"BD1OrderNo", "res_client_ex_order_no"},
                                                                {"BDWaresId", "res_client_wares_id"},
                                                                {"productPrice", "res_client_price"},
                                                                {"BDNotifyUrl", "res_client_notify_url"},
                                                                {"BDCpprivateinfo", "res_client_cp_private_info"},
                                                                {"BDAsyncFlag", "res_client_async_flag"}};
            for (const auto& k : keys) m_payParams[k.first] = textOf(ext, k.second);
            m_nPayWayId = 30;
        });
}

void PayTrades::onNd91Reply(eng::HttpClient*, eng::HttpResponse* r) {
    const TradeChannel c{kReqNd91, "np_nd91paytradesucceed", "np_nd91paytradefail", "np_nd91paytradetimeout", false};
    handleTrade(r, c, &ITradesBackDelegate::onCreateNd91PayTradeCompleted,
                [this](const Json::Value&, const Json::Value& ext) {
                    m_payParams["PayModeInfo"] = "PAYMODE_ND91PAY";
                    const std::pair<const char*, const char*> keys[] = {
                        {"productDesc", "res_client_desription"},    {"productPrice", "res_client_price"},
                        {"Nd91ProductId", "res_client_product_id"},  {"Nd91OriginalPrice", "res_client_orginal_price"},
                        {"Nd91ProductCount", "res_client_quantify"}, {"Nd91OrderNo", "res_client_order_no"}};
                    for (const auto& k : keys) m_payParams[k.first] = textOf(ext, k.second);
                    m_payParams["productName"] = productName();
                    m_nPayWayId = 30;
                });
}

void PayTrades::onSDKReply(eng::HttpClient*, eng::HttpResponse* r) {
    // The owner is checked here because its proxy name is needed before handleTrade makes its own
    // check.
    const std::string proxy = m_pOwner ? m_pOwner->getUsingSDKPayProxyName() : std::string();
    const std::string success = nameForTrade("np_%spaytradesucceed", proxy);
    const std::string refused = nameForTrade("np_%spaytradefail", proxy);
    // The channel holds bare pointers into success and refused, so both strings must stay alive
    // until handleTrade returns. Refusals are logged under the proxy's name, missing and failed
    // responses under the fixed sdk names.
    TradeChannel c{kReqSDK, success.c_str(), "np_sdkpaytradefail", "np_sdkpaytradetimeout", false, true};
    c.refused = refused.c_str();
    // Capturing proxy by reference works because handleTrade calls the fill before it returns. It
    // must be captured by value if the fill is ever stored.
    handleTrade(r, c, &ITradesBackDelegate::onCreateSDKPayTradeCompleted,
                [this, &proxy](const Json::Value&, const Json::Value& ext) {
                    std::string upper = proxy;
                    // The cast to unsigned char is needed because toupper is undefined for
                    // negative values. Proxy "abc" gives the mode PAYMODE_ABCPAY.
                    std::transform(upper.begin(), upper.end(), upper.begin(),
                                   [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
                    m_payParams["PayModeInfo"] = "PAYMODE_" + upper + "PAY";
                    m_payParams["return_url_folder_name"] = proxy;
                    // The owner lists which ext_info field goes to which key, so a new SDK can
                    // change its parameters without a change here.
                    for (const auto& pair : m_pOwner->getSDKParaPairs())
                        m_payParams[pair.first] = textOf(ext, pair.second.c_str());
                    // SDKOrderNo is settled in steps, each overriding the one before: the mapped
                    // field, m_strOrderNo if that is empty, the number found in EXT, and last an
                    // entry in m_extTrade.
                    if (m_payParams["SDKOrderNo"].empty()) m_payParams["SDKOrderNo"] = m_strOrderNo;
                    std::string& extText = m_payParams["EXT"];
                    // The made-up text holds only letters and digits around the time, so
                    // orderFromExt finds no order number in it and SDKOrderNo stays as it was.
                    if (extText.empty()) extText = "PB0052" + num(static_cast<long long>(payNow())) + "1964167";
                    const std::string hidden = orderFromExt(extText);
                    if (!hidden.empty()) m_payParams["SDKOrderNo"] = hidden;
                    // Applied last so that the extra values win over the ones from the reply.
                    for (const auto& extra : m_extTrade) m_payParams[extra.first] = extra.second;
                    m_nPayWayId = 30;
                });
}

// Counterpart of startMode with its own owner check. It passes on whatever m_payParams holds, so a
// successful trade reply has to come first.
void PayTrades::startPayMode(MyPayMode mode) {
    if (m_pOwner) m_pOwner->payByMode(m_payParams, mode);
}

// ---- verify code and prepaid cards ----

void PayTrades::getVerifyCode() {
    if (!m_pOwner) return;
    const std::string url = getPayBaseUrl() + "/verifycode.aspx?input_charset=" + eng::urlEscape("UTF-8");
    send(url, "GET VerifyCode", httpresponse_selector(PayTrades::onVerifyCodeReply), kReqVerifyCode);
}

// The owner hears false and null when there is no usable picture, true and null when the server
// answered but refused, and true with the picture on success.
void PayTrades::onVerifyCodeReply(eng::HttpClient*, eng::HttpResponse* r) {
    if (!m_pOwner) return;
    m_pOwner->requestFinish(kReqVerifyCode);
    // Checked after requestFinish, so the request is closed even if the player has left trading or
    // the card mode is no longer 4 when the reply arrives.
    if (!m_pOwner->isOnTradingBack() || !r || !r->isSucceed() || m_pOwner->getPayModeCard() != 4) {
        m_pOwner->onGetVerifyCodeCompleted(false, nullptr);
        return;
    }
    const std::vector<char>* body = r->getResponseData();
    const Json::Value doc = SimpleFileOperator::loadJsonFromString(std::string(body->begin(), body->end()));
    if (!doc.isObject()) {
        m_pOwner->onGetVerifyCodeCompleted(false, nullptr);
        return;
    }
    const Json::Value& reply = doc["data"];
    if (intOf(reply, "result_code") != 1) {
        m_pOwner->onGetVerifyCodeCompleted(true, nullptr);
        return;
    }
    const Json::Value& ext = memberOf(reply, "ext_info");
    // Kept for payCard, which sends it along with the code the player typed. It is replaced before
    // the picture is decoded, so it changes even if decoding then fails.
    m_strVerifyKey = textOf(ext, "verify_code_key");
    const std::string encoded = eng::urlUnescape(textOf(ext, "verify_code_image"));
    unsigned char* bytes = nullptr;
    const int count = data()->decode(reinterpret_cast<const unsigned char*>(encoded.data()),
                                     static_cast<unsigned>(encoded.size()), &bytes);
    // Takes over the decoded bytes so that each return below frees them. It frees with delete[],
    // so decode must allocate with new[]; a null pointer is fine.
    std::unique_ptr<unsigned char[]> owned(bytes);
    eng::Image image;
    // The picture in whichever format its bytes show.
    if (count > 0 && bytes &&
        image.decode(std::string(reinterpret_cast<char*>(bytes), static_cast<std::size_t>(count)))) {
        m_pOwner->onGetVerifyCodeCompleted(true, VerifyCodeImage::create(image));
        return;
    }
    // A reply without a usable picture is an error to the owner.
    m_pOwner->onGetVerifyCodeCompleted(false, nullptr);
}

void PayTrades::payCard(int exchangeId, const char* cardNo, const char* cardPwd, const char* verifyCode) {
    // A null or empty argument ends the call silently: no request is sent and the owner is not
    // told.
    if (!m_pOwner || !cardNo || !cardPwd || !verifyCode || !*cardNo || !*cardPwd || !*verifyCode) return;
    IGameData* d = data();
    const std::string number = cardNo;
    // Card payments have no order from the server, so the card number takes the place of the order
    // number.
    m_strOrderNo = number;
    // The query carries the MD5 text of the password instead of the password itself.
    const std::string hash = copyOf(d->MD5(cardPwd));
    // Twelve characters starting with 3, such as 312345678901, go to the brellum path with way id
    // 26. Any other number, such as 412345678901 or one of eleven characters, goes to the game
    // card path with way id 1.
    const bool brellum = number.size() == 12 && number[0] == '3';
    const char* path = brellum ? "/brellumcard/wapweb/charge.aspx" : "/gamecard/wapweb/charge.aspx";
    m_nPayWayId = brellum ? 26 : 1;
    const std::string url =
        getPayBaseUrl() + path + "?op=oqa_wap_charge_lpzn&input_charset=UTF-8" + "&card_no=" + eng::urlEscape(number) +
        "&card_pwd=" + eng::urlEscape(hash) + "&verify_code=" + eng::urlEscape(verifyCode) +
        "&verify_code_key=" + m_strVerifyKey + "&client_channel_id=" + copyOf(d->getClientChannelId()) +
        "&app_client_id=" + m_strClientId + "&user_id=" + num(m_nUserId) + "&exchange_id=" + num(exchangeId);
    send(url, "GET payCard", httpresponse_selector(PayTrades::onPayCardReply), kReqPayCard);
}

void PayTrades::onPayCardReply(eng::HttpClient*, eng::HttpResponse* r) {
    // Emptying the map removes the folder name of an earlier trade, so SendResultRecord sends
    // nothing after a card payment.
    m_payParams.clear();
    if (!m_pOwner) return;
    m_pOwner->requestFinish(kReqPayCard);
    // Once trading is over the result is dropped: the owner gets false without a message, whatever
    // the server answered.
    if (!m_pOwner->isOnTradingBack()) {
        m_pOwner->onPayCardSucceed(false, 0, nullptr);
        return;
    }
    if (!r || !r->isSucceed()) {
        // The temporary string lives until the call ends, so its pointer is valid for the owner
        // only during the call.
        m_pOwner->onPayCardSucceed(false, 0, copyOf(data()->getStringById("HLS_PAY_CARD_FAILED")).c_str());
        return;
    }
    const std::vector<char>* body = r->getResponseData();
    const Json::Value doc = SimpleFileOperator::loadJsonFromString(std::string(body->begin(), body->end()));
    if (!doc.isObject()) {
        m_pOwner->onPayCardSucceed(false, 0, nullptr);
        return;
    }
    const Json::Value& reply = doc["data"];
    const int code = intOf(reply, "result_code");
    // A success shows the local text and a refusal the server's own message. Both are reported
    // with true, so the owner has to look at the code to tell them apart.
    const std::string msg =
        code == 1 ? copyOf(data()->getStringById("HLS_ALIPAY_SUCCEED")) : textOf(reply, "result_msg");
    m_pOwner->onPayCardSucceed(true, code, msg.c_str());
}

// ---- result record ----

void PayTrades::SendResultRecord(NotificationResult* result, MyPayResultState state) {
    // The folder name decides whether a result is recorded at all. The 360, Baidu and Nd91 fills
    // set none, so their results are skipped here.
    auto folder = m_payParams.find("return_url_folder_name");
    if (folder == m_payParams.end() || folder->second.empty() || !m_pOwner) return;
    HttpParams params;
    params["input_charset"] = "UTF-8";
    params["app_client_id"] = copyOf(data()->getClientChannelId());
    // Reading with [] adds an empty entry if the key is absent. The folder iterator is used again
    // at the end, so the map type must keep iterators valid on insertion, as std::map does.
    params["order_no"] = m_payParams["SDKOrderNo"];
    params["client_pay_status"] = num(state);
    const std::string msg = result ? result->getMsg() : std::string();
    // An empty or missing message is sent as the word null, so the field is not empty.
    params["call_back_data"] = msg.empty() ? "null" : msg;
    // Set by the Alipay fill; other channels send it empty unless their own parameters provide it.
    params["version_no"] = m_payParams["version_no"];
    HttpJsonResultClient* client = HttpJsonResultClient::create();
    client->setHttpType(HttpClientDesign::kGet);
    // The folder is placed between the base and the fixed path: an Alipay trade reports to
    // way_wap_alipay_secure/wapsecure/return.aspx, a WeChat one to weixin/wapsecure/return.aspx.
    client->sendRequestByDefault(getPayBaseUrl() + folder->second + "/wapsecure/return.aspx", params);
}
