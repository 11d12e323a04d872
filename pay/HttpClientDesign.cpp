/*
 * Sends one request through the engine's client and leads the reply back to overridable steps and
 * the UI delegate. The request type and body are read at the moment of sending, so they must be
 * set before. sendRequestByDefault() prepares the URL or body and names onResponse() as handler,
 * which picks the success or fault step and then ends the request.
 */
#include "pay/HttpClientDesign.h"

#include <json/json.h>

#include "core/Charset.h"

namespace {

// The delegate interface is not itself reference counted, so the cast finds out whether the
// concrete object is. If not, the result is null, nothing is retained, and the delegate's owner
// must keep it alive until the reply.
eng::Ref* asEngineObject(HttpDelegateDesign* delegate) { return dynamic_cast<eng::Ref*>(delegate); }

}  // namespace

HttpClientDesign::~HttpClientDesign() { delegate_ = nullptr; }

void HttpClientDesign::autoreleaseSelf() {
    delegate_ = nullptr;
    autorelease();
}

void HttpClientDesign::sendRequest(const std::string& url, const HttpParams&, ReplyHandler handler,
                                   const std::string& tag) {
    // Taken before sending so that the object outlives the wait. Any handler passed in must finish
    // with onRequestCallback(), or these references are never given back.
    retainUIDelegate();
    eng::HttpRequest* request = new eng::HttpRequest();
    request->setUrl(url);
    if (httpType_ == kPost) request->setRequestData(postData_.data(), postData_.size());
    request->setRequestType(httpType_ == kPost ? eng::HttpRequest::Type::POST : eng::HttpRequest::Type::GET);
    request->setResponseCallback(this, static_cast<eng::SEL_HttpResponse>(handler));
    request->setTag(tag);
    eng::HttpClient::getInstance()->send(request);
    // Drops the reference from new; the client keeps its own while the request is pending.
    request->release();
}

void HttpClientDesign::sendRequest(const std::string& url, const HttpParams& params, const std::string& tag) {
    // This handler just ends the request, so neither the reply's content nor a failure is
    // reported.
    sendRequest(url, params, &HttpClientDesign::onRequestCallbackReply, tag);
}

void HttpClientDesign::onSendRequestFailed(const std::string& tag, const HttpParams* params) {
    onSendRequestFailed(params ? *params : HttpParams(), tag);
}

void HttpClientDesign::onSendRequestFailed(const HttpParams& params, const std::string& tag) {
    if (delegate_) delegate_->onHttpSendRequestFailed(params, tag);
}

void HttpClientDesign::onRequestSent(const HttpParams& params) {
    if (delegate_) delegate_->onHttpRequestSent(params);
}

void HttpClientDesign::sendRequestByDefault(const std::string& url, const HttpParams& params, const std::string& tag) {
    std::string target = url;
    // For POST this replaces any body set earlier with setPostData().
    if (httpType_ == kPost) setPostData(urls_.generatorUrlPara(params, ""));
    else target = urls_.generatorUrlPara(params, url);
    sendRequest(target, params, &HttpClientDesign::onResponse, tag.empty() ? "defaultTag" : tag);
}

void HttpClientDesign::onRequestCallback() { autoreleaseUIDelegate(); }

void HttpClientDesign::onRespondFault() {
    if (delegate_) delegate_->onHttpRespondFault();
}

// A failed response, malformed text and valid JSON that is not an object, such as [1,2], all end
// in onParseJsonResultFailed().
bool HttpClientDesign::parseJsonFromResponse(eng::HttpClient*, eng::HttpResponse* response) {
    if (response && response->isSucceed()) {
        const std::vector<char>* body = response->getResponseData();
        const Json::Value value = SimpleFileOperator::loadJsonFromString(std::string(body->begin(), body->end()));
        if (value.isObject()) {
            onParseJsonResultCorrect(value);
            return true;
        }
    }
    onParseJsonResultFailed();
    return false;
}

void HttpClientDesign::onResponse(eng::HttpClient* client, eng::HttpResponse* response) {
    if (response && response->isSucceed()) onResponseCorrect(client, response);
    else onRespondFault();
    // Runs last on both paths, because it gives back the references that keep this object and its
    // delegate alive.
    onRequestCallback();
}

void HttpClientDesign::retainUIDelegate() {
    retain();
    if (eng::Ref* ref = asEngineObject(delegate_)) ref->retain();
}

// Mirrors retainUIDelegate(), so the delegate must be the same one as at sending. Autorelease lets
// both objects survive the rest of the running handler.
void HttpClientDesign::autoreleaseUIDelegate() {
    if (eng::Ref* ref = asEngineObject(delegate_)) ref->autorelease();
    autorelease();
}

// The caller need not keep the client once a request is sent, as sending retains it.
HttpJsonResultClient* HttpJsonResultClient::create() {
    auto* client = new HttpJsonResultClient();
    client->autorelease();
    return client;
}
