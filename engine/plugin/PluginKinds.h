// The three kinds of plug-ins: payment (IAP), analytics and user account.
#pragma once

#include "engine/plugin/Plugin.h"

namespace eng {

// ---- payment ----

enum PayResultCode { kPaySuccess = 0, kPayFail = 1, kPayCancel = 2, kPayTimeOut = 3 };

class PayResultListener {
public:
    virtual ~PayResultListener() = default;
    // info: the product map given to payForProduct.
    virtual void onPayResult(PayResultCode code, const char* msg, PluginParams info) = 0;
};

class PluginIAP : public Plugin {
public:
    // Not owned; null for none.
    void setResultListener(PayResultListener* l);
    PayResultListener* getResultListener() const;
    void payForProduct(const PluginParams& info);
    // The product map of the last payForProduct (empty before any).
    PluginParams lastProductInfo() const;

    // Test and desktop host: the SDK reports the end of the last payment
    // (or of a payment with the given map).
    void firePayResult(PayResultCode code, const std::string& msg);
    void firePayResult(PayResultCode code, const std::string& msg, const PluginParams& info);

private:
    friend class PluginRegistry;
    PluginIAP(std::string name, unsigned serial) : Plugin(Kind::IAP, std::move(name), serial) {}
    PayResultListener* listener_ = nullptr;
    PluginParams lastProduct_;
};

// ---- analytics ----

class PluginAnalytics : public Plugin {
public:
    void startSession(const std::string& appKey);
    void stopSession();
    bool isSessionActive() const;
    void setSessionContinueMillis(long millis);
    void setCaptureExceptions(bool on);
    bool isCapturingExceptions() const;
    void logError(const std::string& errorId, const std::string& message);
    // params may be null.
    void logEvent(const std::string& eventId, const PluginParams* params = nullptr);
    void logTimedEventBegin(const std::string& eventId);
    void logTimedEventEnd(const std::string& eventId);
    // The names of the events logged so far, in order.
    std::vector<std::string> loggedEvents() const;

private:
    friend class PluginRegistry;
    PluginAnalytics(std::string name, unsigned serial) : Plugin(Kind::Analytics, std::move(name), serial) {}
    bool session_ = false;
    bool capture_ = false;
    std::vector<std::string> events_;
};

// ---- user account ----

enum UserActionResultCode { kLoginSucceed = 0, kLoginFailed = 1, kLogoutSucceed = 2, kLoginCanceled = 3 };

class PluginUser;

class UserActionListener {
public:
    virtual ~UserActionListener() = default;
    virtual void onActionResult(PluginUser* plugin, UserActionResultCode code, const char* msg) = 0;
};

class PluginUser : public Plugin {
public:
    void setActionListener(UserActionListener* l);
    UserActionListener* getActionListener() const;
    void login();
    void logout();
    void switchUser();
    bool isLogined() const;
    std::string getSessionID() const;
    std::string getLoginUin() const;
    std::string getLoginNickName() const;

    // Test and desktop host: what the account SDK answers.
    void setAccount(const std::string& sessionId, const std::string& uin, const std::string& nickName);
    // Reports an action result; a login success marks the user logged in,
    // a logout success marks him logged out.
    void fireActionResult(UserActionResultCode code, const std::string& msg);

private:
    friend class PluginRegistry;
    PluginUser(std::string name, unsigned serial) : Plugin(Kind::User, std::move(name), serial) {}
    UserActionListener* listener_ = nullptr;
    bool logined_ = false;
    std::string session_;
    std::string uin_;
    std::string nick_;
};

}  // namespace eng
