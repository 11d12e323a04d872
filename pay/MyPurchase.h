// Pay plug-in dispatch: loads and configures the payment plug-ins at
// start-up, starts a payment on the plug-in of a pay mode and turns each
// plug-in result into the engine notification the pay centre observes. The
// SDK configuration loaders read two optional JSON files.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/Ref.h"
#include "engine/plugin/PluginKinds.h"

namespace Json {
class Value;
}

// The pay modes of payByMode.
enum MyPayMode {
    kPayModeAlipay = 1,
    kPayModeUppay = 2,
    kPayModeSkypay = 3,
    kPayModeSShell = 8,
    kPayModeWeChat = 9,
    kPayModeMobileCarriers = 10,
};

// A plug-in's result, carried by the pay-result notification for the length
// of the post (an observer that keeps it retains it).
class NotificationResult : public eng::Ref {
public:
    NotificationResult(int code, std::string msg, std::string mode)
        : m_nCode(code), m_strMsg(std::move(msg)), m_strPayMode(std::move(mode)) {}
    int getCode() const { return m_nCode; }
    const std::string& getMsg() const { return m_strMsg; }
    const std::string& getPayMode() const { return m_strPayMode; }

private:
    int m_nCode;  // 0 success, 1 failed, 2 cancelled, 3 timed out
    std::string m_strMsg;
    std::string m_strPayMode;
};

class MyPurchaseResult : public eng::PayResultListener {
public:
    // Posts a NotificationResult under the name in the map's
    // "NotificationResult" value, then releases it.
    void onPayResult(eng::PayResultCode code, const char* msg, eng::PluginParams info) override;
};

class MyPurchase {
public:
    static MyPurchase* sharedPurchase();
    static void purgePurchase();

    void loadIAPPlugin();
    void unloadIAPPlugin();
    // Starts the plug-in of the mode with a copy of the map; nothing for
    // another mode or a plug-in that is not loaded.
    void payByMode(const std::map<std::string, std::string>& params, int mode);

    eng::PluginIAP* pluginOf(int mode) const;

private:
    MyPurchase() = default;
    ~MyPurchase();

    // The plug-ins are looked up by name at each use: the registry owns
    // them and may unload them, so no pointer to one is kept.
    static const char* pluginName(int mode);
    std::map<int, bool> m_loaded;  // by pay mode
    std::unique_ptr<MyPurchaseResult> m_pListener;

    static MyPurchase* s_pPurchase;
};

// ---- SDK configuration ----

class IConfig {
public:
    virtual void initConfig(const Json::Value& value) = 0;
    virtual void releaseConfig() = 0;

protected:
    ~IConfig() = default;
};

class ConfigLoader {
public:
    static ConfigLoader* getInstance();
    static void releaseConfig();
    void releaseAllConfig() {}
    // Reads the named file as JSON into the section, once the pay library
    // has started (s_Opened); a file without members leaves it empty.
    virtual void loadConfig_s(IConfig* section, const char* fileName);
    virtual ~ConfigLoader() = default;

    static bool s_Opened;

private:
    static ConfigLoader* s_Instance;
};

class ChannelConfig final : public IConfig {
public:
    static ChannelConfig* getInstance();
    static void releaseConfig_s();
    void initConfig(const Json::Value& value) override;
    void releaseConfig() override { m_channels.clear(); }
    std::string getChannelIdByPluginId(const std::string& pluginId) const;

private:
    std::map<std::string, std::string> m_channels;
    static ChannelConfig* s_Instance;
};

class PayPluginConfig final : public IConfig {
public:
    static PayPluginConfig* getInstance();
    static void releaseConfig_s();
    void initConfig(const Json::Value& value) override { parseSDKValue(value); }
    void releaseConfig() override;
    std::string getUsingSDKPayProxyName() const { return m_strPayProxyName; }
    const std::map<std::string, std::string>& getSDKPayParaPairs() const { return m_paraPairs; }
    bool isSDKDebug() const { return false; }
    const std::string& getAppId() const { return m_strAppId; }
    const std::string& getAppKey() const { return m_strAppKey; }
    int getSDKId() const { return m_nSDKId; }
    const std::string& getLoginProxyName() const { return m_strLoginProxyName; }

private:
    void parseSDKValue(const Json::Value& value);
    void parseSDKPayParaPairs(const Json::Value& value);

    std::string m_strAppId;
    std::string m_strAppKey;
    int m_nSDKId = 0;
    std::string m_strPayProxyName;
    std::string m_strLoginProxyName;
    bool m_bDebug = false;
    std::map<std::string, std::string> m_paraPairs;
    std::string m_strName = "any";
    static PayPluginConfig* s_Instance;
};
