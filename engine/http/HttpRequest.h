// One HTTP request of the engine's HTTP client and its response.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Ref.h"

namespace eng {

class HttpClient;
class HttpResponse;

using SEL_HttpResponse = void (Ref::*)(HttpClient*, HttpResponse*);

#define httpresponse_selector(_SEL) static_cast<eng::SEL_HttpResponse>(&_SEL)

class HttpRequest : public Ref {
public:
    enum class Type { GET, POST, PUT, DELETE, UNKNOWN };
    using Callback = std::function<void(HttpClient*, HttpResponse*)>;

    HttpRequest() = default;
    ~HttpRequest() override;
    // An autoreleased request.
    static HttpRequest* create();

    void setRequestType(Type t) { type_ = t; }
    Type getRequestType() const { return type_; }
    void setUrl(const std::string& url) { url_ = url; }
    const std::string& getUrl() const { return url_; }
    // The body of a POST or PUT request (copied).
    void setRequestData(const char* data, std::size_t len);
    const std::vector<char>& getRequestData() const { return data_; }
    void setTag(const std::string& tag) { tag_ = tag; }
    const std::string& getTag() const { return tag_; }
    void setUserData(void* p) { userData_ = p; }
    void* getUserData() const { return userData_; }
    // Header lines such as "Content-Type: application/json".
    void setHeaders(const std::vector<std::string>& headers) { headers_ = headers; }
    const std::vector<std::string>& getHeaders() const { return headers_; }

    // The reply handler: an operation of target, which the request retains
    // until it is destroyed (so the target lives until its reply is handled).
    void setResponseCallback(Ref* target, SEL_HttpResponse selector);
    // A plain function as the reply handler (instead of a target).
    void setResponseCallback(Callback fn);
    Ref* getTarget() const { return target_; }
    SEL_HttpResponse getSelector() const { return selector_; }
    const Callback& getCallback() const { return callback_; }

private:
    Type type_ = Type::UNKNOWN;
    std::string url_;
    std::vector<char> data_;
    std::string tag_;
    void* userData_ = nullptr;
    std::vector<std::string> headers_;
    Ref* target_ = nullptr;
    SEL_HttpResponse selector_ = nullptr;
    Callback callback_;
};

class HttpResponse : public Ref {
public:
    // Retains the request until the response is destroyed.
    explicit HttpResponse(HttpRequest* request);
    ~HttpResponse() override;

    HttpRequest* getHttpRequest() const { return request_; }
    // True when the transfer worked and the status is 2xx.
    bool isSucceed() const { return succeed_; }
    long getResponseCode() const { return code_; }
    std::vector<char>* getResponseData() { return &data_; }
    std::vector<char>* getResponseHeader() { return &header_; }
    // Why the request failed ("" when it succeeded).
    const char* getErrorBuffer() const { return error_.c_str(); }

    void setSucceed(bool v) { succeed_ = v; }
    void setResponseCode(long c) { code_ = c; }
    void setResponseData(std::vector<char> d) { data_ = std::move(d); }
    void setResponseHeader(std::vector<char> h) { header_ = std::move(h); }
    void setErrorBuffer(std::string e) { error_ = std::move(e); }

private:
    HttpRequest* request_;
    bool succeed_ = false;
    long code_ = 0;
    std::vector<char> data_;
    std::vector<char> header_;
    std::string error_;
};

}  // namespace eng
