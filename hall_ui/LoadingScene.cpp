#include "hall_ui/LoadingScene.h"

#include "core/VisibleArea.h"
#include "engine/Animation.h"
#include "engine/Director.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"
#include "hall_ui/RoomScene.h"

namespace {
constexpr const char* kSheet = "loading.plist";
constexpr const char* kAnimationSheet = "loading_ani.plist";
constexpr const char* kAnimationList = "game_loading_ani.plist";
constexpr const char* kAnimation = "game_loading";
}  // namespace

eng::Scene* LoadingScene::scene() {
    eng::Scene* scene = eng::Scene::create();
    if (!scene) return nullptr;
    if (LoadingScene* layer = LoadingScene::create()) scene->addChild(layer);
    return scene;
}

bool LoadingScene::init() {
    if (!Layer::init()) return false;
    setKeypadEnabled(true);
    eng::Texture2D::setPVRImagesHavePremultipliedAlpha(true);
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet);
    const eng::Point centre = visible_area::center();
    if (eng::Sprite* picture = eng::Sprite::createWithSpriteFrameName("loading_scene.jpg")) {
        picture->setPosition(centre);
        addChild(picture, 0, kTagPicture);
    }
    scheduleOnce(schedule_selector(LoadingScene::gotoLoginScene), kLobbyDelay);
    createLoadingAni(eng::Point(centre.x + 50, centre.y));
    return true;
}

void LoadingScene::createLoadingAni(const eng::Point& at) {
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kAnimationSheet);
    eng::Sprite* sprite = eng::Sprite::createWithSpriteFrameName("loading_ani1.png");
    if (!sprite) return;
    sprite->setPosition(at);
    addChild(sprite, 1, kTagAnimation);
    eng::AnimationCache* animations = eng::AnimationCache::getInstance();
    animations->addAnimationsWithFile(kAnimationList);
    if (eng::Animation* animation = animations->animationByName(kAnimation))
        sprite->runAction(eng::Animate::create(animation));
}

void LoadingScene::onExit() {
    Layer::onExit();
    eng::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kSheet);
    eng::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kAnimationSheet);
    eng::TextureCache::getInstance()->removeTextureForKey("loading.png");
    eng::AnimationCache::getInstance()->removeAnimationByName(kAnimation);
}

void LoadingScene::gotoLoginScene(float) {
    if (eng::Scene* lobby = RoomScene::scene(false)) eng::Director::getInstance()->replaceScene(lobby);
}
