/*
 * Starts payments on plug-ins chosen by pay mode and sends their results on as notifications; it
 * also keeps two configuration sections read from JSON. loadIAPPlugin has to run before payByMode,
 * because only modes it recorded as loaded can be reached. Each result comes back through the one
 * listener the plug-ins share. The configuration sections are created on first use and read their
 * file only at that moment, so ConfigLoader::s_Opened must be true before the first getInstance of
 * either section, or that section stays empty until its releaseConfig_s.
 */
#include "pay/MyPurchase.h"

#include <json/json.h>

#include "core/Charset.h"
#include "core/GameConfig.h"
#include "core/GameData.h"
#include "core/JsonFields.h"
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

// Both the notification name and the pay mode travel in the info map; a missing key gives an empty
// string, and a null msg becomes "".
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

// The destructor body runs before the members are destroyed, so the plug-ins are unloaded while
// the listener they point to still exists.
MyPurchase::~MyPurchase() { unloadIAPPlugin(); }

// Gives null for a mode outside the list. The callers here don't meet that case, since they take
// their modes from the table in loadIAPPlugin or look them up in m_loaded first.
const char* MyPurchase::pluginName(int mode) {
    switch (mode) {
    case kPayModeAlipay: return "IAPAlipay";
    case kPayModeUppay: return "IAPUppay";
    case kPayModeSkypay: return "IAPSkypay";
    case kPayModeSShell: return "IAPSShellpay";
    case kPayModeWeChat: return "IAPWeChatpay";
    case kPayModeMobileCarriers: return "IAPMobileCarrierspay";
    default: return nullptr;
    }
}

void MyPurchase::loadIAPPlugin() {
    // The plug-ins hold a raw pointer to this listener, so a repeated load keeps the same object
    // instead of replacing it under them.
    if (!m_pListener) m_pListener = std::make_unique<MyPurchaseResult>();
    GameConfig* cfg = config();
    struct Entry {
        int mode;
        bool load;
        eng::PluginParams info;
    };
    const Entry entries[] = {
        {kPayModeAlipay, true, {{"AlipayPluginName", "alipay_plugin.apk"}}},
        {kPayModeUppay, true, {}},
        {kPayModeSkypay, cfg->isSkyPaySupport(), {}},
        {kPayModeSShell, cfg->isSshellPaySupport(), {}},
        {kPayModeMobileCarriers,
         cfg->isMobileCarriersPaySupport(),
         {{"AppId", cfg->getMobileMMAppid()}, {"AppKey", cfg->getMobileMMAppkey()}}},
        {kPayModeWeChat, true, {}},
    };
    for (const Entry& e : entries) {
        // A mode the configuration switches off gets no entry in m_loaded, and pluginOf then
        // treats it like an unknown mode.
        if (!e.load) continue;
        eng::PluginIAP* plugin = eng::asIAP(eng::PluginRegistry::getInstance()->loadPlugin(pluginName(e.mode)));
        // A failed load is recorded as false, which makes unloadIAPPlugin skip the mode and
        // pluginOf return null for it.
        m_loaded[e.mode] = plugin != nullptr;
        if (!plugin) continue;
        if (cfg->isPayDebug()) plugin->setDebugMode(true);
        plugin->configDeveloperInfo(e.info);
        plugin->setResultListener(m_pListener.get());
    }
}

void MyPurchase::unloadIAPPlugin() {
    for (const auto& loaded : m_loaded)
        if (loaded.second) eng::PluginRegistry::getInstance()->unloadPlugin(pluginName(loaded.first));
    // With the flags gone, pluginOf returns null for each mode and a second unload does nothing.
    m_loaded.clear();
}

eng::PluginIAP* MyPurchase::pluginOf(int mode) const {
    auto it = m_loaded.find(mode);
    if (it == m_loaded.end() || !it->second) return nullptr;
    return eng::asIAP(eng::PluginRegistry::getInstance()->getPlugin(pluginName(mode)));
}

// When the mode has no plug-in this returns silently and posts no notification; a caller that must
// know can test pluginOf(mode) first.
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
    // A value that is not an object, or has no members, never reaches initConfig, so the section
    // keeps what it had.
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
    // Entries are merged: a name already present is overwritten, and other names stay until
    // releaseConfig.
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

// Empties the values but keeps the object, so pointers from getInstance stay valid;
// releaseConfig_s deletes it.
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
    // The common name stands in for an empty specific one, and only a specific login name gets the
    // suffix. With common "a", pay empty and login "b", the results are "a" and "blogin"; with
    // login empty too, the login name is plain "a".
    m_strPayProxyName = pay.empty() ? common : pay;
    m_strLoginProxyName = login.empty() ? common : login + "login";
    m_bDebug = jsonf::boolAt(sdk, "debugmode");
    // A missing "paranamepairs" reads as a null value, which parseSDKPayParaPairs ignores.
    parseSDKPayParaPairs(sdk["paranamepairs"]);
}

void PayPluginConfig::parseSDKPayParaPairs(const Json::Value& value) {
    if (!value.isObject()) return;
    for (const std::string& name : value.getMemberNames()) m_paraPairs[name] = textOf(value[name]);
}
