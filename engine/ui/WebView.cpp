/*
 * Keeps a browsing history as a list with a current position, and logs each address asked for; no
 * page is fetched here. Loading, reloading and moving through the history all end in startLoading,
 * which reads the current entry, so the position must be set before it is called. finishLoading
 * ends the load and queues the callback on the scheduler.
 */
#include "engine/ui/WebView.h"

#include "engine/Director.h"
#include "host/HostBridge.h"
#include "host/HostClasses.h"

namespace eng {

namespace {

// getURL returns a reference, so the case without history needs a string that outlives the call.
const std::string kEmpty;

}  // namespace

WebView::~WebView() = default;

void WebView::startLoading() {
    loading_ = true;
    requests_.push_back(getURL());
}

void WebView::loadURL(const std::string& url) {
    // With entries A, B, C and current_ at 1, this keeps A and B, and the new address becomes
    // index 2.
    if (!history_.empty()) history_.resize(current_ + 1);
    history_.push_back(url);
    current_ = history_.size() - 1;
    startLoading();
}

void WebView::reload() {
    if (history_.empty()) return;
    startLoading();
}

void WebView::goBack() {
    if (!canGoBack()) return;
    --current_;
    startLoading();
}

void WebView::goForward() {
    if (!canGoForward()) return;
    ++current_;
    startLoading();
}

void WebView::stopLoading() { loading_ = false; }

const std::string& WebView::getURL() const { return history_.empty() ? kEmpty : history_[current_]; }

void WebView::setOnDidFinishLoading(Ref* target, SEL_WebViewFinished selector) {
    if (!target || !selector) {
        finished_ = nullptr;
        return;
    }
    finished_ = [target, selector](WebView* view, const std::string& url) { (target->*selector)(view, url); };
}

void WebView::setWebViewRect(int x, int y, int width, int height) {
    rect_ = PixelRect{x, y, width, height};
    HostBridge::getInstance()->callVoid(kHostWebViewHelper, "setWebViewRect", "(IIIII)V",
                                        {HostValue::ofInt(getTag()), HostValue::ofInt(x), HostValue::ofInt(y),
                                         HostValue::ofInt(width), HostValue::ofInt(height)});
}

bool WebView::finishLoading() {
    if (!loading_) return false;
    loading_ = false;
    // Copied now, because a navigation before the callback runs would change what getURL returns.
    const std::string url = getURL();
    // Keeps the view until the callback has run.
    retain();
    Director::getInstance()->getScheduler()->performFunctionInMainThread([this, url] {
        if (finished_) finished_(this, url);
        release();
    });
    return true;
}

}  // namespace eng
