/*
 * Brings up the hall in a fixed order and afterwards forwards calls to the hall core, the game
 * delegate or the analytics plug-in. The launch step loads the configuration and hands it to the
 * core; the start step then creates the hall client and returns the loading scene. Pausing and
 * resuming end and restart the analytics session around the delegate's own handlers. The delegate
 * and the plug-in can both be absent, so calls to them are guarded by null tests.
 */
#include "core/HallInterface.h"

#include "core/AudioEngine.h"
#include "core/GameData.h"
#include "core/JniUtils.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/Layer.h"
#include "engine/NotificationCenter.h"
#include "engine/plugin/PluginRegistry.h"
#include "engine/plugin/ShareKit.h"
#include "framework/GameDelegate.h"
#include "hall/HallCore.h"
#include "hall/ICore.h"
#include "hall_ui/LoadingScene.h"
#include "hall_ui/RoomScene.h"
#include "hall_ui/XgUtils.h"
#include "pay/OqaMobilePay.h"

std::string HallInterface::s_strAppKey;
// Stays null until loadAnalyticsPlugin finds a usable plug-in, so code that uses it tests it
// first.
eng::PluginAnalytics* HallInterface::g_pAnalytics = nullptr;

namespace {

constexpr const char* kAnalyticsPlugin = "AnalyticsUmeng";
constexpr const char* kHelpResume = "HelpScene::resume";

// Size folders of the check-in and pay art: the optimised set, or by the
// screen's height the small or the large one.
struct FeatureArt {
    float width, height;
    const char* checkin;
    const char* pay;
};
constexpr FeatureArt kSmallArt = {531.56f, 320, "checkin/532x320", "pay/532x320"};
constexpr FeatureArt kLargeArt = {1196, 720, "checkin/1196x720", "pay/1196x720"};
constexpr FeatureArt kOptimisedArt = {800, 480, "checkin/800x480", "pay/800x480"};

// The optimised set wins whatever the screen size. Otherwise a frame height of exactly 320 still
// takes the small art, while 321 or 480 takes the large one.
const FeatureArt& featureArt(const GameConfig& config, float frameHeight) {
    if (config.isResOptimize()) return kOptimisedArt;
    return frameHeight <= kSmallArt.height ? kSmallArt : kLargeArt;
}

// Asks the hall core on each call instead of keeping a copy, so callers see the delegate that is
// set at that moment. The result may be null.
GameDelegate* gameDelegate() { return HallCore::sharedHallCore()->getGameDelegate(); }

}  // namespace

// loadConfigure has to come first, because the share, check-in, pay and push steps below are
// switched by flags read from the configuration. The analytics session starts only after the
// plug-in has been loaded, and the pay plug-ins are initialised last.
void HallInterface::applicationDidFinishLaunching(GameDelegate* delegate, bool) {
    GameData* data = GameData::sharedGameData();
    GameConfig* config = data->getGameConfig();
    config->loadConfigure();
    if (config->isShareSdkSupport()) eng::ShareKit::getInstance()->open(config->getShareSdkAppKey(), false);
    HallCore* hall = HallCore::sharedHallCore();
    ICore::sharedCore()->init(hall, config);
    hall->init(delegate);

    const float frameHeight = eng::GLView::getInstance()->getFrameSize().height;
    const FeatureArt& art = featureArt(*config, frameHeight);
    eng::FileUtils* files = eng::FileUtils::getInstance();
    if (config->isCheckinSupport()) {
        files->addSearchPath("checkin");
        files->addSearchPath(art.checkin);
    }
    if (config->isPaySupport()) {
        files->addSearchPath("pay");
        files->addSearchPath(art.pay);
    }
    if (config->isXingeSupport()) xg_registerPush();
    if (delegate) delegate->onCreate();
    hall->init(delegate);

    loadAnalyticsPlugin();
    if (g_pAnalytics) {
        g_pAnalytics->setDebugMode(true);
        g_pAnalytics->startSession(s_strAppKey);
        g_pAnalytics->setCaptureExceptions(true);
    }
    if (config->isPaySupport()) OqaMobilePay::sharedOqaMobilePay()->payInit();
}

// Expects applicationDidFinishLaunching to have run, since that is where the core receives the
// hall and the configuration.
eng::Scene* HallInterface::start() {
    AudioEngine::shareAudioEngine()->initCurrentEnv();
    ICore::sharedCore()->createHallClient();
    return LoadingScene::scene();
}

void HallInterface::onPause() {
    if (GameDelegate* delegate = gameDelegate()) delegate->onPause();
    if (g_pAnalytics) g_pAnalytics->stopSession();
}

void HallInterface::onResume() {
    if (GameDelegate* delegate = gameDelegate()) delegate->onResume();
    eng::NotificationCenter::getInstance()->postNotification(kHelpResume, nullptr);
    HallCore::sharedHallCore()->onResume();
    // The brightness in the audio engine's settings is written back only when the device reports
    // another value, so an unchanged screen is left alone.
    const int stored = AudioEngine::setData.brightness;
    if (JniUtils_getScreenBrightness() != stored) JniUtils_setScreenBrightness(stored);
    if (g_pAnalytics) g_pAnalytics->startSession(s_strAppKey);
}

void HallInterface::startLoginScene() {
    if (eng::Scene* scene = RoomScene::scene(true)) eng::Director::getInstance()->replaceScene(scene);
}

// The lobby replaces the scene first, so the version verdict reaches the hall after the change of
// scene has been requested.
void HallInterface::startLoginSceneWithVersion(_tagINTERNAL_VERSION* version) {
    startLoginScene();
    HallCore::sharedHallCore()->updateAppVersion(version);
}

void HallInterface::startRoomScene() {
    if (HallCore::sharedHallCore()->hasFlag(HallCore::kFlagHallConnectionFailed)) {
        startLoginScene();
        return;
    }
    if (eng::Scene* scene = RoomScene::scene(true)) eng::Director::getInstance()->replaceScene(scene);
}

void HallInterface::loadAnalyticsPlugin() {
    s_strAppKey.clear();
    // The cast can give null for a missing plug-in or one of another kind; analytics calls are
    // then skipped.
    g_pAnalytics = eng::asAnalytics(eng::PluginRegistry::getInstance()->loadPlugin(kAnalyticsPlugin));
}

void HallInterface::pugePurchase() { OqaMobilePay::sharedOqaMobilePay()->payRelease(); }

// An event without a name is dropped, while params is passed on as it is, null included.
void HallInterface::logEvent(const char* name, std::map<std::string, std::string>* params) {
    if (!g_pAnalytics || !name) return;
    g_pAnalytics->logEvent(name, params);
}

// Without a delegate the event is lost; nothing is queued for later.
void HallInterface::recordHallEvent(int eventId) {
    if (GameDelegate* delegate = gameDelegate()) delegate->recordHallEvent(eventId);
}

void HallInterface::getFinished() { HallCore::sharedHallCore()->getFinished(); }
void HallInterface::cleanupDownloadPath() { HallCore::sharedHallCore()->cleanupDownloadPath(); }
bool HallInterface::needCheckBuildNO() { return HallCore::sharedHallCore()->needCheckBuildNO(); }

const char* HallInterface::getActivityBGColor() {
    GameDelegate* delegate = gameDelegate();
    return delegate ? delegate->getActivityBGColor() : "";
}

void HallInterface::getAssistSvr() { HallCore::sharedHallCore()->getAssistSvr(); }

void HallInterface::onGetAssistSvrOK(int count, _tagASSIST_SERVER* servers) {
    if (GameDelegate* delegate = gameDelegate()) delegate->onGetAssistSvrOK(count, servers);
}
