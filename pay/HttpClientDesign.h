// A reusable request over the engine's HTTP client: one GET or POST built
// from a parameter map. Sending takes a reference on the object (and on its
// UI delegate when that is an engine object) which the reply handling gives
// back, so the object lives exactly until its reply has been handled. The
// reply goes through a fixed chain of steps that subclasses override.
#pragma once

#include <map>
#include <string>

#include "engine/Ref.h"
#include "engine/http/HttpClient.h"
#include "engine/http/HttpRequest.h"
#include "pay/UrlGenerator.h"

namespace Json {
class Value;
}

using HttpParams = std::map<std::string, std::string>;

// What a request tells the screen behind it.
class HttpDelegateDesign {
public:
    virtual ~HttpDelegateDesign() = default;
    virtual void onHttpRequestStart() {}
    virtual void onHttpRespondFault() = 0;
    virtual void onHttpSendRequestFailed(const HttpParams& params, const std::string& tag) = 0;
    virtual void onHttpRequestSent(const HttpParams& params) = 0;
};

class HttpClientDesign : public eng::Ref {
public:
    using ReplyHandler = void (HttpClientDesign::*)(eng::HttpClient*, eng::HttpResponse*);
    // The engine's request types used here.
    static constexpr int kGet = 0;
    static constexpr int kPost = 1;

    HttpClientDesign() = default;
    ~HttpClientDesign() override;

    virtual std::string getPostData() const { return postData_; }
    virtual void setPostData(const std::string& data) { postData_ = data; }
    virtual int getHttpType() const { return httpType_; }
    virtual void setHttpType(int type) { httpType_ = type; }
    virtual void autoreleaseSelf();
    virtual void setUIDelegate(HttpDelegateDesign* delegate) { delegate_ = delegate; }

    // Sends the URL as it is, with handler as the reply handler.
    virtual void sendRequest(const std::string& url, const HttpParams& params, ReplyHandler handler,
                             const std::string& tag);
    // Sends the URL as it is (the parameters are not used).
    virtual void sendRequest(const std::string& url, const HttpParams& params, const std::string& tag);
    virtual void onSendRequestFailed(const std::string& tag, const HttpParams* params);
    virtual void onSendRequestFailed(const HttpParams& params, const std::string& tag);
    virtual void onRequestSent(const HttpParams& params);
    // GET: the parameters go into the query; POST: into the body (which then
    // begins with "&"), the URL unchanged. An empty tag is "defaultTag".
    virtual void sendRequestByDefault(const std::string& url, const HttpParams& params, const std::string& tag = "");
    virtual void onRequestCallback();
    virtual void onRespondFault();
    virtual void onResponseCorrect(eng::HttpClient* client, eng::HttpResponse* response) = 0;
    // True (after onParseJsonResultCorrect) when the response succeeded and
    // its body is a JSON object; otherwise onParseJsonResultFailed.
    virtual bool parseJsonFromResponse(eng::HttpClient* client, eng::HttpResponse* response);
    virtual void onParseJsonResultCorrect(const Json::Value&) {}
    virtual void onParseJsonResultFailed() {}
    virtual void onResponse(eng::HttpClient* client, eng::HttpResponse* response);
    virtual void retainUIDelegate();
    virtual void autoreleaseUIDelegate();

    HttpDelegateDesign* getUIDelegate() const { return delegate_; }

protected:
    UrlGenerator urls_;

private:
    void onRequestCallbackReply(eng::HttpClient*, eng::HttpResponse*) { onRequestCallback(); }

    HttpDelegateDesign* delegate_ = nullptr;
    std::string postData_;
    int httpType_ = kGet;
};

// The request whose reply is a JSON object.
class HttpJsonResultClient : public HttpClientDesign {
public:
    static HttpJsonResultClient* create();
    void onResponseCorrect(eng::HttpClient* client, eng::HttpResponse* response) override {
        parseJsonFromResponse(client, response);
    }
    void onParseJsonResultCorrect(const Json::Value&) override {}
};
