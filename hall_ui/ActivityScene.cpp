/*
 * Shows the activity web page in a native web view below the top bar and can lay the pay centre
 * over it. Setup builds the controls, signs a URL with the user, device and time, and starts
 * loading it. Load events come back through a static pointer to the current scene, while pay
 * requests from the Java side arrive as notifications on the main thread. Going back first walks
 * through the page history and leaves for the room scene when there is none.
 */
#include "hall_ui/ActivityScene.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "core/AudioEngine.h"
#include "core/GameConfig.h"
#include "core/GameData.h"
#include "core/HallInterface.h"
#include "core/JniUtils.h"
#include "core/StringUtils.h"
#include "core/TopBar.h"
#include "core/VisibleArea.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/NotificationCenter.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/http/UrlEscape.h"
#include "engine/ui/WebView.h"
#include "hall/HallObjects.h"
#include "hall/ICore.h"
#include "hall_ui/HelpScene.h"
#include "hall_ui/RoomScene.h"
#include "host/HostEntryPoints.h"
#include "network/DeploymentKeys.h"
#include "network/Qem.h"
#include "pay/OqaMobilePay.h"

// Not an owner. Web view callbacks look the scene up here instead of capturing it, so a late event
// finds null rather than a destroyed object.
ActivityScene* ActivityScene::s_current = nullptr;

namespace {

// Pay requests of these kinds run without the waiting overlay.
bool quietKind(int kind) { return kind == 4 || kind == 5; }

}  // namespace

// If the layer cannot be created, the caller still gets a scene, just an empty one.
eng::Scene* ActivityScene::scene() {
    eng::Scene* scene = eng::Scene::create();
    if (ActivityScene* layer = create()) scene->addChild(layer);
    return scene;
}

ActivityScene::~ActivityScene() {
    // A newer scene may have registered itself before this one is destroyed; its pointer must
    // survive.
    if (s_current == this) s_current = nullptr;
    if (m_pWebView) m_pWebView->setOnDidFinishLoading(nullptr);
}

std::string ActivityScene::getPayActivityUrl() {
    std::string base = zq::keys::getSetting(zq::keys::kActivityServer);
    // The empty test has to come first, because back() on an empty string is undefined. The result
    // always ends in a slash, so a relative path can be appended directly.
    if (base.empty() || base.back() != '/') base += '/';
    return base;
}

// Joins three ids with commas. The buffers start zeroed, so an id that is not filled in leaves an
// empty place between the commas.
std::string ActivityScene::deviceId() {
    char hard[kJniIdBufferSize] = {};
    char imei[kJniIdBufferSize] = {};
    char system[kJniIdBufferSize] = {};
    GameData::sharedGameData()->getHardId(hard);
    JniUtils_getImei(imei);
    JniUtils_getSystemId(system);
    // Forces an end into each buffer, since building the string below reads up to the first NUL.
    for (char* id : {hard, imei, system}) id[kJniIdBufferSize - 1] = '\0';
    return std::string(hard) + "," + imei + "," + system;
}

// The key is an MD5 over the activity key, device ids, user id and time stamp, joined with bars.
// The last three also appear in the query and must stay the very same strings that were hashed, so
// change both places together.
std::string ActivityScene::signedQuery(const char* path, long t) {
    ICore* core = ICore::sharedCore();
    GameConfig* config = GameData::sharedGameData()->getGameConfig();
    const std::string device = deviceId();
    const int uid = core->getUserId();
    // Turns seconds into milliseconds by appending text: 5 becomes "5000".
    const std::string stamp = std::to_string(t) + "000";
    const std::string key = QemMD5Hex(zq::keys::getKeyText(zq::keys::kActivityKey) + "|" + device + "|" +
                                      std::to_string(uid) + "|" + stamp);
    // The user name is escaped because it may contain characters that would otherwise split or
    // break the query.
    return getPayActivityUrl() + path + "?UID=" + std::to_string(uid) +
           "&UserName=" + eng::urlEscape(core->getLastUtf8Name()) + "&MobileGameAbbr=" + config->getAppName() +
           "&MobileDeviceID=" + device + "&AppClientID=" + config->getAppClientId() + "&Key=" + key +
           "&CreateTime=" + stamp;
}

// Taking the time as a parameter gives the same URL for the same t, user and settings. A null
// colour becomes an empty lc value, as appending a null pointer to a string is undefined.
std::string ActivityScene::genWebUrl(long t) {
    const char* colour = HallInterface::getActivityBGColor();
    return signedQuery("MobileGameActivity/Activities", t) + "&t=transp&lc=" + (colour ? colour : "");
}

std::string ActivityScene::genWebUrl() { return genWebUrl(static_cast<long>(std::time(nullptr))); }

bool ActivityScene::init() {
    if (!BaseScene::init()) return false;
    setKeypadEnabled(true);
    // The frames must be in the cache before the back button below asks for them by name.
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("base_all.plist");
    const eng::Point c = visible_area::center();
    const eng::Point topLeft = visible_area::topLeft();
    const eng::Point top(c.x, topLeft.y);
    const eng::Point left(topLeft.x, c.y);
    if (eng::Sprite* background = eng::Sprite::create("all_background.jpg")) {
        background->setPosition(c);
        addChild(background);
    }
    if (CTopBar* bar = CTopBar::create()) {
        bar->setPosition(0, 0);
        addChild(bar);
    }
    eng::Label* title = eng::Label::create(StringUtils::getStringById("HLS_ROOM_ACTIVITY"), "Arial", 42);
    // The anchor is the middle of the upper edge, so the position below leaves 25 units above the
    // text.
    title->setAnchorPoint(eng::Point(0.5f, 1));
    title->setColor(eng::Color3B(255, 215, 45));
    title->setPosition(top.x, top.y - 25);
    addChild(title);
    if (eng::MenuItemImage* back = eng::MenuItemImage::createWithFrames(
            "all_back_normal.png", "all_back_select.png", "", this, menu_selector(ActivityScene::onBackClicked))) {
        back->setAnchorPoint(eng::Point(0, 1));
        back->setPosition(left.x + 30, top.y - 5);
        eng::Menu* menu = eng::Menu::createWithItems({back});
        // With the menu at the origin, the position of the button counts in layer coordinates.
        menu->setPosition(0, 0);
        addChild(menu, 3);
    }

    const std::string url = genWebUrl();
    m_pWebView = eng::WebView::create();
    if (m_pWebView) {
        eng::GLView* view = eng::GLView::getInstance();
        const eng::Size frame = view->getFrameSize();
        // The web view is placed in frame pixels, so the bar height is scaled first: a bar of 80
        // units at scale 1.5 gives 120, and the page gets the frame height minus 120.
        const int h = static_cast<int>(CTopBar::GetTopBarHeight() * view->getScaleY());
        m_pWebView->setWebViewRect(0, h, static_cast<int>(frame.width), static_cast<int>(frame.height) - h);
        addChild(m_pWebView.get());
        // Set before loadURL so that the end of the first load is not missed.
        m_pWebView->setOnDidFinishLoading([](eng::WebView* web, const std::string& address) {
            if (s_current) s_current->onLodingFinished(web, address);
        });
        m_pWebView->loadURL(url);
    }
    s_current = this;
    m_bBackNavigation = false;
    return true;
}

void ActivityScene::onEnter() {
    BaseScene::onEnter();
    // Registered on enter and removed on exit, so the pay centre opens only while this scene is on
    // stage.
    eng::NotificationCenter::getInstance()->addObserver(
        this, [this](void*) { goPayLayer(); }, kGoPayNotification);
}

void ActivityScene::onExit() {
    BaseScene::onExit();
    eng::NotificationCenter::getInstance()->removeAllObservers(this);
}

void ActivityScene::onBackClicked(eng::Ref*) {
    AudioEngine::shareAudioEngine()->playPressEffect();
    goBack();
}

void ActivityScene::goBack() {
    if (m_pWebView && m_pWebView->canGoBack()) {
        m_pWebView->goBack();
        // Tells onLoadingFinishedTimer that the next finished load comes from going back and not
        // from a link.
        m_bBackNavigation = true;
        return;
    }
    eng::Director::getInstance()->replaceScene(RoomScene::scene(false));
}

void ActivityScene::onLodingFinished(eng::WebView* view, const std::string&) {
    // Ignores events from a web view that belongs to another scene.
    if (view != m_pWebView) return;
    // A delay of 0 hands the work to the scheduler, so a reload does not start from inside the web
    // view's own callback.
    scheduleOnce(schedule_selector(ActivityScene::onLoadingFinishedTimer), 0);
}

// Reloads the first page after the user has returned to it. Going back from B to A leaves no
// history, so A is reloaded; going back from C to B still leaves A behind it, so B stays as it is.
void ActivityScene::onLoadingFinishedTimer(float) {
    if (!m_pWebView || !m_bBackNavigation) return;
    // Cleared before the reload, whose own finish event would otherwise trigger the next reload
    // without end.
    m_bBackNavigation = false;
    if (!m_pWebView->canGoBack()) m_pWebView->reload();
}

void ActivityScene::goPayLayer() {
    ICore* core = ICore::sharedCore();
    IUserGameInfo* info = core->getUserGameInfo();
    GameConfig* config = GameData::sharedGameData()->getGameConfig();
    // The tabs the lobby offers, not an empty set.
    eng::Layer* pay = OqaMobilePay::sharedOqaMobilePay()->payLayer(core->getUserId(), info ? info->getBout() : 0,
                                                                   config->getAppClientId(), this,
                                                                   OqaMobilePay::configuredTabs(), -1);
    // Returning before the removal below keeps a pay centre that is already open.
    if (!pay) return;
    // The request can arrive again while the pay centre is open; replacing the old one keeps a
    // single child under this tag.
    if (eng::Node* old = getChildByTag(kTagPayCentre)) old->removeFromParent();
    pay->setPosition(0, 0);
    addChild(pay, 10, kTagPayCentre);
    pay->setTouchPriority(kPayPriority);
    // The scene stops handling keys itself while the pay centre lies on top.
    setKeypadEnabled(false);
}

// Must use the same test as onRequestFinish, so that an overlay is hidden only for the kinds that
// showed one.
void ActivityScene::onRequestStart(int kind) {
    if (!quietKind(kind)) showWaitingProcess(1, 30, 0);
}

void ActivityScene::onRequestFinish(int kind) {
    if (!quietKind(kind)) hideWaitingProcess();
}

void ActivityScene::processConnectError() {
    // The native view would cover the message box.
    if (m_pWebView && m_pWebView->isVisible()) m_pWebView->setVisible(false);
    BaseScene::processConnectError();
}

extern "C" {

// JNI finds this function by its exact name, which spells out the Java package, class and method,
// so a rename on one side breaks the call. The work is queued for the main thread because
// observers touch the scene graph. Both notifications are posted since the caller does not say
// which of the two screens is open.
void Java_com_ruvex_mobile_common_CommonActivity_nativeGoBack(JNIEnv*, jobject) {
    eng::Director::getInstance()->getScheduler()->performFunctionInMainThread([] {
        eng::NotificationCenter* center = eng::NotificationCenter::getInstance();
        center->postNotification(ActivityScene::kGoBackNotification);
        center->postNotification(GameHelpScene::kGoBackNotification);
    });
}

// Reaches goPayLayer through the observer added in onEnter; this scene does not react when it is
// not on stage.
void Java_com_ruvex_mobile_common_CommonActivity_nativeGoPayLayer(JNIEnv*, jobject) {
    eng::Director::getInstance()->getScheduler()->performFunctionInMainThread(
        [] { eng::NotificationCenter::getInstance()->postNotification(ActivityScene::kGoPayNotification); });
}
}
