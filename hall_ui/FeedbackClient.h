// The customer-feedback client: submits a player's message, fetches the
// player's messages with the service's replies and asks whether a new reply
// waits. Every request is signed with the device digest and a digest over the
// user id and the feedback key, posted as a form body to one URL, and its
// JSON answer reported to a FeedbackUIDesign (the feedback panel, the lobby).
#pragma once

#include <string>

#include "pay/HttpClientDesign.h"

class GameData;

namespace Json {
class Value;
}

enum FeedbackRequestType {
    kFeedbackSubmitMessage = 0,
    kFeedbackGetList = 1,
    kFeedbackCheckNewReply = 2,
};

// The receiver of a feedback client's reports.
class FeedbackUIDesign : public HttpDelegateDesign {
public:
    virtual bool isDebug() = 0;
    virtual void onSubmitFeedbackOk(bool success, const std::string& message) = 0;
    virtual void onObtainFeedbackMsgListOk(bool success, const Json::Value& data, const std::string& message) = 0;
    virtual void onObtainFeedbackStateOk(bool success, int state, const std::string& message) = 0;
    virtual void onRespondFault() {}
    virtual void onSendRequestFailed(const HttpParams&, const std::string&) {}
    virtual void onRequestSent(const HttpParams&) {}

    void onHttpRespondFault() final { onRespondFault(); }
    void onHttpSendRequestFailed(const HttpParams& params, const std::string& text) final {
        onSendRequestFailed(params, text);
    }
    void onHttpRequestSent(const HttpParams& params) final { onRequestSent(params); }
};

class FeedbackClientDesign : public HttpClientDesign {
public:
    // Longest message sent, in characters.
    static constexpr int kMaxMessageChars = 120;

    using HttpClientDesign::sendRequest;
    virtual void sendRequest(int type, int httpType) = 0;
    virtual void submitFeedbackMessage(const std::string& text) = 0;
    virtual void obtainFeedbackMsgList() = 0;
    virtual void obtainFeedbackState() = 0;
    // Keeps the map and adds "hardsign" and "sign".
    virtual void setClientParas(const HttpParams& params);
    virtual void onSubmitFeedbackOk(eng::HttpClient* client, eng::HttpResponse* response) = 0;
    virtual void onObtainFeedbackMsgOk(eng::HttpClient* client, eng::HttpResponse* response) = 0;
    virtual void onObtainFeedbackStateOk(eng::HttpClient* client, eng::HttpResponse* response) = 0;

    // The receiver, when it is a feedback one.
    FeedbackUIDesign* getFeedbackUI() const { return dynamic_cast<FeedbackUIDesign*>(getUIDelegate()); }
    const HttpParams& getParas() const { return paras_; }
    // Not used: replies go to the three handlers.
    void onResponseCorrect(eng::HttpClient*, eng::HttpResponse*) override {}

protected:
    HttpParams paras_;
};

class FeedbackClient : public FeedbackClientDesign {
public:
    void sendRequest(int type, int httpType) override;
    using HttpClientDesign::sendRequest;
    // The text cut to kMaxMessageChars characters, never inside a character.
    void submitFeedbackMessage(const std::string& text) override;
    void obtainFeedbackMsgList() override { sendRequest(kFeedbackGetList, kPost); }
    void obtainFeedbackState() override { sendRequest(kFeedbackCheckNewReply, kPost); }
    void onSubmitFeedbackOk(eng::HttpClient* client, eng::HttpResponse* response) override;
    void onObtainFeedbackMsgOk(eng::HttpClient* client, eng::HttpResponse* response) override;
    void onObtainFeedbackStateOk(eng::HttpClient* client, eng::HttpResponse* response) override;

    virtual std::string getBaseUrl();
    virtual std::string getUrl(int type) {
        (void)type;
        return getBaseUrl();
    }
    virtual std::string getOpType(int type);
    virtual std::string getTag(int type);
    virtual std::string getFeedbackPostData(int type);

private:
    // The reply's JSON object, or null when the reply failed or is not one.
    static bool readObject(eng::HttpResponse* response, Json::Value* out);
};

// The request parameters from the session and the host.
class FeedbackClientParaGettor {
public:
    virtual ~FeedbackClientParaGettor() = default;
    virtual HttpParams initFeedbackParas(GameData* data);

private:
    HttpParams paras_;
};

class FeedbackUI;

class FeedbackProxy {
public:
    // A new client owned by the caller (not autoreleased).
    static FeedbackClient* createFeedbackClient(FeedbackUIDesign* ui);
    // An autoreleased feedback panel on the client, initialised.
    static FeedbackUI* createFeedbackUI(FeedbackClientDesign* client, int touchPriority);
    static void releaseFeedbackClient(FeedbackClientDesign* client);
    static void releaseFeedbackUI(FeedbackUI* ui);
    // The client made, given the session's parameters and the extra entries.
    static FeedbackClient* prepareClient(FeedbackUIDesign* ui, const HttpParams& extra);
};

// A UTF-8 text cut to at most maxChars characters (never inside one).
std::string cutUtf8Chars(const std::string& text, int maxChars);
