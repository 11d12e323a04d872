#include "pay/MyPurchase.h"

#include <json/json.h>

#include "core/Charset.h"
#include "core/JsonFields.h"
#include "core/GameConfig.h"
#include "core/GameData.h"
#include "engine/NotificationCenter.h"
#include "engine/plugin/PluginRegistry.h"

namespace {

GameConfig* config() { return GameData::sharedGameData()->getGameConfig(); }

std::string valueOf(const eng::PluginParams& map, const char* key) {
    auto it = map.find(key);
    return it == map.end() ? std::string() : it->second;
}

std::string textOf(const Json::Value& v) { return jsonf::textOf(v, true); }

}  // namespace

void MyPurchaseResult::onPayResult(eng::PayResultCode code, const char* msg, eng::PluginParams info) {
    auto* result = new NotificationResult(static_cast<int>(code), msg ? msg : "", valueOf(info, "PayModeInfo"));
    eng::NotificationCenter::getInstance()->postNotification(valueOf(info, "NotificationResult"), result);
    // Released once delivered, whether or not anyone observed the name; an
    // observer that keeps it retains it.
    result->release();
}

MyPurchase* MyPurchase::s_pPurchase = nullptr;

MyPurchase* MyPurchase::sharedPurchase() {
    if (!s_pPurchase) s_pPurchase = new MyPurchase();
    return s_pPurchase;
}

void MyPurchase::purgePurchase() {
    delete s_pPurchase;
    s_pPurchase = nullptr;
}

MyPurchase::~MyPurchase() { unloadIAPPlugin(); }

void MyPurchase::loadIAPPlugin() {
    if (!m_pListener) m_pListener = std::make_unique<MyPurchaseResult>();
    GameConfig* cfg = config();
    struct Entry {
        eng::PluginIAP** field;
        const char* name;
        bool load;
        eng::PluginParams info;
    };
    const Entry entries[] = {
        {&m_pAlipay, "IAPAlipay", true, {{"AlipayPluginName", "alipay_plugin.apk"}}},
        {&m_pUppay, "IAPUppay", true, {}},
        {&m_pSkypay, "IAPSkypay", cfg->isSkyPaySupport(), {}},
        {&m_pSShellpay, "IAPSShellpay", cfg->isSshellPaySupport(), {}},
        {&m_pMobileCarrierspay, "IAPMobileCarrierspay", cfg->isMobileCarriersPaySupport(),
         {{"AppId", cfg->getMobileMMAppid()}, {"AppKey", cfg->getMobileMMAppkey()}}},
        {&m_pWeChatpay, "IAPWeChatpay", true, {}},
    };
    for (const Entry& e : entries) {
        if (!e.load) continue;
        eng::PluginIAP* plugin = eng::asIAP(eng::PluginRegistry::getInstance()->loadPlugin(e.name));
        *e.field = plugin;
        if (!plugin) continue;
        if (cfg->isPayDebug()) plugin->setDebugMode(true);
        plugin->configDeveloperInfo(e.info);
        plugin->setResultListener(m_pListener.get());
    }
}

void MyPurchase::unloadIAPPlugin() {
    for (eng::PluginIAP** field :
         {&m_pAlipay, &m_pUppay, &m_pSkypay, &m_pSShellpay, &m_pMobileCarrierspay, &m_pWeChatpay}) {
        if (!*field) continue;
        const std::string name = (*field)->getPluginName();
        *field = nullptr;
        eng::PluginRegistry::getInstance()->unloadPlugin(name);
    }
}

eng::PluginIAP* MyPurchase::pluginOf(int mode) const {
    switch (mode) {
    case kPayModeAlipay: return m_pAlipay;
    case kPayModeUppay: return m_pUppay;
    case kPayModeSkypay: return m_pSkypay;
    case kPayModeSShell: return m_pSShellpay;
    case kPayModeWeChat: return m_pWeChatpay;
    case kPayModeMobileCarriers: return m_pMobileCarrierspay;
    default: return nullptr;
    }
}

void MyPurchase::payByMode(const std::map<std::string, std::string>& params, int mode) {
    eng::PluginIAP* plugin = pluginOf(mode);
    if (!plugin) return;
    const eng::PluginParams copy = params;
    plugin->payForProduct(copy);
}

// ---- SDK configuration ----

bool ConfigLoader::s_Opened = false;
ConfigLoader* ConfigLoader::s_Instance = nullptr;

ConfigLoader* ConfigLoader::getInstance() {
    if (!s_Instance) s_Instance = new ConfigLoader();
    return s_Instance;
}

void ConfigLoader::releaseConfig() {
    delete s_Instance;
    s_Instance = nullptr;
}

void ConfigLoader::loadConfig_s(IConfig* section, const char* fileName) {
    if (!s_Opened || !section || !fileName) return;
    const Json::Value value = SimpleFileOperator::loadJsonFromFile(fileName);
    if (value.isObject() && !value.getMemberNames().empty()) section->initConfig(value);
}

ChannelConfig* ChannelConfig::s_Instance = nullptr;

ChannelConfig* ChannelConfig::getInstance() {
    if (!s_Instance) {
        s_Instance = new ChannelConfig();
        ConfigLoader::getInstance()->loadConfig_s(s_Instance, "anysdkchannelconfig.json");
    }
    return s_Instance;
}

void ChannelConfig::releaseConfig_s() {
    delete s_Instance;
    s_Instance = nullptr;
}

void ChannelConfig::initConfig(const Json::Value& value) {
    if (!value.isObject()) return;
    for (const std::string& name : value.getMemberNames()) m_channels[name] = textOf(value[name]);
}

std::string ChannelConfig::getChannelIdByPluginId(const std::string& pluginId) const {
    auto it = m_channels.find(pluginId);
    return it == m_channels.end() ? std::string() : it->second;
}

PayPluginConfig* PayPluginConfig::s_Instance = nullptr;

PayPluginConfig* PayPluginConfig::getInstance() {
    if (!s_Instance) {
        s_Instance = new PayPluginConfig();
        ConfigLoader::getInstance()->loadConfig_s(s_Instance, "pluginconfig.json");
    }
    return s_Instance;
}

void PayPluginConfig::releaseConfig_s() {
    delete s_Instance;
    s_Instance = nullptr;
}

void PayPluginConfig::releaseConfig() {
    m_strAppId.clear();
    m_strAppKey.clear();
    m_nSDKId = 0;
    m_strPayProxyName.clear();
    m_strLoginProxyName.clear();
    m_paraPairs.clear();
}

void PayPluginConfig::parseSDKValue(const Json::Value& value) {
    if (!value.isObject() || !value.isMember("pluginconfig")) return;
    const Json::Value& sdk = value["pluginconfig"];
    if (!sdk.isObject()) return;
    m_strAppId = textOf(sdk["appid"]);
    m_strAppKey = textOf(sdk["appkey"]);
    m_nSDKId = jsonf::intAt(sdk, "sdkid");
    const std::string common = textOf(sdk["commonproxyname"]);
    const std::string pay = textOf(sdk["payproxyname"]);
    const std::string login = textOf(sdk["loginproxyname"]);
    m_strPayProxyName = pay.empty() ? common : pay;
    m_strLoginProxyName = login.empty() ? common : login + "login";
    m_bDebug = jsonf::boolAt(sdk, "debugmode");
    parseSDKPayParaPairs(sdk["paranamepairs"]);
}

void PayPluginConfig::parseSDKPayParaPairs(const Json::Value& value) {
    if (!value.isObject()) return;
    for (const std::string& name : value.getMemberNames()) m_paraPairs[name] = textOf(value[name]);
}
