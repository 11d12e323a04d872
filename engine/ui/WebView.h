// The native web view stand-in: a node that records what it was asked to
// show. Navigation keeps a history (load, follow a link, back, forward,
// reload); a finished page is reported through the did-finish callback on
// the main thread. Placing the native view by pixel rectangle
// (setWebViewRect) is passed to the host's web-view helper class through
// the host bridge.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Node.h"

namespace eng {

class WebView;

using SEL_WebViewFinished = void (Ref::*)(WebView*, const std::string&);

class WebView : public Node {
public:
    using FinishedCallback = std::function<void(WebView*, const std::string& url)>;

    WebView() = default;
    ~WebView() override;
    ENG_CREATE_FUNC(WebView)

    // Starts loading a page; it becomes the newest history entry and the
    // entries after the current one are dropped.
    void loadURL(const std::string& url);
    void reload();
    bool canGoBack() const { return current_ > 0; }
    bool canGoForward() const { return current_ + 1 < history_.size(); }
    void goBack();
    void goForward();
    void stopLoading();
    const std::string& getURL() const;
    bool isLoading() const { return loading_; }

    void setOnDidFinishLoading(FinishedCallback fn) { finished_ = std::move(fn); }
    // The target is not retained.
    void setOnDidFinishLoading(Ref* target, SEL_WebViewFinished selector);

    // The native view's place in screen pixels (origin top left); passed on
    // to the host as setWebViewRect (tag, x, y, width, height).
    void setWebViewRect(int x, int y, int width, int height);
    struct PixelRect {
        int x = 0, y = 0, width = 0, height = 0;
    };
    const PixelRect& getWebViewRect() const { return rect_; }

    // ---- the page side (tests and the desktop host)
    // The page that is loading has finished: the callback runs at the next
    // frame. False when nothing is loading.
    bool finishLoading();
    // The user follows a link in the page: like loadURL.
    void followLink(const std::string& url) { loadURL(url); }
    // Every address the view was asked to show, in order (reloads included).
    const std::vector<std::string>& getRequests() const { return requests_; }
    std::size_t historySize() const { return history_.size(); }

private:
    void startLoading();

    std::vector<std::string> history_;
    std::size_t current_ = 0;
    bool loading_ = false;
    std::vector<std::string> requests_;
    FinishedCallback finished_;
    PixelRect rect_;
};

}  // namespace eng
