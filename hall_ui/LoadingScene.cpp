/*
 * Shows the loading screen while a one-shot timer and the version check run side by side. The
 * lobby switch doesn't wait for the check, so a slow or failed answer never delays it. The answer
 * goes into GameData, and its handler starts the update itself when the hall already has a current
 * scene. On exit the cached sheets, texture and animation are dropped again.
 */
#include "hall_ui/LoadingScene.h"

#include <json/json.h>

#include "core/Charset.h"
#include "core/GameConfig.h"
#include "core/GameData.h"
#include "core/HallEvents.h"
#include "core/HallInterface.h"
#include "core/JniUtils.h"
#include "core/JsonFields.h"
#include "core/TextFormat.h"
#include "core/VisibleArea.h"
#include "engine/Animation.h"
#include "engine/Director.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"
#include "engine/gl/Image.h"
#include "engine/http/HttpClient.h"
#include "hall/HallCore.h"
#include "hall_ui/RoomScene.h"
#include "network/DeploymentKeys.h"

namespace {

constexpr const char* kLoadingSheet = "loading.plist";
constexpr const char* kLoadingAniSheet = "loading_ani.plist";
constexpr const char* kLoadingAnimation = "game_loading";

// A sprite of the frame, or of the picture file of that name.
eng::Sprite* frameOrPicture(const char* name) {
    // The frame cache is asked first, so a sheet holding the name must be loaded before this call;
    // otherwise the picture file is tried.
    eng::Sprite* sprite = eng::Sprite::createWithSpriteFrameName(name);
    return sprite ? sprite : eng::Sprite::create(name);
}

}  // namespace

eng::Scene* LoadingScene::scene() {
    eng::Scene* scene = eng::Scene::create();
    if (!scene) return nullptr;
    if (LoadingScene* layer = LoadingScene::create()) scene->addChild(layer);
    return scene;
}

bool LoadingScene::init() {
    recordNetType();
    if (!Layer::init()) return false;
    setKeypadEnabled(true);
    eng::Texture2D::setPVRImagesHavePremultipliedAlpha(true);
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kLoadingSheet);
    if (eng::Sprite* picture = frameOrPicture("loading_scene.jpg")) {
        picture->setPosition(visible_area::center());
        addChild(picture, 0, kTagPicture);
    }
    scheduleOnce(schedule_selector(LoadingScene::gotoLoginScene), kLobbyDelay);
    if (!GameData::sharedGameData()->getGameConfig()->isPreventUpdate()) checkVersion(0);
    const eng::Point c = visible_area::center();
    createLoadingAni(eng::Point(c.x + 50, c.y));
    return true;
}

void LoadingScene::recordNetType() {
    const int type = JniUtils_getNetWorkType();
    // Types 1 to 3 map to three consecutive events: 1 gives kHallEventNetworkType itself and 3
    // gives that plus 2. Other values, such as 0 or 4, count as kHallEventNetworkOther.
    HallInterface::recordHallEvent(type >= 1 && type <= 3 ? kHallEventNetworkType + type - 1 : kHallEventNetworkOther);
}

void LoadingScene::createLoadingAni(const eng::Point& at) {
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kLoadingAniSheet);
    // Needs the sheet added just above. If the animation can't be found later, this first frame
    // stays on screen as a still picture.
    eng::Sprite* ani = eng::Sprite::createWithSpriteFrameName("loading_ani1.png");
    if (!ani) return;
    ani->setPosition(at);
    addChild(ani, 1, kTagAnimation);
    eng::AnimationCache* animations = eng::AnimationCache::getInstance();
    animations->addAnimationsWithFile("game_loading_ani.plist");
    if (eng::Animation* animation = animations->animationByName(kLoadingAnimation))
        ani->runAction(eng::Animate::create(animation));
}

void LoadingScene::displayImage(const char* data, int length) {
    // The sign is checked before the cast to size_t, where a negative length would turn into a
    // huge one.
    if (!data || length <= 0) return;
    // The engine draws pictures from files; a picture of encoded bytes is
    // shown as a box of its size.
    eng::Image image;
    if (!image.decodePNG(std::string(data, static_cast<std::size_t>(length)))) return;
    eng::Sprite* picture = eng::Sprite::create();
    const float scale = eng::Director::getInstance()->getContentScaleFactor();
    // Pixels become points: a 200 by 100 picture at a scale factor of 2 gets a box of 100 by 50.
    picture->setContentSize(eng::Size(image.width() / scale, image.height() / scale));
    picture->setPosition(visible_area::center());
    addChild(picture);
}

std::string LoadingScene::versionCheckUrl() {
    int major = 0, minor = 0, build = 0;
    JniUtils_getVersionInfo(major, minor, build);
    const char* app = GameData::sharedGameData()->getGameConfig()->getAppName();
    // The path is joined to the server setting without a separator. Version 1.2.3 with recommender
    // 7 ends in "&version=1.2.3&os=1&channelId=7"; a null app name leaves gamecode empty.
    return formatText("%sgamecode=%s&version=%d.%d.%d&os=%d&channelId=%d",
                      {zq::keys::getSetting(zq::keys::kVersionServer) + "api/version/check?", app ? app : "", major,
                       minor, build, 1, JniUtils_getRecommenderID()});
}

void LoadingScene::checkVersion(float) {
    // With the lobby's time-outs: a silent version service must not hold the
    // lobby's own requests behind it for longer than those allow.
    RoomScene::useHttpTimeouts();
    eng::HttpRequest* request = new eng::HttpRequest();
    request->setUrl(versionCheckUrl());
    request->setRequestType(eng::HttpRequest::Type::GET);
    request->setResponseCallback(this, httpresponse_selector(LoadingScene::onCheckVersionCompleted));
    request->setTag("requestCHECKVERSION");
    eng::HttpClient::getInstance()->send(request);
    request->release();
}

void LoadingScene::onCheckVersionCompleted(eng::HttpClient*, eng::HttpResponse* response) {
    // A failed or empty answer returns before GameData is touched, so the version state stored
    // earlier stays in force.
    if (!response || !response->isSucceed()) return;
    const std::vector<char>* body = response->getResponseData();
    if (body->empty()) return;
    const Json::Value reply = SimpleFileOperator::loadJsonFromString(std::string(body->begin(), body->end()));
    GameData* data = GameData::sharedGameData();
    if (reply.isObject()) {
        const Json::Value& state = jsonf::member(reply, "State");
        const int versionState = state.isInt() ? state.asInt() : 0;
        int way = 0;
        bool overlook = false;
        std::string version, description;
        // The details are read for a new version only. With any other state the defaults above are
        // stored, which wipes the way, flag and texts of an earlier check. A field of the wrong
        // type also falls back to its default.
        if (versionState == kStateNewVersion) {
            const Json::Value& w = jsonf::member(reply, "UpdateWay");
            way = w.isInt() ? w.asInt() : 0;
            const Json::Value& o = jsonf::member(reply, "Overlook");
            overlook = o.isBool() && o.asBool();
            version = jsonf::textAt(reply, "Version");
            description = jsonf::textAt(reply, "Description");
        }
        data->setVersionState(versionState);
        data->setUpdateWay(way);
        data->setUpdateOverlook(overlook);
        data->setVersionNumber(version);
        data->setVersionDescription(description.c_str());
    }
    HallCore* hall = HallCore::sharedHallCore();
    // Runs even when the reply was no JSON object, and then judges by the state already stored.
    // The update starts here only if the hall doesn't already report one as needed and has a
    // current scene; otherwise the result just stays in GameData.
    if (!hall->needUpdateHall() && data->getVersionState() == kStateNewVersion && hall->getCurrentScene())
        hall->gotoUpdate();
}

// Undoes the loading done in init and createLoadingAni, so a sheet or animation added there needs
// its removal here. The texture is removed by its own key, because dropping sprite frames doesn't
// take it out of the texture cache.
void LoadingScene::onExit() {
    Layer::onExit();
    eng::SpriteFrameCache* frames = eng::SpriteFrameCache::getInstance();
    frames->removeSpriteFramesFromFile(kLoadingSheet);
    frames->removeSpriteFramesFromFile(kLoadingAniSheet);
    eng::TextureCache::getInstance()->removeTextureForKey("loading.png");
    eng::AnimationCache::getInstance()->removeAnimationByName(kLoadingAnimation);
}

void LoadingScene::gotoLoginScene(float) {
    // If no lobby scene could be made, the loading screen stays up, and the one-shot timer doesn't
    // try again.
    if (eng::Scene* lobby = RoomScene::scene(false)) eng::Director::getInstance()->replaceScene(lobby);
}
