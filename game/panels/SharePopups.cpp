/*
 * Builds two popups that send something to the chat app through share_support and then remove
 * themselves. Each creates its view in init from a sprite sheet, with a menu that gets touches
 * before the layer, and a touch the menu does not take closes the popup. The share buttons only
 * schedule the share, 0.1 s ahead; onExit cancels what is still pending and drops the cached art.
 * CShowoffLayer can also draw itself into a picture, whose path goes from SaveScreenShot to
 * ShareToWX through m_strScreenShotPath.
 */
#include "game/panels/SharePopups.h"

#include <cmath>

#include "core/HallInterface.h"
#include "core/JniUtils.h"
#include "core/TextFormat.h"
#include "core/TwoPhase.h"
#include "core/VisibleArea.h"
#include "engine/Action.h"
#include "engine/Animation.h"
#include "engine/DrawNode.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"
#include "framework/Random.h"
#include "game/panels/ShareSupport.h"

namespace {

// Returns null when the normal frame is missing, which the init methods test to give up on the
// popup. A null disabled name gives an item without a disabled picture.
eng::MenuItemSprite* frameItem(const char* normal, const char* selected, const char* disabled, eng::Ref* target,
                               eng::SEL_MenuHandler action) {
    eng::Sprite* n = eng::Sprite::createWithSpriteFrameName(normal);
    if (!n) return nullptr;
    return eng::MenuItemSprite::create(n, eng::Sprite::createWithSpriteFrameName(selected),
                                       disabled ? eng::Sprite::createWithSpriteFrameName(disabled) : nullptr, target,
                                       action);
}

}  // namespace

// ---- CShareLayer ----

bool CShareLayer::init() {
    if (!initWithColor(eng::Color4B(0, 0, 0, 124))) return false;
    setTouchMode(eng::TouchMode::OneByOne);
    setTouchPriority(kTouchPriority);
    setTouchEnabled(true);
    const eng::Point v = visible_area::center();
    const eng::Size vs = visible_area::size();
    const eng::Point vo = visible_area::origin();

    // The white band behind the content, right over the veil.
    eng::DrawNode* band = eng::DrawNode::create();
    // The corners go round the edge in order, since a crossing order would fold the shape. The
    // band is 300 high and as wide as the visible area: with the centre at y 360 it runs from 160
    // to 460.
    const eng::Point corners[4] = {eng::Point(vo.x, v.y - 200), eng::Point(vo.x + vs.width, v.y - 200),
                                   eng::Point(vo.x + vs.width, v.y + 100), eng::Point(vo.x, v.y + 100)};
    band->drawPolygon(corners, 4, eng::Color4F(1, 1, 1, 1), 0, eng::Color4F(1, 1, 1, 1));
    addChild(band, 0);

    // The flag takes effect while a PVR texture is being loaded, so it has to be set before the
    // sheet is added.
    eng::Texture2D::setPVRImagesHavePremultipliedAlpha(true);
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet);
    if (eng::SpriteBatchNode* batch = eng::SpriteBatchNode::create("share_gallery.pvr.ccz", 29)) addChild(batch);
    eng::Sprite* background = eng::Sprite::createWithSpriteFrameName("share_bg.png");
    if (!background) return false;
    background->setPosition(v.x, v.y - 100);
    addChild(background);

    CRandom::SeedWithTime();
    // The remainder picks one of five texts: a draw of 13 gives 3 and so G_SHARE_TIP_3. The text
    // goes in as an argument, so a percent sign in it is not read as a format. It is kept in
    // m_strTip because both shares send the same tip as their title.
    m_strTip = formatText("%s", {share_support::text(("G_SHARE_TIP_" + std::to_string(CRandom::Next() % 5)).c_str())});
    eng::Label* tip = eng::Label::create(m_strTip, "Arial", 32, eng::Size(960, 100), eng::TextHAlignment::Center,
                                         eng::TextVAlignment::Center);
    tip->setColor(eng::Color3B(85, 175, 65));
    tip->setPosition(v.x, v.y + 40);
    addChild(tip);

    eng::Sprite* title = eng::Sprite::createWithSpriteFrameName("share_title.png");
    if (!title) return false;
    title->setAnchorPoint(eng::Point(0, 0.5f));
    // The title's left edge sits 30 inside the background's left edge: a background at x 640 and
    // 1000 wide puts it at 640 - 500 + 30 = 170.
    title->setPosition(background->getPositionX() - background->getContentSize().width / 2 + 30,
                       background->getPositionY());
    addChild(title);

    eng::MenuItemSprite* timeline =
        frameItem("share_wx_friendarea.png", "share_wx_friendarea.png", "share_wx_friendarea.png", this,
                  menu_selector(CShareLayer::menuShareFriendareaCallback));
    eng::MenuItemSprite* session = frameItem("share_wx_wx.png", "share_wx_wx.png", "share_wx_wx.png", this,
                                             menu_selector(CShareLayer::menuShareWxCallback));
    if (!timeline || !session) return false;
    timeline->setAnchorPoint(eng::Point(0, 0.5f));
    // The row is chained by left anchors, each piece starting where the one before ends. A title
    // at 170 that is 200 wide puts this button at 370, and if that is 100 wide the next one starts
    // at 470.
    timeline->setPosition(title->getPositionX() + title->getContentSize().width, title->getPositionY());
    session->setAnchorPoint(eng::Point(0, 0.5f));
    session->setPosition(timeline->getPositionX() + timeline->getContentSize().width, title->getPositionY());
    eng::Menu* menu = eng::Menu::createWithItems({timeline, session});
    // With the menu at the layer's origin, the item positions above count as layer coordinates.
    menu->setPosition(0, 0);
    // Lower values are served first, so -130 puts the buttons ahead of the layer at -129.
    // Otherwise a tap on a button would reach the layer, which closes the popup.
    menu->setTouchPriority(kTouchPriority - 1);
    addChild(menu);
    return true;
}

void CShareLayer::onEnter() { LayerColor::onEnter(); }

// A popup closed within the 0.1 s after a button tap still has a share scheduled; it is cancelled
// here so that nothing is sent from a closed popup.
void CShareLayer::onExit() {
    unschedule(schedule_selector(CShareLayer::popWeixiSession));
    unschedule(schedule_selector(CShareLayer::popWeixiTimeline));
    LayerColor::onExit();
    eng::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kSheet);
}

// The share runs from the scheduler and not inside the menu's touch handling, because
// popWeixiTimeline removes this layer, and the menu with it.
void CShareLayer::menuShareFriendareaCallback(eng::Ref*) {
    scheduleOnce(schedule_selector(CShareLayer::popWeixiTimeline), 0.1f);
    HallInterface::logEvent("Game_ShareLayer_WeixinTimeline", nullptr);
}

void CShareLayer::menuShareWxCallback(eng::Ref*) {
    scheduleOnce(schedule_selector(CShareLayer::popWeixiSession), 0.1f);
    HallInterface::logEvent("Game_ShareLayer_WeixinSession", nullptr);
}

// The layer goes away right after the share is handed over, without waiting for the result. That
// works because the result handler holds its own copies of the event names and no pointer to the
// layer.
void CShareLayer::popWeixiSession(float) {
    share_support::share(eng::kShareWeChatSession,
                         {{"title", m_strTip},
                          {"titleUrl", share_support::text("HLS_SHARE_OFFICIAL_WEBSITE")},
                          {"url", share_support::text("HLS_SHARE_DOWNLOAD_WEBSITE")},
                          {"siteUrl", share_support::text("HLS_SHARE_OFFICIAL_WEBSITE")},
                          {"type", "2"}},
                         "Game_ResultLayer_Session_S", "Game_ResultLayer_Session_F");
    removeFromParent();
}

// The picture must exist as a file in the shared folder before the link is shared, so the logo
// copy is made first. The popup closes whether or not that succeeds.
void CShareLayer::popWeixiTimeline(float) {
    const std::string logo = share_support::ensureLogoCopy(kLogo);
    if (logo.empty()) {
        // No picture to show: reported as a failed share.
        HallInterface::logEvent("Game_ShareLayer_Timeline_F", nullptr);
    } else {
        share_support::share(eng::kShareWeChatMoments,
                             {{"title", m_strTip},
                              {"url", share_support::text("HLS_SHARE_DOWNLOAD_WEBSITE")},
                              {"imagePath", logo},
                              {"image", logo},
                              {"type", "2"}},
                             "Game_ShareLayer_Timeline_S", "Game_ShareLayer_Timeline_F");
    }
    removeFromParent();
}

// Claiming the touch is what makes onTouchEnded arrive, and with it the closing of the popup.
bool CShareLayer::onTouchBegan(eng::Touch*, eng::Event*) { return true; }
void CShareLayer::onTouchEnded(eng::Touch*, eng::Event*) { removeFromParent(); }

// ---- CShowoffLayer ----

CShowoffLayer* CShowoffLayer::create(int kind, int count) {
    // The count has to be stored before init runs, because init already builds the banner text
    // from it.
    return createInited<CShowoffLayer>([&](CShowoffLayer* layer) {
        layer->m_nCount = count;
        return layer->init(kind);
    });
}

// The count matters for the streak kind alone, whose text has a place for it; the other texts are
// returned as they are.
std::string CShowoffLayer::getShowoffContent(int kind, int count) {
    // Indexed directly by kind, so the order must follow the kind values, and a new kind needs its
    // id at the same position.
    static const char* const kIds[] = {"G_SHOWOFF_HUPOINT", "G_SHOWOFF_TIANHU", "G_SHOWOFF_HALY",
                                       "G_SHOWOFF_BIG",     "G_SHOWOFF_SMALL",  "G_SHOWOFF_CONTINUE",
                                       "G_SHOWOFF_RED",     "G_SHOWOFF_BLACK",  "G_SHOWOFF_ONE"};
    // Guards the array index below. The check compares as unsigned, so -1 turns into a huge number
    // and fails the same single test as a kind that is too large.
    if (!bIsVaild(kind)) return "";
    if (kind == SHOWOFF_STREAK) return formatTextId(kIds[kind], {count});
    return formatText("%s", {share_support::text(kIds[kind])});
}

bool CShowoffLayer::init(int kind) {
    // Tested before any art is loaded. The kind is then kept because ShareToTimeline builds the
    // banner text again from it.
    if (!bIsVaild(kind)) return false;
    m_nKind = kind;
    if (!initWithColor(eng::Color4B(0, 0, 0, 200))) return false;
    setTouchMode(eng::TouchMode::OneByOne);
    setTouchPriority(kTouchPriority);
    setTouchEnabled(true);
    const eng::Point v = visible_area::center();

    eng::Texture2D::setPVRImagesHavePremultipliedAlpha(true);
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet);
    if (eng::SpriteBatchNode* batch = eng::SpriteBatchNode::create(kTexture, 29)) addChild(batch);
    eng::Sprite* background = eng::Sprite::createWithSpriteFrameName("showoff_bg.png");
    eng::Sprite* logo = eng::Sprite::createWithSpriteFrameName("showoff_logo.png");
    eng::Sprite* mark = eng::Sprite::createWithSpriteFrameName("showoff_oqa.png");
    // These three are required, while the batch node above is simply left out when it cannot be
    // created.
    if (!background || !logo || !mark) return false;
    background->setPosition(v);
    addChild(background);
    const eng::Size bs = background->getContentSize();
    logo->setPosition(v.x + 180, v.y + bs.height / 2 - 105);
    // Hidden, yet still the reference point of the layout: the mark, the banner and both share
    // buttons take their places from the logo, so moving it moves them all.
    logo->setVisible(false);
    addChild(logo);
    mark->setPosition(logo->getPositionX() + logo->getContentSize().width / 2 - 80, logo->getPositionY() - 20);
    mark->setVisible(false);
    addChild(mark);

    eng::Label* banner = eng::Label::create(getShowoffContent(kind, m_nCount), "Arial", 32);
    banner->setColor(eng::Color3B(255, 255, 255));
    // The fractions are cut off so that the text starts from whole coordinates: a logo at y 505
    // and 85 high gives 505 - 42.5 - 30 = 432.5, which becomes 432.
    banner->setPosition(std::trunc(logo->getPositionX()),
                        std::trunc(logo->getPositionY() - logo->getContentSize().height / 2 - 30));
    addChild(banner);

    eng::MenuItemSprite* shot = frameItem("share_wx_friendarea.png", "share_wx_friendarea.png", nullptr, this,
                                          menu_selector(CShowoffLayer::menuShowoffCallback));
    eng::MenuItemSprite* link = frameItem("share_wx_wx.png", "share_wx_wx.png", nullptr, this,
                                          menu_selector(CShowoffLayer::menuShowoffShareCallback));
    eng::MenuItemSprite* close = frameItem("showoff_close.png", "showoff_closelight.png", "showoff_closedark.png", this,
                                           menu_selector(CShowoffLayer::menuShowoffCloseCallback));
    if (!shot || !link || !close) return false;
    // Anchored by its right edge at the logo's x + 70, while the other button is anchored by its
    // left edge at x + 125. The gap between them is therefore 55 whatever the widths of the
    // pictures.
    shot->setAnchorPoint(eng::Point(1, 0.5f));
    shot->setPosition(logo->getPositionX() + 70, background->getPositionY() - 110);
    link->setAnchorPoint(eng::Point(0, 0.5f));
    link->setPosition(logo->getPositionX() + 125, background->getPositionY() - 110);
    close->setAnchorPoint(eng::Point(1, 1));
    // The anchor is the button's top right corner, which sticks out 20 past the background's right
    // edge. For a background at y 360 and 500 high and a button 60 high, its top is at 360 + 250 -
    // 30 + 10 = 590, 20 below the background's top.
    close->setPosition(background->getPositionX() + bs.width / 2 + 20,
                       background->getPositionY() + bs.height / 2 - close->getContentSize().height / 2 + 10);
    eng::Menu* menu = eng::Menu::createWithItems({shot, link, close});
    menu->setPosition(0, 0);
    menu->setTouchPriority(kTouchPriority - 1);
    addChild(menu);

    // The win animation starts one second after the popup is built; onExit cancels it if the popup
    // is closed sooner.
    scheduleOnce(schedule_selector(CShowoffLayer::CreateShowoffAni), 1.0f);
    HallInterface::logEvent("Game_Showoff_event", nullptr);
    return true;
}

void CShowoffLayer::onEnter() { LayerColor::onEnter(); }

// Cancels the three delayed steps, then drops the frames, the texture and the animation from the
// shared caches. Nothing stays loaded for the next popup, which is why init and CreateShowoffAni
// both add what they need.
void CShowoffLayer::onExit() {
    unschedule(schedule_selector(CShowoffLayer::CreateShowoffAni));
    unschedule(schedule_selector(CShowoffLayer::startScreenShot));
    unschedule(schedule_selector(CShowoffLayer::ShareToTimeline));
    LayerColor::onExit();
    eng::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kSheet);
    eng::TextureCache::getInstance()->removeTextureForKey(kTexture);
    eng::AnimationCache::getInstance()->removeAnimationByName("game_showoff_ani");
}

void CShowoffLayer::menuShowoffCallback(eng::Ref*) {
    HallInterface::logEvent("Game_ShowoffLayer_TimeLine", nullptr);
    gotoScreenShot();
}

// The short delay moves the drawing out of the menu's touch handling; the chain ends with the
// layer removing itself.
void CShowoffLayer::gotoScreenShot() { scheduleOnce(schedule_selector(CShowoffLayer::startScreenShot), 0.1f); }

void CShowoffLayer::startScreenShot(float) { SaveScreenShot(); }

// Draws this layer alone, at its own content size with fractions cut off, so the table below is
// not in the picture.
void CShowoffLayer::SaveScreenShot() {
    const eng::Size size = getContentSize();
    m_strScreenShotPath =
        share_support::saveScreenshot(this, static_cast<int>(size.width), static_cast<int>(size.height));
    if (m_strScreenShotPath.empty()) {
        // Nothing to share: reported as a failed share.
        HallInterface::logEvent("Game_ShowoffLayer_TimeLine_F", nullptr);
        removeFromParent();
        // Without this return ShareToWX would go on to share an empty path.
        return;
    }
    ShareToWX();
}

// Needs m_strScreenShotPath to be filled, which SaveScreenShot makes sure of. The content carries
// the picture and no url, unlike the link share in ShareToTimeline.
void CShowoffLayer::ShareToWX() {
    share_support::share(eng::kShareWeChatMoments,
                         {{"title", share_support::text("HLS_SHARE_TITLE")},
                          {"content", share_support::text("HLS_SHARE_WEIXINSESSION_CONTENT")},
                          {"image", m_strScreenShotPath},
                          {"type", "1"}},
                         "Game_ShowoffLayer_TimeLine_S", "Game_ShowoffLayer_TimeLine_F");
    removeFromParent();
}

void CShowoffLayer::menuShowoffShareCallback(eng::Ref*) {
    scheduleOnce(schedule_selector(CShowoffLayer::ShareToTimeline), 0.1f);
    HallInterface::logEvent("Game_ShowoffLayer_Share", nullptr);
}

// Shares a link whose title is the banner text of the win. The recommender id is filled into the
// download address text, and a missing logo copy is logged as a failed share.
void CShowoffLayer::ShareToTimeline(float) {
    const std::string banner = getShowoffContent(m_nKind, m_nCount);
    const std::string logo = share_support::ensureLogoCopy(kLogo);
    if (logo.empty()) {
        HallInterface::logEvent("Game_ShowoffLayer_Share_F", nullptr);
    } else {
        share_support::share(eng::kShareWeChatMoments,
                             {{"title", banner},
                              {"url", formatTextId("HLS_SHARE_DOWNLOAD_WEBSITE", {JniUtils_getRecommenderID()})},
                              {"imagePath", logo},
                              {"image", logo},
                              {"type", "2"}},
                             "Game_ShowoffLayer_Share_S", "Game_ShowoffLayer_Share_F");
    }
    removeFromParent();
}

void CShowoffLayer::menuShowoffCloseCallback(eng::Ref*) { removeFromParent(); }

void CShowoffLayer::CreateShowoffAni(float) {
    // Adding the sheet again makes sure the frames are in the cache at this later moment, whatever
    // happened to it since init.
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet);
    eng::Sprite* sprite = eng::Sprite::createWithSpriteFrameName("game_showoff_ani00.png");
    // Without the first frame the animation is skipped and the popup stays usable.
    if (!sprite) return;
    sprite->setPosition(visible_area::center());
    // The tag is how ShowoffCallback finds the sprite again, and the order 10 draws it over the
    // rest of the popup.
    addChild(sprite, 10, kTagAnimation);
    eng::AnimationCache* cache = eng::AnimationCache::getInstance();
    cache->addAnimationsWithFile("game_showoff_ani.plist");
    // The sequence plays the animation, waits 5 s and then removes the sprite. If the animation
    // cannot be found, the wait and the removal still run, so the first frame does not stay on
    // screen for good.
    std::vector<eng::FiniteTimeAction*> steps;
    if (eng::Animation* animation = cache->animationByName("game_showoff_ani"))
        steps.push_back(eng::Animate::create(animation));
    steps.push_back(eng::DelayTime::create(5.0f));
    steps.push_back(eng::CallFunc::create(this, callfunc_selector(CShowoffLayer::ShowoffCallback)));
    sprite->runAction(eng::Sequence::create(steps));
}

void CShowoffLayer::ShowoffCallback() { removeChildByTag(kTagAnimation); }

bool CShowoffLayer::onTouchBegan(eng::Touch*, eng::Event*) { return true; }
void CShowoffLayer::onTouchEnded(eng::Touch*, eng::Event*) { removeFromParent(); }
