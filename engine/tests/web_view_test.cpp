/*
 * Takes web views through page loads, with the test itself finishing each one, and reads from the
 * host bridge the calls meant for the platform. The first test walks one view through loads, a
 * link, back and reload; the second checks the arguments of a host call. The director and the
 * bridge are singletons, so the fixture resets both before and after each test.
 */
#include <gtest/gtest.h>

#include "engine/Director.h"
#include "engine/ui/WebView.h"
#include "host/HostBridge.h"
#include "host/HostClasses.h"

namespace {

using namespace eng;

class WebViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::getInstance()->reset();
        HostBridge::getInstance()->reset();
    }
    void TearDown() override {
        Director::getInstance()->reset();
        HostBridge::getInstance()->reset();
    }
    static void frame() { Director::getInstance()->mainLoop(); }
};

TEST_F(WebViewTest, HistoryBackReloadAndTheFinishedCallback) {
    WebView* w = WebView::create();
    w->retain();  // kept past the frames below
    std::vector<std::string> finished;
    w->setOnDidFinishLoading([&](WebView*, const std::string& url) { finished.push_back(url); });
    EXPECT_FALSE(w->canGoBack());
    // No load has been started, so there is none to finish.
    EXPECT_FALSE(w->finishLoading());

    w->loadURL("http://act.example/Activities?UID=7");
    EXPECT_TRUE(w->isLoading());
    EXPECT_TRUE(w->finishLoading());
    EXPECT_TRUE(finished.empty());  // reported at the next frame
    frame();
    EXPECT_EQ(finished, std::vector<std::string>{"http://act.example/Activities?UID=7"});

    w->followLink("http://act.example/page2");
    w->finishLoading();
    EXPECT_TRUE(w->canGoBack());
    w->goBack();
    EXPECT_EQ(w->getURL(), "http://act.example/Activities?UID=7");
    EXPECT_FALSE(w->canGoBack());
    EXPECT_TRUE(w->canGoForward());
    w->finishLoading();
    w->reload();
    w->finishLoading();
    frame();
    // The first load, page2, the way back and the reload make four. The last three were finished
    // without a frame between them, and this one frame reports them together.
    EXPECT_EQ(finished.size(), 4u);
    EXPECT_EQ(finished.back(), "http://act.example/Activities?UID=7");
    // A new page after going back drops the forward entries.
    w->loadURL("http://act.example/other");
    EXPECT_FALSE(w->canGoForward());
    // The first page and the new one; page2 was the forward entry that got dropped.
    EXPECT_EQ(w->historySize(), 2u);
    // Going back and reloading count as requests too: two loads, one link, one back and one
    // reload.
    EXPECT_EQ(w->getRequests().size(), 5u);
    EXPECT_TRUE(w->isVisible());
    w->setVisible(false);
    EXPECT_FALSE(w->isVisible());
    w->release();
}

TEST_F(WebViewTest, TheRectangleIsPassedToTheHost) {
    WebView* w = WebView::create();
    w->setTag(3);
    // Without the host's helper the call goes nowhere but is kept.
    w->setWebViewRect(0, 96, 1280, 624);
    EXPECT_EQ(w->getWebViewRect().y, 96);
    HostBridge* b = HostBridge::getInstance();
    // Setting a result stands for a host that has the helper. Only the call made after it is
    // counted below.
    b->setResult(kHostWebViewHelper, "setWebViewRect", "(IIIII)V", HostValue::null());
    w->setWebViewRect(0, 64, 854, 416);
    auto calls = b->callsOf(kHostWebViewHelper, "setWebViewRect", "(IIIII)V");
    ASSERT_EQ(calls.size(), 1u);
    // The tag comes first, then x, y, width and height: the five ints of the signature.
    const HostArgs want = {HostValue::ofInt(3), HostValue::ofInt(0), HostValue::ofInt(64), HostValue::ofInt(854),
                           HostValue::ofInt(416)};
    EXPECT_EQ(calls[0].args, want);
}

}  // namespace
