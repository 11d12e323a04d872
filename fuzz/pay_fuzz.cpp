// Feeds arbitrary data to the pay library's readers: the downloaded pay
// configuration (the bytes as they come, or a document encrypted as the
// server does, so the document reader is reached past the decryption), the
// cached configuration file, the spending-limits file, the pay proxy's
// answers (every trade channel, the prepaid card, the verify code and the
// result report) and the downloaded privilege list. Trades are answered to
// an open pay centre, which acts on them.
//
// Input: [0] kind, [1] flags (bit 0 the transfer failed, bit 1 the body is
// a document to encrypt first), [2..5] a user id and an amount for the
// limits, then the body.
#include <openssl/evp.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/GameData.h"
#include "core/MobilePayListener.h"
#include "engine/Layer.h"
#include "engine/gl/Image.h"
#include "engine/plugin/PluginRegistry.h"
#include "framework/GameDelegate.h"
#include "fuzz/FuzzSupport.h"
#include "hall/HallCore.h"
#include "host/HostBridge.h"
#include "host/HostClasses.h"
#include "pay/GameDataForPay.h"
#include "pay/HttpClientDesign.h"
#include "pay/MyPurchase.h"
#include "pay/OqaMobilePay.h"
#include "pay/PayConfig.h"
#include "pay/PayMain.h"
#include "pay/PayTrades.h"
#include "pay/PayVipLayer.h"
#include "pay/VipPrivilegeLayer.h"
#include "tests/support/PaySupport.h"

namespace {

// The host of the pay centre.
class Host : public eng::Layer, public MobilePayListener {
public:
    ENG_CREATE_FUNC(Host)
    void onSuccess(const char*, bool) override {}
    void onError(int, const char*) override {}
    void onCancel() override {}
    void onLayerRemoved() override {}
    void onRequestStart(int) override {}
    void onRequestFinish(int) override {}
};

// An owner of trades whose prepaid-card page is open, so that a verify-code
// answer is read to its picture.
class CardPage : public ITradesBackDelegate {
public:
    void onCreateSkyPayTradeCompleted(bool, int, const char*) override {}
    void onCreateAliPayTradeCompleted(bool, int, const char*) override {}
    void onCreateUnionPayTradeCompleted(bool, int, const char*) override {}
    void onGetVerifyCodeCompleted(bool, VerifyCodeImage*) override {}
    void onCreate360PayTradeCompleted(bool, int, const char*) override {}
    void onCreateNd91PayTradeCompleted(bool, int, const char*) override {}
    void onCreateBaiduPayTradeCompleted(bool, int, const char*) override {}
    void onCreateSDKPayTradeCompleted(bool, int, const char*) override {}
    void onCreateSilverShellPayTradeCompleted(bool, int, const char*) override {}
    void onCreateWeChatPayTradeCompleted(bool, int, const char*) override {}
    void onCreateMobileCarriersPayTradeCompleted(bool, int, const char*) override {}
    void onPayCardFailed() override {}
    void onPayCardSucceed(bool, int, const char*) override {}
    void onPayResult(eng::Ref*) override {}
    void requestFinish(int) override {}
    void requestStart(int) override {}
    int getPayModeCard() const override { return 4; }
    std::string getPayBaseUrl() override { return "http://127.0.0.1:9/"; }
    void logEvent(const char*, std::map<std::string, std::string>*) override {}
    // Hands out the address of the member below, so the page keeps ownership and the pointer is
    // good for as long as the page lives.
    IGameData* getSharedGameDataForPay() override { return &data; }
    void payByMode(std::map<std::string, std::string>, MyPayMode) override {}
    int getExchange() override { return 0; }
    int getUsingSDKNameID() override { return 0; }
    int getGameID() override { return 0; }
    std::string getUsingSDKPayProxyName() override { return "sdk"; }
    // A single fixed order number stands for what a payment SDK would supply.
    std::map<std::string, std::string> getSDKParaPairs() override { return {{"SDKOrderNo", "order"}}; }
    std::string getPayNotificationMethod() override { return ""; }

    GameDataForPay data;
};

// Process-wide set-up for the pay library. It is never deleted, which keeps the delegate given to
// the hall core and the card page given to each verify-code trade valid through the whole run.
struct World {
    testsupport::QuietGameDelegate games;
    CardPage cardPage;

    World() {
        fuzzsupport::setUpProcess("pay_fuzz");
        HallCore::sharedHallCore()->init(&games);
        GameData::sharedGameData()->getGameConfig()->loadConfigure();
        eng::HostBridge* bridge = eng::HostBridge::getInstance();
        // The bridge is reset before the answers are registered, so that the reset cannot discard
        // them. The signature "()Z" denotes a host method without arguments that returns a
        // boolean.
        bridge->reset();
        testsupport::answerPaySigning(bridge);
        bridge->setResult(eng::kHostCommonActivity, "isSimCardSupported", "()Z", eng::HostValue::ofBool(true));
        // The same order holds for plugins: the registry is emptied first, and then the purchase
        // plugin is loaded into it.
        eng::PluginRegistry::getInstance()->reset();
        MyPurchase::sharedPurchase()->loadIAPPlugin();
    }
};

// The first input byte modulo kKinds, 17 here, selects the kind, so 20 gives 3, the AliPay answer.
// The values from kAliPay to kPayCard have no case of their own in the main switch and reach
// trade() through its default; a new kind that is not a trade needs its own case there.
enum Kind {
    kConfigDownload,
    kConfigFile,
    kLimitsFile,
    kAliPay,
    kUnionPay,
    kSkyPay,
    kSilverShell,
    kWeChat,
    kMobileCarriers,
    k360,
    kBaidu,
    kNd91,
    kSdk,
    kPayCard,
    kVerifyCode,
    kReport,
    kPrivilege,
    kKinds
};

// Puts the bytes under the writable folder, where the pay library's readers look for their files
// by the same name constants.
void writeFile(const char* name, const std::string& bytes) {
    eng::FileUtils* files = eng::FileUtils::getInstance();
    files->writeFileAtomically(files->getWritablePath() + name, bytes);
}

// Loads the configuration and walks its values as a caller would. The values are used only between
// a successful open and closeReading, and the list pointer may be null even when the open
// succeeded.
void readConfig() {
    PayConfig* config = PayConfig::sharedPayConfig();
    config->loadPayConfig();
    if (config->open('r')) {
        if (const std::vector<PayValue>* values = config->getPayValues())
            for (const PayValue& v : *values) (void)v.price;
        config->closeReading();
    }
}

// Delivers one trade or prepaid-card answer to a newly opened pay centre. The host is both the
// parent layer in the scene and the listener that the pay centre reports to, so it has to stay
// until the answer and its follow-up requests are done.
void trade(int kind, eng::HttpResponse* response) {
    Host* host = Host::create();
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    scene->addChild(host);
    eng::Layer* layer = OqaMobilePay::sharedOqaMobilePay()->payLayer(7, 0, "100", host, 3, 0);
    // The pay layer arrives as a plain layer. If it is null or of another type the cast gives
    // null, the answer is skipped, and only the host is cleaned up.
    auto* pay = dynamic_cast<PayMain*>(layer);
    if (pay) {
        host->addChild(pay, 10, 9);
        // A frame runs with the pay centre in the scene before its trades object is fetched and
        // answered.
        eng::Director::getInstance()->mainLoop();
        PayTrades* trades = pay->getPayTrades();
        switch (kind) {
        case kAliPay: trades->onAliPayReply(nullptr, response); break;
        case kUnionPay: trades->onUnionPayReply(nullptr, response); break;
        case kSkyPay: trades->onSkyPayReply(nullptr, response); break;
        case kSilverShell: trades->onSilverShellReply(nullptr, response); break;
        case kWeChat: trades->onWeChatReply(nullptr, response); break;
        case kMobileCarriers: trades->onMobileCarriersReply(nullptr, response); break;
        case k360: trades->on360Reply(nullptr, response); break;
        case kBaidu: trades->onBaiduReply(nullptr, response); break;
        case kNd91: trades->onNd91Reply(nullptr, response); break;
        case kSdk: trades->onSDKReply(nullptr, response); break;
        // Ten trade channels have cases above, which leaves kPayCard as the one kind that comes
        // here.
        default: trades->onPayCardReply(nullptr, response); break;
        }
        // Moves time on by half a second, so that what the answer scheduled gets a chance to run
        // while the pay centre still exists.
        eng::Director::getInstance()->mainLoop(0.5f);
        // What the pay centre asked next is answered while it is open.
        fuzzsupport::settleRequests();
    }
    // The pay centre is a child of the host and leaves the scene along with it.
    host->removeFromParent();
}

// Both entry points call this. The first call, from the initialiser, does the set-up; later ones
// return the same object.
World* world() {
    static World* made = new World();
    return made;
}

// A seed: kind, flags, user 4711 and amount 6, then the body.
std::string paySeed(int kind, int flags, const std::string& body) {
    // The two numbers are stored low byte first: 67 12 is 0x1267, or 4711, and 06 00 is 6. The
    // length of 4 is explicit because the literal holds a zero byte, at which a plain conversion
    // would stop.
    return fuzzsupport::seed(kind, flags, std::string("\x67\x12\x06\x00", 4) + body);
}

// Wraps a channel's extra data in a successful trade answer. The argument is pasted in unquoted,
// so it has to be a complete JSON value: {"a":1} ends up as the object under ext_info. This
// overload only builds text; the one taking a kind and a response delivers it.
std::string trade(const std::string& ext) {
    return R"({"data":{"result_code":1,"order_no":"ORD9","ext_info":)" + ext + "}}";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Comes first because the seeds below are partly made by the program's own code, which needs
    // the writable folder and the singletons.
    world();
    // The limits file as a payment leaves it.
    SkyLimit::purgeSkyLimit();
    SkyLimit::sharedSkyLimit()->saveUserPay(4711, 6);
    eng::FileUtils* files = eng::FileUtils::getInstance();
    const std::string limits = files->getFileData(files->getWritablePath() + SkyLimit::kFileName);
    // Once its bytes are kept, the file and the object that wrote it are both dropped, so the
    // first input does not start with a recorded payment.
    files->removeFile(files->getWritablePath() + SkyLimit::kFileName);
    SkyLimit::purgeSkyLimit();
    // A verify-code picture as the proxy sends it: a PNG in base64.
    const std::string png = eng::Image(8, 4, eng::Pixel{10, 20, 30, 255}).encodePNG();
    // Base64 turns each started group of three bytes into four characters, and EVP_EncodeBlock
    // adds a terminating zero. A picture of 100 bytes makes 34 groups, so 136 characters and a
    // buffer of 137.
    std::vector<unsigned char> encoded(4 * ((png.size() + 2) / 3) + 1);
    const int n = EVP_EncodeBlock(encoded.data(), reinterpret_cast<const unsigned char*>(png.data()),
                                  static_cast<int>(png.size()));
    // The returned count leaves out the terminating zero, so building the string by length keeps
    // that zero out of the JSON.
    const std::string b64(reinterpret_cast<const char*>(encoded.data()), n > 0 ? static_cast<std::size_t>(n) : 0);
    // The pay document appears as a download in two forms: already encrypted with flags 0, and
    // plain with flags 2, which is encrypted when the input runs. The first lets mutations hit the
    // cipher text, the second the document inside it.
    std::vector<std::string> seeds = {
        paySeed(kConfigDownload, 0, PayConfig::encryptDocument(testsupport::kPayDocument)),
        paySeed(kConfigDownload, 2, testsupport::kPayDocument),
        paySeed(kConfigFile, 2, testsupport::kPayDocument),
        paySeed(kLimitsFile, 0, limits),
        paySeed(kAliPay, 0,
                trade(R"({"res_client_content":"a%3Db","res_client_sign":"S","res_client_sign_type":"RSA"})")),
        paySeed(kUnionPay, 0, trade(R"({"res_client_trade_no":"T1"})")),
        paySeed(kSkyPay, 0, trade(R"({"res_client_trade_order_info":"x"})")),
        paySeed(kSilverShell, 0, trade(R"({"res_client_app_key":"k","res_client_money":"6"})")),
        paySeed(kWeChat, 0, trade(R"({"res_client_timestamp":"1","res_client_sign":"s"})")),
        paySeed(kMobileCarriers, 0, trade(R"({"res_client_pay_code":"c","res_client_price":"6"})")),
        paySeed(k360, 0, trade(R"({"res_client_access_token":"t","res_client_amount":"600"})")),
        paySeed(kBaidu, 0, trade(R"({"res_client_ex_order_no":"B1"})")),
        paySeed(kNd91, 0, trade(R"({"res_client_order_no":"N1"})")),
        paySeed(kSdk, 0, trade(R"({"res_client_ext":"{\"o\":\"A1\"}"})")),
        paySeed(kAliPay, 0, R"({"data":{"result_code":101023,"result_msg":"token"}})"),
        paySeed(kPayCard, 0, R"({"data":{"result_code":1}})"),
        paySeed(kPayCard, 0, R"({"data":{"result_code":3,"result_msg":"card used"}})"),
        paySeed(
            kVerifyCode, 0,
            R"({"data":{"result_code":1,"ext_info":{"verify_code_key":"KEY7","verify_code_image":")" + b64 + "\"}}}"),
        paySeed(kReport, 0, R"({"data":{"result_code":1}})"),
        paySeed(kPrivilege, 0,
                R"({"items":[{"title":"Daily silver","description":"More silver every day."},)"
                R"({"title":"Badge","description":"A badge beside the name."}]})"),
    };
    fuzzsupport::writeSeeds(argc, argv, seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The leading colons are needed because the local variable hides the function of the same name
    // from its own declaration onwards.
    World* world = ::world();
    if (size < 2) return 0;
    fuzzsupport::Input in(data, size);
    const int kind = in.byte() % kKinds;
    const std::uint8_t flags = in.byte();
    const int user = in.u16();
    // The cast makes the amount signed, so ff ff becomes -1 and the limits also see negative
    // amounts. The user id stays unsigned, from 0 to 65535.
    const int amount = static_cast<std::int16_t>(in.u16());
    std::string body = in.rest();
    // Applies to every kind, not only the configuration, so a trade answer with this bit set
    // arrives as encrypted text.
    if (flags & 2) body = PayConfig::encryptDocument(body);

    eng::Director* director = eng::Director::getInstance();
    eng::Scene* scene = eng::Scene::create();
    if (director->getRunningScene()) director->replaceScene(scene);
    else director->runWithScene(scene);
    // The new scene gets a frame before trade() asks the director for the running one.
    director->mainLoop();

    // Both objects are shared and may hold what an earlier input loaded. Purging them makes the
    // cases below start from new ones.
    PayConfig::purgePayConfig();
    SkyLimit::purgeSkyLimit();
    // Made for all kinds, though the two file kinds do not use it, so that the single release
    // after the switch fits each path.
    eng::HttpResponse* response = fuzzsupport::reply((flags & 1) == 0, body);
    switch (kind) {
    case kConfigDownload:
        PayConfig::sharedPayConfig()->onPayConfigCompleted(nullptr, response);
        // Reads the configuration back after the handler has dealt with the download, so both the
        // reply handling and the later load are exercised.
        readConfig();
        break;
    case kConfigFile:
        writeFile(PayConfig::kFileName, body);
        readConfig();
        break;
    case kLimitsFile: {
        // The file has to be in place before the shared limits object is asked for, as that object
        // was purged above and is created anew from here.
        writeFile(SkyLimit::kFileName, body);
        SkyLimit* limits = SkyLimit::sharedSkyLimit();
        // The amount is recorded only if the limit allows it, so the save works on top of whatever
        // the file contained. With the seed, user 4711 already has a payment in the file.
        if (limits->isInLimit(user, amount)) limits->saveUserPay(user, amount);
        break;
    }
    case kVerifyCode: {
        PayTrades* trades = PayTrades::create();
        // The card page takes the place of the pay centre as the owner of these trades, so no pay
        // screen is needed for a verify code.
        trades->setPayMain(&world->cardPage);
        trades->onVerifyCodeReply(nullptr, response);
        break;
    }
    case kReport: {
        // The result report's client, as sending it leaves it.
        HttpJsonResultClient* client = HttpJsonResultClient::create();
        client->retainUIDelegate();
        client->onResponse(nullptr, response);
        break;
    }
    case kPrivilege: {
        PayVipLayer* vip = PayVipLayer::create(-200);
        if (!vip) break;
        scene->addChild(vip);
        vip->onPrivilegeCompleted(nullptr, response);
        // The list layer is created only after the reply has been handled, so that it can show
        // what the handler stored.
        if (VipPrivilegeLayer* list = VipPrivilegeLayer::create(-200)) scene->addChild(list);
        director->mainLoop();
        break;
    }
    default: trade(kind, response); break;
    }
    response->release();
    fuzzsupport::settleRequests();
    // The files read here are not left for the next input.
    eng::FileUtils* files = eng::FileUtils::getInstance();
    // All three names are removed whatever the kind was, because a handler may write a file that
    // the input itself did not.
    for (const char* name : {PayConfig::kFileName, SkyLimit::kFileName, VipPrivilegeLayer::kFileName})
        files->removeFile(files->getWritablePath() + name);
    fuzzsupport::endInput();
    return 0;
}
